#pragma once
// The digests of the kept month diaries for one run: each kept diary is read at most once for
// the tag pages and the search index together, and not at all when its cached digest
// (month_digest_cache.h) still holds: an entry that matches its diary, made by this program,
// holds what reading the diary again would give, so a run that makes every page again takes it
// too. The search days are not held between the tags and the index when the cache holds them:
// they are read back from it.

#include "kept_month_diary.h"
#include "month_digest.h"
#include "template_marks.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

struct RunContext;

class MonthDigests {
public:
    // The days of the kept diary of `month` that have tagged paragraphs. Throws FileError naming
    // the kept diary when it cannot be read.
    const std::vector<TagDay>& taggedOf(RunContext& context, PageMonth month, const KeptMonthDiary& diary);
    // The search days of the kept diary of `month` (asked once per month). Throws as taggedOf.
    // Says nothing: it may run on a thread of its own, while the run's own thread goes on (and
    // uses no other member); the run says a failure of the cache after it (sayCacheFailure).
    std::vector<SearchDay> searchDaysOf(const DiaryReading& reading, PageMonth month, const KeptMonthDiary& diary);
    // Tells the run, once, that the cache could not be written, when that happened.
    void sayCacheFailure(RunContext& context);

private:
    struct Held {
        std::vector<TagDay> tagged;
        std::optional<std::vector<SearchDay>> days;  // when the cache could not take them
    };
    // The digest: from the cache when it holds, else read from the diary (and its entry
    // written). `cachedAfter` tells whether the cache holds it now.
    MonthDigest digestOf(const DiaryReading& reading, PageMonth month, const KeptMonthDiary& diary, bool& cachedAfter);
    bool cacheable(const DiaryReading& reading, const KeptMonthDiary& diary) const;

    int cacheError_ = 0;  // the first errno of a cache entry that could not be written
    bool failureShown_ = false;
    bool cacheTidied_ = false;
    std::map<PageMonth, Held> held_;
};
