/*
 * Streams a diary and gathers, for each dated day, the paragraphs that start with tags and a
 * shortened opening of its text. readTagDays walks the fields and drives a TagDayCollector. A date
 * marker ends the day being read and starts the next from the following field, and a paragraph
 * marker counts a paragraph. Other lines are converted to UTF-8 only when wantsText() asks for
 * them. The collector holds one day at a time and hands it to the caller's callback in finish().
 */
#include "tag_days.h"

#include "calendar_text.h"
#include "field_reader.h"
#include "page_lines.h"
#include "run_context.h"
#include "search_text.h"
#include "tag_name.h"
#include "utf8.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

// Blanks, line ends included, as one space; none at the start.
void appendCollapsed(std::string& out, std::string_view text)
{
    // A space is added only when `out` is non-empty and does not already end in one, so runs of
    // blanks collapse across calls too: "a" then " \r\n b" gives "a b".
    for (const char c : text) {
        const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
        if (!blank)
            out += c;
        else if (!out.empty() && out.back() != ' ')
            out += ' ';
    }
}

}  // namespace

std::optional<TagDay> tagDayOfDateField(std::string_view field)
{
    const std::string_view year = utf8::firstChars(field, 4);
    const std::string_view month = utf8::lastChars(utf8::firstChars(field, 6), 2);
    const std::string_view day = utf8::lastChars(utf8::firstChars(field, 8), 2);
    // The sizes are in bytes, so a part holding a character of more than one byte fails here.
    if (year.size() != 4 || month.size() != 2 || day.size() != 2)
        return std::nullopt;
    TagDay found;
    // A part digitsValue does not take becomes 0, which the range check below turns down.
    found.month = {int(digitsValue(year, 4, 4).value_or(0)), int(digitsValue(month, 2, 2).value_or(0))};
    found.day = int(digitsValue(day, 2, 2).value_or(0));
    if (found.month.year < 1 || found.month.month < 1 || found.month.month > 12 || found.day < 1 || found.day > 31)
        return std::nullopt;
    return found;
}

void TagDayCollector::start(std::optional<TagDay> day)
{
    day_ = std::move(day);
    paragraph_ = 0;
    firstField_ = false;
    awaitingFirstLine_ = false;
}

void TagDayCollector::paragraph()
{
    ++paragraph_;
    // A tagged paragraph is assumed until its first line shows no tags; the space keeps paragraphs
    // apart in the opening.
    awaitingFirstLine_ = tags_;
    firstField_ = true;
    if (day_)
        addOpening(" ");
}

bool TagDayCollector::wantsText(std::string_view raw)
{
    if (!day_)
        return false;
    if (openingChars_ > 0 && !day_->openingCut)
        return true;
    // A first line without a '[' cannot carry tags; passing it also clears firstField_, so a later
    // line of the paragraph is not taken for its first.
    if (firstField_ && !awaitingFirstLine_ && raw.find('[') == std::string_view::npos) {
        firstField_ = false;
        return false;
    }
    return firstField_ || awaitingFirstLine_;
}

void TagDayCollector::text(std::string_view line)
{
    if (!day_)
        return;
    std::string_view own = line;
    if (firstField_) {
        firstField_ = false;
        const LeadingTags found = leadingTags(line);
        own = line.substr(found.textStart);
        if (tags_ && !found.tags.empty()) {
            TaggedParagraph tagged;
            tagged.number = paragraph_;
            // A name repeated on the line, as in "[a][a]", is kept once.
            for (const LeadingTag& tag : found.tags)
                if (std::find(tagged.tags.begin(), tagged.tags.end(), tag.name) == tagged.tags.end())
                    tagged.tags.push_back(tag.name);
            day_->tagged.push_back(std::move(tagged));
        } else {
            awaitingFirstLine_ = false;
        }
    }
    // With no first line still wanted and the opening full or not wanted, nothing more is kept of
    // this line.
    if (!awaitingFirstLine_ && (openingChars_ == 0 || day_->openingCut))
        return;
    const std::string plain = plainText(own);
    // A line that is blank after its tags leaves awaitingFirstLine_ set, so the next line of text
    // supplies the first line. A 120-character line keeps 100 characters and gets "…".
    if (awaitingFirstLine_ && !day_->tagged.empty()) {
        std::string first;
        appendCollapsed(first, plain);
        while (!first.empty() && first.back() == ' ')
            first.pop_back();
        if (!first.empty()) {
            const std::string_view kept = utf8::firstChars(first, kFirstLineChars);
            day_->tagged.back().firstLine.assign(kept).append(kept.size() < first.size() ? "…" : "");
            awaitingFirstLine_ = false;
        }
    }
    addOpening(plain);
    addOpening(" ");
}

void TagDayCollector::finish(const std::function<void(TagDay&&)>& each)
{
    if (!day_)
        return;
    // Drops the space added after the last line or paragraph.
    while (!day_->opening.empty() && day_->opening.back() == ' ')
        day_->opening.pop_back();
    each(std::move(*day_));
    // Resetting makes the finish() after the loop do nothing when the file ends right after a date
    // marker.
    day_.reset();
}

void TagDayCollector::addOpening(std::string_view text)
{
    if (openingChars_ == 0 || day_->openingCut)
        return;
    std::string& opening = day_->opening;
    appendCollapsed(opening, text);
    // With openingChars_ 5, "abcdefg" is cut to "abcde" and marked cut, after which every later
    // call returns at once.
    if (utf8::charCount(opening) > openingChars_) {
        opening.resize(utf8::firstChars(opening, openingChars_).size());
        day_->openingCut = true;
    }
}

std::string TagDay::date() const
{
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", month.year, month.month, day);
    return text;
}

std::string TagDay::pageName() const
{
    char text[24];
    std::snprintf(text, sizeof text, "%04d%02d_1.html", month.year, month.month);
    return text;
}

void readTagDays(const RunContext& context, const std::filesystem::path& path, const std::string& shown, bool tags,
                 std::size_t openingChars, const std::function<void(TagDay&&)>& each)
{
    const TextEncoding& text = context.text();
    FieldReader reader;
    FieldReader::Rules rules = context.diary.rules();
    rules.requireUtf8 = false;  // the pages take the diary as it is
    reader.setRules(rules);
    reader.open(path, shown);
    TagDayCollector days(tags, openingChars);
    while (!reader.atEnd()) {
        const std::string_view field = reader.readField();
        // A field that goes on past what readField() returned is never taken for a marker.
        const bool whole = !reader.fieldContinues();
        if (whole && field == page::kDateMarker) {
            days.finish(each);
            if (!reader.atEnd())
                days.start(tagDayOfDateField(text.toUtf8(reader.readWholeField())));
            continue;
        }
        if (whole && field == page::kParagraphMarker) {
            days.paragraph();
            continue;
        }
        if (days.wantsText(field))
            days.text(text.toUtf8(field));
        // The rest of a long line is read past, so the next readField() starts a new field; text()
        // sees only the first part.
        while (reader.fieldContinues())
            reader.readFieldPart();
    }
    days.finish(each);
}
