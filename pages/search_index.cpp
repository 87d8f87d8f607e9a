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
#include <cstdio>

namespace {

void appendJsonString(std::string& out, std::string_view text)
{
    // The bytes a JSON string escapes: the controls, '"' and '\\'.
    static constexpr std::array<bool, 256> kEscaped = [] {
        std::array<bool, 256> escaped{};
        for (int byte = 0; byte < 0x20; ++byte)
            escaped[byte] = true;
        escaped['"'] = escaped['\\'] = true;
        return escaped;
    }();
    out += '"';
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (!kEscaped[byte])
            continue;
        out.append(text.substr(from, i - from));
        from = i + 1;
        if (byte >= 0x20) {
            out += '\\';
            out += static_cast<char>(byte);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        }
    }
    out.append(text.substr(from));
    out += '"';
}

bool isBlank(char32_t c)
{
    return c == U' ' || c == U'\t' || c == U'\r' || c == U'\n';
}

}  // namespace

void SearchDayCollector::endParagraph()
{
    if (!days_.empty())
        days_.back().paragraphs.push_back(plainText(paragraph_));
    paragraph_.clear();
}

void SearchDayCollector::startDay(std::string_view date)
{
    endParagraph();
    const std::string year(utf8::firstChars(date, 4));
    const std::string month(utf8::firstChars(date, 6).substr(year.size()));
    const std::string day(utf8::firstChars(date, 8).substr(year.size() + month.size()));
    SearchDay entry;
    entry.date = year + "-" + month + "-" + day;
    entry.heading = year + "年" + month + "月" + day + "日（" + std::string(utf8::lastChars(date, 1)) + "）";
    entry.page = year + month + "_1.html";
    days_.push_back(std::move(entry));
    paragraph_.clear();
}

void SearchDayCollector::text(std::string_view line)
{
    if (!days_.empty())
        paragraph_.append(paragraph_.empty() ? "" : "\n").append(line);
}

std::vector<SearchDay> readSearchDays(FieldReader& reader, const TextEncoding& text)
{
    std::vector<SearchDay> days;
    SearchDayCollector collector(days);
    while (!reader.atEnd()) {
        const std::string_view field = reader.readWholeField();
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
    for (const std::string& paragraph : day.paragraphs)
        text.append(text.empty() ? "" : "\n").append(paragraph);
    return foldForSearch(text);
}

void SearchKeyTable::add(std::uint64_t key, std::uint32_t id)
{
    if ((entries_.size() + 1) * 2 > slots_.size())
        grow();
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = slotOf(key);; slot = (slot + 1) & mask) {
        if (slots_[slot] == 0) {
            entries_.emplace_back(key, std::vector<std::uint32_t>{id});
            slots_[slot] = static_cast<std::uint32_t>(entries_.size());
            return;
        }
        auto& [held, ids] = entries_[slots_[slot] - 1];
        if (held == key) {
            if (ids.back() != id)  // a day's key counts once
                ids.push_back(id);
            return;
        }
    }
}

std::size_t SearchKeyTable::slotOf(std::uint64_t key) const
{
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & (slots_.size() - 1);
}

void SearchKeyTable::grow()
{
    slots_.assign(std::max<std::size_t>(1024, slots_.size() * 2), 0);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        std::size_t slot = slotOf(entries_[i].first);
        while (slots_[slot] != 0)
            slot = (slot + 1) & mask;
        slots_[slot] = static_cast<std::uint32_t>(i + 1);
    }
}

// Each file hands its data to the script when it loads, as a <script> can from file:// too.
void SearchIndexWriter::writeFile(const std::string& name, const std::string& json)
{
    LineWriter& page = pages_.add();
    written_.push_back("search-" + name + ".js");
    page.open(folder_, written_.back());
    page.write("mireltaSearch.put(\"" + name + "\",");
    page.write(json);
    page.writeLine(");");
    page.close();
}

int SearchIndexWriter::shardCountFor(std::uint64_t foldedChars)
{
    int count = 1;
    while (count < 256 && static_cast<std::uint64_t>(count) * 8192 < foldedChars)
        count *= 2;
    return count;
}

std::uint32_t SearchIndexWriter::keyHash(const std::u32string& key)
{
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
    const std::uint32_t first = nextId_;
    std::string text = "{\"first\":" + std::to_string(first) + ",\"days\":[";
    std::u32string folded;
    for (const SearchDay& day : days) {
        const std::uint32_t id = nextId_++;
        text += id > first ? ",[" : "[";
        appendJsonString(text, day.date);
        text += ',';
        appendJsonString(text, day.heading);
        text += ',';
        appendJsonString(text, day.page);
        text += ",[";
        folded.clear();
        for (std::size_t i = 0; i < day.paragraphs.size(); ++i) {
            text += i > 0 ? "," : "";
            appendJsonString(text, day.paragraphs[i]);
            folded.append(i > 0 ? U"\n" : U"").append(foldedCodePoints(day.paragraphs[i]));
        }
        text += "]]";

        // Every folded character and every pair of adjacent ones, once per day.
        foldedChars_ += folded.size();
        for (std::size_t i = 0; i < folded.size(); ++i) {
            if (isBlank(folded[i]))
                continue;
            postings_.add(folded[i], id);
            if (i + 1 < folded.size() && !isBlank(folded[i + 1]))
                postings_.add((static_cast<std::uint64_t>(folded[i]) + 1) << 21 | folded[i + 1], id);
        }
    }
    text += "]}";
    char name[16];
    std::snprintf(name, sizeof name, "days-%04d%02d", month.year % 10000, month.month);
    writeFile(name, text);
    months_ += months_.empty() ? "[" : ",[";
    months_ += std::to_string(month.year * 100 + month.month) + "," + std::to_string(first) + "," +
               std::to_string(nextId_ - first) + "]";
}

void SearchIndexWriter::finish()
{
    const int shards = shardCountFor(foldedChars_);
    // Keys in code point order within a shard, so that the same days give the same bytes.
    std::vector<std::pair<std::u32string, const std::vector<std::uint32_t>*>> keys;
    keys.reserve(postings_.size());
    for (const auto& [packed, ids] : postings_.entries()) {
        std::u32string key;
        if (packed < (1u << 21))
            key.push_back(static_cast<char32_t>(packed));
        else
            key = {static_cast<char32_t>((packed >> 21) - 1), static_cast<char32_t>(packed & 0x1FFFFF)};
        keys.emplace_back(std::move(key), &ids);
    }
    std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> byShard(shards, "{");
    for (const auto& [key, ids] : keys) {
        std::string& json = byShard[keyHash(key) & static_cast<std::uint32_t>(shards - 1)];
        json += json.size() > 1 ? "," : "";
        std::string utf8;
        for (const char32_t code : key)
            appendUtf8(utf8, code);
        appendJsonString(json, utf8);
        json += ":[";
        std::uint32_t last = 0;
        for (std::size_t i = 0; i < ids->size(); ++i) {
            json += i > 0 ? "," : "";
            json += std::to_string((*ids)[i] - last);
            last = (*ids)[i];
        }
        json += ']';
    }
    for (int shard = 0; shard < shards; ++shard) {
        byShard[shard] += '}';
        char name[16];
        std::snprintf(name, sizeof name, "shard-%03d", shard);
        writeFile(name, byShard[shard]);
        std::string().swap(byShard[shard]);
    }
    writeFile("meta", "{\"shards\":" + std::to_string(shards) + ",\"days\":" + std::to_string(nextId_) +
                          ",\"months\":[" + months_ + "]}");
    LineWriter& script = pages_.add();
    script.open(folder_, "search.js");
    script.write(kSearchScript);
    script.close();
    removeStaleFiles();
}

// The index files of earlier runs that this one did not write: shards beyond today's count, the
// months that have no days now, and the files of other layouts.
void SearchIndexWriter::removeStaleFiles()
{
    std::sort(written_.begin(), written_.end());
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder_, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        const bool indexFile =
            (name.starts_with("search-shard-") || name.starts_with("search-days-")) && name.ends_with(".js");
        if (indexFile && !std::binary_search(written_.begin(), written_.end(), name))
            pages_.removeWhenPublished(entry->path());
    }
}

std::string searchBoxHtml()
{
    return "<div class=\"mirelta-search\"><form role=\"search\" onsubmit=\"return false\">"
           "<input type=\"search\" name=\"q\" aria-label=\"日記を検索\" placeholder=\"日記を検索\"></form>"
           "<p class=\"mirelta-search-count\" aria-live=\"polite\"></p><ol class=\"mirelta-search-results\"></ol>"
           "</div><script src=\"search.js\" defer></script>";
}
