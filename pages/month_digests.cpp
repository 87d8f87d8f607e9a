/*
 * Gives each kept month diary's digest (tagged days and search days), taking it from an on-disk
 * cache when the diary is the folder's own archive file and its key still matches, else reading
 * the diary and storing the result. taggedOf keeps the tagged days per month in held_. When the
 * cache did not take the digest, it also keeps the search days, so searchDaysOf can hand them over
 * once without reading the diary again. The first cache write error is kept and reported once by
 * sayCacheFailure.
 */
#include "month_digests.h"

#include "message_text.h"
#include "month_digest_cache.h"
#include "page_set.h"
#include "run_context.h"

#include <cstring>
#include <system_error>

bool MonthDigests::cacheable(const DiaryReading& reading, const KeptMonthDiary& diary) const
{
    // Only the folder's own archive/YYYYMM.txt: a part of another file lives as long as the run.
    return !diary.lineOf && diary.path.parent_path() == reading.folder / "archive";
}

MonthDigest MonthDigests::digestOf(const DiaryReading& reading, PageMonth month, const KeptMonthDiary& diary,
                                   bool& cachedAfter)
{
    cachedAfter = false;
    // No key means no cache lookup and no store, so a diary that is not cacheable is always read.
    const std::optional<DigestKey> key =
        cacheable(reading, diary) ? digestKey(reading, month, diary.path) : std::nullopt;
    const std::filesystem::path cache = digestCacheFolder(reading.folder);
    if (key) {
        if (std::optional<MonthDigest> cached = loadDigest(cache, month, *key)) {
            cachedAfter = true;
            return std::move(*cached);
        }
    }
    MonthDigest digest = readMonthDigest(reading, diary.path, diary.shown);
    // The diary may have changed while it was read: then its key is not the one read under.
    const std::optional<DigestKey> after = key ? digestKey(reading, month, diary.path) : std::nullopt;
    // Storing only when the key taken after the read equals the one taken before keeps a digest of
    // an older diary text out of the cache.
    if (key && after && after->text == key->text) {
        // Tidying runs once per MonthDigests, and only on the first read that is about to store.
        if (!cacheTidied_) {
            // What a run that ended before its rename left behind (in the folder itself, not
            // where a link would lead).
            std::error_code error;
            if (std::filesystem::is_directory(std::filesystem::symlink_status(cache, error)))
                removeStaleTemporaries(cache);
            cacheTidied_ = true;
        }
        // A nonzero result is an error number. Only the first is kept, and the digest is still
        // returned, since it came from the diary itself.
        if (const int error = storeDigest(cache, month, *key, digest)) {
            if (cacheError_ == 0)
                cacheError_ = error;
        } else {
            cachedAfter = true;
        }
    }
    return digest;
}

const std::vector<TagDay>& MonthDigests::taggedOf(RunContext& context, PageMonth month, const KeptMonthDiary& diary)
{
    if (const auto found = held_.find(month); found != held_.end())
        return found->second.tagged;
    bool cached = false;
    MonthDigest digest = digestOf(diaryReadingOf(context), month, diary, cached);
    // taggedOf runs on the run's own thread, so it may report here. searchDaysOf may not.
    sayCacheFailure(context);
    Held& held = held_[month];
    held.tagged = std::move(digest.tagged);
    // When the cache holds the digest, the search days are dropped here and searchDaysOf loads
    // them back through digestOf.
    if (!cached)
        held.days = std::move(digest.days);
    return held.tagged;
}

std::vector<SearchDay> MonthDigests::searchDaysOf(const DiaryReading& reading, PageMonth month,
                                                  const KeptMonthDiary& diary)
{
    const auto found = held_.find(month);
    if (found != held_.end() && found->second.days) {
        // The held days are moved out and reset, so a second call for the same month goes through
        // digestOf again.
        std::vector<SearchDay> days = std::move(*found->second.days);
        found->second.days.reset();
        return days;
    }
    bool cached = false;
    MonthDigest digest = digestOf(reading, month, diary, cached);
    return std::move(digest.days);
}

void MonthDigests::sayCacheFailure(RunContext& context)
{
    if (cacheError_ == 0 || failureShown_)
        return;
    failureShown_ = true;
    // %1 gets the system's text for the kept error number and %2 gets the cache folder's name.
    context.status(page::filledMessage(MIRELTA_TR("Run", "The cache of the kept diaries could not be written (%1): %2"),
                                       {std::strerror(cacheError_), "archive/.cache"}));
}
