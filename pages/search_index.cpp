/*
 * Builds the diary's search index and the search box markup. readSearchDays feeds the diary's
 * fields through SearchDayCollector, which turns each date marker into a SearchDay with its
 * paragraphs in UTF-8. SearchIndexWriter::addMonth takes months oldest first and numbers each day
 * with the next id. It writes the month's days file as JSON, folds the day's paragraphs and
 * records every folded character and adjacent pair in a SearchKeyTable. finish() writes the shard,
 * meta and script files and notes leftover index files, and handTo() passes the written files and
 * those stale paths to the run's PageSet.
 */
#include "search_index.h"

#include "field_reader.h"
#include "line_writer.h"
#include "page_lines.h"
#include "page_set.h"
#include "search_script_text.h"
#include "search_text.h"
#include "text_encoding.h"
#include "utf8.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The bytes a JSON string escapes: the controls, '"' and '\\'.
constexpr std::array<bool, 256> kEscaped = [] {
    // Built at compile time: the entries for bytes 0x00 to 0x1F, '"' and '\\' are true, all others
    // false.
    std::array<bool, 256> escaped{};
    for (int byte = 0; byte < 0x20; ++byte)
        escaped[byte] = true;
    escaped['"'] = escaped['\\'] = true;
    return escaped;
}();

// The place of the first byte of `text` from `from` on that JSON escapes, or text.size().
std::size_t nextEscaped(std::string_view text, std::size_t from)
{
#if defined(__SSE2__)
    // The SSE2 path tests 16 bytes at a time; a tail shorter than 16 bytes falls through to the
    // byte loop below.
    const __m128i lastControl = _mm_set1_epi8(0x1F);
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    for (; from + 16 <= text.size(); from += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + from));
        // An unsigned max with 0x1F equals 0x1F only for bytes up to 0x1F: for 0x0A the max is
        // 0x1F and the byte is marked, for 0x41 it is 0x41 and it is not.
        const __m128i control = _mm_cmpeq_epi8(_mm_max_epu8(bytes, lastControl), lastControl);
        const __m128i marks = _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash));
        // The movemask holds one bit per byte, so its lowest set bit is the first byte in the
        // block that needs escaping.
        if (const int found = _mm_movemask_epi8(_mm_or_si128(control, marks)))
            return from + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(found)));
    }
#endif
    while (from < text.size() && !kEscaped[static_cast<unsigned char>(text[from])])
        ++from;
    return from;
}

void appendJsonString(std::string& out, std::string_view text)
{
    out += '"';
    std::size_t from = 0;
    // Each round copies the run of plain bytes before the escaped byte, then the escaped form;
    // `from` moves past that byte so the next search starts after it.
    for (std::size_t i = nextEscaped(text, 0); i < text.size(); i = nextEscaped(text, from)) {
        const auto byte = static_cast<unsigned char>(text[i]);
        out.append(text.substr(from, i - from));
        from = i + 1;
        if (byte >= 0x20) {
            out += '\\';
            out += static_cast<char>(byte);
        } else {
            const char escaped[] = {'\\', 'u', '0', '0', "0123456789abcdef"[byte >> 4], "0123456789abcdef"[byte & 0xF]};
            out.append(escaped, sizeof escaped);
        }
    }
    out.append(text.substr(from));
    out += '"';
}

// The ascending `ids` as their differences, comma-separated (most are a digit or two), gathered
// in a piece on the stack and appended a piece at a time.
void appendDifferences(std::string& out, const std::vector<std::uint32_t>& ids)
{
    char piece[4096];
    char* at = piece;
    std::uint32_t last = 0;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // The piece is flushed while at least 12 bytes are left, room for a comma and the 10
        // digits of the largest uint32.
        if (at > piece + sizeof piece - 12) {
            out.append(piece, at);
            at = piece;
        }
        if (i > 0)
            *at++ = ',';
        // The first difference is taken from 0, so the first id appears as it is: ids 3, 5, 17
        // give "3,2,12".
        const std::uint32_t difference = ids[i] - last;
        if (difference < 10)
            *at++ = static_cast<char>('0' + difference);
        else
            at = std::to_chars(at, piece + sizeof piece, difference).ptr;
        last = ids[i];
    }
    out.append(piece, at);
}

// The code points of a packed key.
std::pair<char32_t, char32_t> keyCodes(std::uint64_t packed)
{
    // A code point fits in 21 bits, so a single character is below 1 << 21; a pair stores a + 1 so
    // that even a pair starting with code point 0 lands at or above 1 << 21.
    if (packed < (1u << 21))
        return {static_cast<char32_t>(packed), 0};
    return {static_cast<char32_t>((packed >> 21) - 1), static_cast<char32_t>(packed & 0x1FFFFF)};
}

bool isBlank(char32_t c)
{
    return c == U' ' || c == U'\t' || c == U'\r' || c == U'\n';
}

}  // namespace

void SearchDayCollector::endParagraph()
{
    // The paragraph is pushed even when empty, so paragraphs[0] is always the text before the
    // day's first paragraph marker; text before the first date has no day and is dropped.
    if (!days_.empty())
        days_.back().paragraphs.push_back(plainText(paragraph_));
    paragraph_.clear();
}

void SearchDayCollector::startDay(std::string_view date)
{
    endParagraph();
    // The date is cut by UTF-8 characters, not bytes: characters 1-4, 5-6 and 7-8, and the last
    // one as the weekday.
    const std::string_view year = utf8::firstChars(date, 4);
    const std::string_view month = utf8::firstChars(date, 6).substr(year.size());
    const std::string_view day = utf8::firstChars(date, 8).substr(year.size() + month.size());
    const std::string_view weekday = utf8::lastChars(date, 1);
    SearchDay entry;
    entry.date.reserve(year.size() + month.size() + day.size() + 2);
    entry.date.append(year).append("-").append(month).append("-").append(day);
    entry.heading.reserve(date.size() + 16);
    entry.heading.append(year)
        .append("年")
        .append(month)
        .append("月")
        .append(day)
        .append("日（")
        .append(weekday)
        .append("）");
    // The page name is the same year + month + "_1.html" that the month page gets.
    entry.page.reserve(year.size() + month.size() + 7);
    entry.page.append(year).append(month).append("_1.html");
    entry.paragraphs.reserve(8);  // a day has a few: grown from one, they were moved three times
    days_.push_back(std::move(entry));
    paragraph_.clear();
}

void SearchDayCollector::text(std::string_view line)
{
    // Lines of one paragraph are joined by '\n'; lines before the first day are ignored.
    if (!days_.empty())
        paragraph_.append(paragraph_.empty() ? "" : "\n").append(line);
}

std::vector<SearchDay> readSearchDays(FieldReader& reader, const TextEncoding& text)
{
    std::vector<SearchDay> days;
    SearchDayCollector collector(days);
    while (!reader.atEnd()) {
        const std::string_view field = reader.readWholeField();
        // After a date marker the following field is the date itself, read here so that it is not
        // taken as text.
        if (field == page::kDateMarker)
            collector.startDay(text.toUtf8(reader.readWholeField()));
        else if (field == page::kParagraphMarker)
            collector.paragraph();
        else if (collector.inDay())
            collector.text(text.toUtf8(field));
    }
    collector.finish();
    return days;
}

std::optional<PageMonth> monthOfDay(const SearchDay& day)
{
    const std::string& d = day.date;
    // Only the dashes and the year and month digits are checked, not the day; "1999-13-01" passes
    // the shape test and is refused by the month range.
    if (d.size() < 8 || d[4] != '-' || d[7] != '-')
        return std::nullopt;
    const auto digit = [&](std::size_t i) { return d[i] >= '0' && d[i] <= '9'; };
    for (const std::size_t i : {0, 1, 2, 3, 5, 6})
        if (!digit(i))
            return std::nullopt;
    const PageMonth month{std::stoi(d.substr(0, 4)), std::stoi(d.substr(5, 2))};
    if (month.month < 1 || month.month > 12)
        return std::nullopt;
    return month;
}

std::string foldedDayText(const SearchDay& day)
{
    std::string text;
    // Paragraphs are joined by '\n', the same separator addMonth puts between them in the folded
    // text it indexes.
    for (const std::string& paragraph : day.paragraphs)
        text.append(text.empty() ? "" : "\n").append(paragraph);
    return foldForSearch(text);
}

void SearchKeyTable::addKey(Place& place, std::uint64_t key, std::uint32_t id)
{
    // The entry is stored as the key's index + 1 (the size after the push), so 0 can mean "no key
    // yet"; only pairs count towards the hash table's growth.
    keys_.push_back(key);
    days_.emplace_back(1, id);
    place = {static_cast<std::uint32_t>(keys_.size()), id};
    if (key >= kDirectKeys)
        ++pairs_;
}

void SearchKeyTable::grow()
{
    // The table doubles, from at least 1024 slots, and holds at most half as many pairs, so linear
    // probing always reaches an empty slot; the held slots are placed again under the new mask.
    std::vector<Slot> old(std::max<std::size_t>(1024, slots_.size() * 2));
    old.swap(slots_);
    mask_ = slots_.size() - 1;
    room_ = slots_.size() / 2;
    for (const Slot& held : old) {
        if (held.place.entry == 0)
            continue;
        std::size_t slot = slotOf(held.key);
        while (slots_[slot].place.entry != 0)
            slot = (slot + 1) & mask_;
        slots_[slot] = held;
    }
}

void SearchIndexWriter::writePage(std::string fileName, std::initializer_list<std::string_view> pieces)
{
    // The name is recorded even when the file is left as it stands, so noteStaleFiles does not
    // take that file for a leftover.
    written_.push_back(std::move(fileName));
    if (keepUnchanged_ && fileHoldsBytes(folder_ / written_.back(), pieces))
        return;  // the set would leave it as it is
    files_.push_back(std::make_unique<LineWriter>());
    LineWriter& page = *files_.back();
    page.open(folder_, written_.back());
    for (std::string_view piece : pieces)
        page.write(piece);
    page.close();
}

// Each file hands its data to the script when it loads, as a <script> can from file:// too.
void SearchIndexWriter::writeFile(const std::string& name, const std::string& json)
{
    // For the name "meta" this writes search-meta.js holding mireltaSearch.put("meta",{...});
    // followed by CR LF.
    writePage("search-" + name + ".js", {"mireltaSearch.put(\"", name, "\",", json, ");\r\n"});
}

int SearchIndexWriter::shardCountFor(std::uint64_t foldedChars)
{
    int count = 1;
    // The count doubles while the shards would average more than 8192 folded characters: for 20000
    // characters it goes 1, 2, 4 and stops at 4.
    while (count < 256 && static_cast<std::uint64_t>(count) * 8192 < foldedChars)
        count *= 2;
    return count;
}

std::uint32_t SearchIndexWriter::keyHash(const std::u32string& key)
{
    // The FNV-1a 32-bit offset basis and prime, applied once per code point rather than once per
    // byte.
    std::uint32_t hash = 2166136261u;
    for (const char32_t code : key) {
        hash ^= static_cast<std::uint32_t>(code);
        hash *= 16777619u;
    }
    return hash;
}

void SearchIndexWriter::addMonth(PageMonth month, const std::vector<SearchDay>& days)
{
    if (days.empty())
        return;
    // Ids continue across months; the month's first id goes into its days file and into months_
    // for the meta file.
    const std::uint32_t first = nextId_;
    std::string text = "{\"first\":" + std::to_string(first) + ",\"days\":[";
    for (const SearchDay& day : days) {
        const std::uint32_t id = nextId_++;
        text += id > first ? ",[" : "[";
        appendJsonString(text, day.date);
        text += ',';
        appendJsonString(text, day.heading);
        text += ',';
        appendJsonString(text, day.page);
        text += ",[";
        // The buffer is sized to one code unit per byte of the paragraphs plus one per paragraph
        // for the separators; it only grows, at least doubling, and is reused for later days.
        std::size_t room = day.paragraphs.size();
        for (const std::string& paragraph : day.paragraphs)
            room += paragraph.size();
        if (folded_.size() < room)
            folded_.resize(std::max(room, folded_.size() * 2));
        std::size_t length = 0;
        for (std::size_t i = 0; i < day.paragraphs.size(); ++i) {
            if (i > 0) {
                text += ',';
                folded_[length++] = U'\n';
            }
            appendJsonString(text, day.paragraphs[i]);
            length += foldInto(folded_.data() + length, day.paragraphs[i]);
        }
        const char32_t* const folded = folded_.data();
        text += "]]";

        // Every folded character and every pair of adjacent ones, once per day.
        foldedChars_ += length;
        // Blank characters are neither keys nor part of a pair, and the '\n' between paragraphs is
        // blank, so no pair spans a space or two paragraphs; the table keeps each key once per
        // day.
        for (std::size_t i = 0; i < length; ++i) {
            if (isBlank(folded[i]))
                continue;
            postings_.add(folded[i], id);
            if (i + 1 < length && !isBlank(folded[i + 1]))
                postings_.add((static_cast<std::uint64_t>(folded[i]) + 1) << 21 | folded[i + 1], id);
        }
    }
    text += "]}";
    char name[16];
    // The year is taken modulo 10000 so that "days-" plus six digits and the terminator fit the 16
    // bytes.
    std::snprintf(name, sizeof name, "days-%04d%02d", month.year % 10000, month.month);
    writeFile(name, text);
    // With months_ still empty, year 1999, month 12, first id 40 and 31 days add [199912,40,31].
    months_ += months_.empty() ? "[" : ",[";
    months_ += std::to_string(month.year * 100 + month.month) + "," + std::to_string(first) + "," +
               std::to_string(nextId_ - first) + "]";
}

void SearchIndexWriter::finish()
{
    const int shards = shardCountFor(foldedChars_);
    // Each key by its shard, then in code point order within the shard (a character before the
    // pairs it starts), so that the same days give the same bytes.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> order;
    order.reserve(postings_.size());
    for (std::size_t i = 0; i < postings_.size(); ++i) {
        const auto [first, second] = keyCodes(postings_.key(i));
        // The sort key puts the shard from bit 44 up, the first code point from bit 22, and the
        // second + 1 below, or 0 for a single character. So a character sorts before the pairs it
        // starts, and a code point below 2^21 keeps each part inside its bits.
        const bool pair = postings_.key(i) >= (1u << 21);
        const std::u32string codes = pair ? std::u32string{first, second} : std::u32string{first};
        // The shard count is a power of two, so masking the hash with count - 1 picks the shard.
        const std::uint64_t shard = keyHash(codes) & static_cast<std::uint32_t>(shards - 1);
        const std::uint64_t inShard = static_cast<std::uint64_t>(first) << 22 | (pair ? second + 1u : 0u);
        order.emplace_back(shard << 44 | inShard, static_cast<std::uint32_t>(i));
    }
    std::sort(order.begin(), order.end());
    std::size_t next = 0;
    std::string json;
    // Every shard file is written, as "{}" when none of the keys fall in it.
    for (int shard = 0; shard < shards; ++shard) {
        json = "{";
        for (; next < order.size() && (order[next].first >> 44) == static_cast<std::uint64_t>(shard); ++next) {
            const std::size_t entry = order[next].second;
            json += json.size() > 1 ? "," : "";
            const auto [first, second] = keyCodes(postings_.key(entry));
            std::string utf8;
            appendUtf8(utf8, first);
            if (postings_.key(entry) >= (1u << 21))
                appendUtf8(utf8, second);
            appendJsonString(json, utf8);
            json += ":[";
            appendDifferences(json, postings_.days(entry));
            json += ']';
        }
        json += '}';
        char name[16];
        std::snprintf(name, sizeof name, "shard-%03d", shard);
        writeFile(name, json);
    }
    writeFile("meta", "{\"shards\":" + std::to_string(shards) + ",\"days\":" + std::to_string(nextId_) +
                          ",\"months\":[" + months_ + "]}");
    writePage("search.js", {kSearchScript});
    // This runs after all the files have been written, so written_ holds every name of this run.
    noteStaleFiles();
}

void SearchIndexWriter::handTo(PageSet& pages)
{
    // The files go to the set in the order they were written; the stale paths are removed only
    // once the set's pages are published.
    for (std::unique_ptr<LineWriter>& file : files_)
        pages.adopt(std::move(file));
    files_.clear();
    for (std::filesystem::path& stale : stale_)
        pages.removeWhenPublished(std::move(stale));
    stale_.clear();
}

// The index files of earlier runs that this one did not write: shards beyond today's count, the
// months that have no days now, and the files of other layouts.
void SearchIndexWriter::noteStaleFiles()
{
    // Sorted for the binary search below; only shard and days files are candidates, since the meta
    // file and search.js are written on every run. A directory error ends the scan without an
    // error.
    std::sort(written_.begin(), written_.end());
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder_, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        const bool indexFile =
            (name.starts_with("search-shard-") || name.starts_with("search-days-")) && name.ends_with(".js");
        if (indexFile && !std::binary_search(written_.begin(), written_.end(), name))
            stale_.push_back(entry->path());
    }
}

std::string searchBoxHtml()
{
    return "<div class=\"mirelta-search\"><form role=\"search\" onsubmit=\"return false\">"
           "<input type=\"search\" name=\"q\" aria-label=\"日記を検索\" placeholder=\"日記を検索\"></form>"
           "<p class=\"mirelta-search-count\" aria-live=\"polite\"></p><ol class=\"mirelta-search-results\"></ol>"
           "</div><script src=\"search.js\" defer></script>";
}
