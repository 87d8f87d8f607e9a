#include "search_index.h"

#include "field_reader.h"
#include "line_writer.h"
#include "page_lines.h"
#include "page_set.h"
#include "search_script_text.h"
#include "search_text.h"
#include "text_encoding.h"

#include <algorithm>
#include <cstdio>

namespace {

void appendJsonString(std::string& out, std::string_view text)
{
    out += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    out += '"';
}

// The first `n` characters of UTF-8 `text` (fewer when it is shorter).
std::string_view firstUtf8Chars(std::string_view text, std::size_t n)
{
    std::size_t pos = 0;
    while (pos < text.size() && n > 0) {
        ++pos;
        while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80)
            ++pos;
        --n;
    }
    return text.substr(0, pos);
}

// The last character of UTF-8 `text`.
std::string_view lastUtf8Char(std::string_view text)
{
    std::size_t pos = text.size();
    while (pos > 0 && (static_cast<unsigned char>(text[pos - 1]) & 0xC0) == 0x80)
        --pos;
    return text.substr(pos > 0 ? pos - 1 : 0);
}

bool isBlank(char32_t c)
{
    return c == U' ' || c == U'\t' || c == U'\r' || c == U'\n';
}

}  // namespace

std::vector<SearchDay> readSearchDays(FieldReader& reader, const TextEncoding& text)
{
    std::vector<SearchDay> days;
    std::string paragraph;
    const auto endParagraph = [&] {
        if (!days.empty())
            days.back().paragraphs.push_back(plainText(paragraph));
        paragraph.clear();
    };
    while (!reader.atEnd()) {
        const std::string_view field = reader.readWholeField();
        if (field == page::kDateMarker) {
            endParagraph();
            const std::string date = text.toUtf8(reader.readWholeField());
            const std::string year(firstUtf8Chars(date, 4));
            const std::string month(firstUtf8Chars(date, 6).substr(year.size()));
            const std::string day(firstUtf8Chars(date, 8).substr(year.size() + month.size()));
            SearchDay entry;
            entry.date = year + "-" + month + "-" + day;
            entry.heading = year + "年" + month + "月" + day + "日（" + std::string(lastUtf8Char(date)) + "）";
            entry.page = year + month + "_1.html";
            days.push_back(std::move(entry));
            paragraph.clear();
        } else if (field == page::kParagraphMarker) {
            endParagraph();
        } else if (!days.empty()) {
            paragraph.append(paragraph.empty() ? "" : "\n").append(text.toUtf8(field));
        }
    }
    endParagraph();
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

// Each file hands its data to the script when it loads, as a <script> can from file:// too.
void SearchIndexWriter::writeFile(const std::string& name, const std::string& json)
{
    LineWriter& page = pages_.add();
    page.open(folder_, "search-" + name + ".js");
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
    if (month.year != year_)
        closeYear();
    if (yearText_.empty()) {
        year_ = month.year;
        yearFirst_ = nextId_;
    }
    for (const SearchDay& day : days) {
        const std::uint32_t id = nextId_++;
        yearText_ += yearText_.empty() ? "" : ",";
        yearText_ += '[';
        appendJsonString(yearText_, day.date);
        yearText_ += ',';
        appendJsonString(yearText_, day.heading);
        yearText_ += ',';
        appendJsonString(yearText_, day.page);
        yearText_ += ",[";
        for (std::size_t i = 0; i < day.paragraphs.size(); ++i) {
            yearText_ += i > 0 ? "," : "";
            appendJsonString(yearText_, day.paragraphs[i]);
        }
        yearText_ += "]]";

        // Every folded character and every pair of adjacent ones, once per day.
        std::u32string text;
        for (const std::string& paragraph : day.paragraphs)
            text.append(text.empty() ? U"" : U"\n").append(foldedCodePoints(paragraph));
        foldedChars_ += text.size();
        std::vector<std::u32string> keys;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (isBlank(text[i]))
                continue;
            keys.emplace_back(1, text[i]);
            if (i + 1 < text.size() && !isBlank(text[i + 1]))
                keys.push_back(text.substr(i, 2));
        }
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        for (const std::u32string& key : keys)
            postings_[key].push_back(id);
    }
}

void SearchIndexWriter::closeYear()
{
    if (yearText_.empty())
        return;
    char name[16];
    std::snprintf(name, sizeof name, "days-%04d", year_);
    writeFile(name, "{\"first\":" + std::to_string(yearFirst_) + ",\"days\":[" + yearText_ + "]}");
    years_.push_back("[" + std::to_string(year_) + "," + std::to_string(yearFirst_) + "," +
                     std::to_string(nextId_ - yearFirst_) + "]");
    yearText_.clear();
}

void SearchIndexWriter::finish()
{
    closeYear();
    const int shards = shardCountFor(foldedChars_);
    std::vector<std::vector<const std::pair<const std::u32string, std::vector<std::uint32_t>>*>> byShard(shards);
    for (const auto& entry : postings_)
        byShard[keyHash(entry.first) & static_cast<std::uint32_t>(shards - 1)].push_back(&entry);
    for (int shard = 0; shard < shards; ++shard) {
        // Keys in code point order, so that the same days give the same bytes.
        auto& entries = byShard[shard];
        std::sort(entries.begin(), entries.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
        std::string json = "{";
        for (const auto* entry : entries) {
            std::string key;
            for (const char32_t code : entry->first)
                appendUtf8(key, code);
            json += json.size() > 1 ? "," : "";
            appendJsonString(json, key);
            json += ":[";
            std::uint32_t last = 0;
            for (std::size_t i = 0; i < entry->second.size(); ++i) {
                json += (i > 0 ? "," : "") + std::to_string(entry->second[i] - last);
                last = entry->second[i];
            }
            json += ']';
        }
        json += '}';
        char name[16];
        std::snprintf(name, sizeof name, "shard-%03d", shard);
        writeFile(name, json);
    }
    std::string years;
    for (const std::string& year : years_)
        years += (years.empty() ? "" : ",") + year;
    writeFile("meta", "{\"shards\":" + std::to_string(shards) + ",\"days\":" + std::to_string(nextId_) +
                          ",\"years\":[" + years + "]}");
    LineWriter& script = pages_.add();
    script.open(folder_, "search.js");
    script.write(kSearchScript);
    script.close();
}

std::string searchBoxHtml()
{
    return "<div class=\"mirelta-search\"><form role=\"search\" onsubmit=\"return false\">"
           "<input type=\"search\" name=\"q\" aria-label=\"日記を検索\" placeholder=\"日記を検索\"></form>"
           "<p class=\"mirelta-search-count\" aria-live=\"polite\"></p><ol class=\"mirelta-search-results\"></ol>"
           "</div><script src=\"search.js\" defer></script>";
}
