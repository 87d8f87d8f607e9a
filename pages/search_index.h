#pragma once
// The site's search index: every day of every month, split so that a query loads only what it
// needs. Files, all beside the pages and all scripts (so that they load from file:// too):
//   search-meta.js          the number of shards and, per month, its first day id and count
//   search-shard-NNN.js     for each key (a folded character, or two adjacent ones) of the
//                           shard, the ids of the days holding it (ascending, as differences)
//   search-days-YYYYMM.js   the days of a month: date, heading, page and plain paragraphs
//   search.js               the script that searches them (search_script.js)
// Day ids count the days oldest month first. The index narrows the days; the script decides by
// an exact test of the folded day text (search_text.h), loading the months newest first and only
// as many as the answer shown needs. A change to one month leaves the other months' files and
// the shards of keys it does not touch with the same bytes.

#include "line_writer.h"
#include "template_marks.h"

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class FieldReader;
class PageSet;
class TextEncoding;

struct SearchDay {
    std::string date;                     // "YYYY-MM-DD" from the date field
    std::string heading;                  // "YYYY年MM月DD日（W）", as the day header shows it
    std::string page;                     // "YYYYMM_1.html", the page the day is published on
    std::vector<std::string> paragraphs;  // plain text (UTF-8); [0]: text before the first paragraph
};

// The days of the diary `reader` is open on, in file order (UTF-8, from the encoding `text`).
// Text before the first date marker belongs to no day. Throws FileError as the reader does.
std::vector<SearchDay> readSearchDays(FieldReader& reader, const TextEncoding& text);

// The steps of readSearchDays, for a reader that walks the diary's fields itself (lines in UTF-8):
// startDay() with each date field, paragraph() at each paragraph marker, text() with each other
// line while inDay(), finish() at the end. The days go to `days`.
class SearchDayCollector {
public:
    explicit SearchDayCollector(std::vector<SearchDay>& days) : days_(days) {}
    void startDay(std::string_view date);
    void paragraph() { endParagraph(); }
    bool inDay() const { return !days_.empty(); }
    void text(std::string_view line);
    void finish() { endParagraph(); }

private:
    void endParagraph();

    std::vector<SearchDay>& days_;
    std::string paragraph_;
};

// The month a day belongs to by its date, when the date's year and month are digits (month 01-12).
std::optional<PageMonth> monthOfDay(const SearchDay& day);

// The day's text as the search tests it: the paragraphs joined by line ends, folded.
std::string foldedDayText(const SearchDay& day);

// The days of each key, as the index gathers them: a key packed in one number (a character as
// itself, a pair (a, b) as (a + 1) << 21 | b) and the ascending ids of the days that hold it.
class SearchKeyTable {
public:
    // Adds day `id` to `key`'s days; ids come in ascending order, each day's keys together.
    // (Inline: it runs for every character of every day, mostly for a key its day already has.)
    [[gnu::always_inline]] void add(std::uint64_t key, std::uint32_t id)
    {
        if (key < kDirectKeys) {
            // A character of the Basic Multilingual Plane has its place in a table of its own,
            // small enough to stay in the cache, where the pairs' table is not.
            if (direct_.empty())
                direct_.resize(kDirectKeys);
            return addTo(direct_[key], key, id);
        }
        if (pairs_ >= room_)
            grow();
        for (std::size_t slot = slotOf(key);; slot = (slot + 1) & mask_) {
            Slot& held = slots_[slot];
            if (held.place.entry == 0 || held.key == key) {
                held.key = key;
                return addTo(held.place, key, id);
            }
        }
    }
    std::size_t size() const { return keys_.size(); }
    // The keys in the order they were first added, and the days of each.
    std::uint64_t key(std::size_t i) const { return keys_[i]; }
    const std::vector<std::uint32_t>& days(std::size_t i) const { return days_[i]; }

private:
    static constexpr std::uint64_t kDirectKeys = 0x10000;
    // Where a key's days are, and the last day added, so that a key met again in the same day is
    // settled without going further.
    struct Place {
        std::uint32_t entry = 0;  // 1 + the key's place, 0 when the key has none yet
        std::uint32_t lastDay = 0;
    };
    // Open addressing for the other keys (the pairs).
    struct Slot {
        std::uint64_t key = 0;
        Place place;
    };
    [[gnu::always_inline]] void addTo(Place& place, std::uint64_t key, std::uint32_t id)
    {
        if (place.entry == 0)
            return addKey(place, key, id);
        if (place.lastDay != id) {  // a day's key counts once
            place.lastDay = id;
            days_[place.entry - 1].push_back(id);
        }
    }
    std::size_t slotOf(std::uint64_t key) const
    {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask_;
    }
    void grow();
    void addKey(Place& place, std::uint64_t key, std::uint32_t id);

    std::vector<Place> direct_;  // by the character, made at the first
    std::vector<Slot> slots_;
    std::size_t mask_ = 0;  // slots_.size() - 1
    std::size_t room_ = 0;  // the pairs the slots hold before they grow (half of them)
    std::size_t pairs_ = 0;
    std::vector<std::uint64_t> keys_;
    std::vector<std::vector<std::uint32_t>> days_;
};

// The index files are written beside the pages in `folder`, as pages not yet published, which the
// writer holds until it hands them to the run's page set: it touches nothing of the run, so it
// may work on a thread of its own while the run writes its pages.
class SearchIndexWriter {
public:
    // With `keepUnchanged` (the run's page set leaves pages whose bytes are already in place), a
    // file whose bytes are already in place is not written again: it is compared here, on the
    // writer's thread, instead of written and compared when the set is published.
    explicit SearchIndexWriter(std::filesystem::path folder, bool keepUnchanged = false)
        : folder_(std::move(folder)), keepUnchanged_(keepUnchanged)
    {
    }

    // Adds the days of `month`; months come oldest first. Throws FileError when a page cannot
    // be written.
    void addMonth(PageMonth month, const std::vector<SearchDay>& days);
    // Writes the shards, the meta file and the script, and notes the index files of `folder`
    // that this index no longer has (shards beyond its count, months it has no days of). Throws
    // FileError as addMonth does.
    void finish();
    // Hands the written files to `pages`, in the order they were written, and has the set remove
    // the files that finish() noted once the pages are in place.
    void handTo(PageSet& pages);

    // The shards for `foldedChars` characters of folded text: a power of two from 1 to 256.
    static int shardCountFor(std::uint64_t foldedChars);
    // The shard of a key of one or two code points (FNV-1a over them; the script hashes alike).
    static std::uint32_t keyHash(const std::u32string& key);

private:
    void writePage(std::string fileName, std::initializer_list<std::string_view> pieces);
    void writeFile(const std::string& name, const std::string& json);
    void noteStaleFiles();

    std::filesystem::path folder_;
    bool keepUnchanged_;
    std::vector<std::unique_ptr<LineWriter>> files_;
    std::vector<std::filesystem::path> stale_;
    std::string months_;  // [YYYYMM, first id, count] for each month, as JSON arrays
    std::vector<std::string> written_;
    std::uint32_t nextId_ = 0;
    std::uint64_t foldedChars_ = 0;
    std::vector<char32_t> folded_;  // a day's folded text, kept for the next day
    SearchKeyTable postings_;
};

// The search box that the mark <!-- mirelta:search --> places (UTF-8).
std::string searchBoxHtml();
