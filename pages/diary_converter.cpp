#include "diary_converter.h"

#include "calendar_text.h"
#include "diary_months.h"
#include "file_error.h"
#include "latest_days_records.h"
#include "line_sink.h"
#include "message_text.h"
#include "number_text.h"
#include "page_lines.h"
#include "run_context.h"
#include "run_setup.h"
#include "tag_links.h"

#include <algorithm>

namespace {

// The characters of a field before a comma: most such fields are a few ASCII bytes, one character
// each in every encoding, told without a call.
[[gnu::always_inline]] inline std::size_t charsBeforeComma(const TextEncoding& text, std::string_view field)
{
    if (field.size() <= 16) {
        unsigned char high = 0;
        for (const char c : field)
            high |= static_cast<unsigned char>(c);
        if (high < 0x80)
            return field.size();
    }
    return text.charCount(field);
}

}  // namespace

[[gnu::always_inline]] inline void DiaryConverter::writeLine(std::string_view line)
{
    page_.writeLine(line);
    ++pageLines_;
}

// Reads the next field and works out its place from the fields before it on the same line (inline:
// it runs for every field).
[[gnu::always_inline]] inline std::string_view DiaryConverter::readField(FieldReader& diary, bool whole)
{
    const std::string_view field = whole ? diary.readWholeField() : diary.readField();
    if (diary.line() != place_.line) {
        place_.line = diary.line();
        lineChars_ = 0;
    }
    place_.blanksSkipped = diary.blanksSkipped();
    place_.quotes = diary.quotes();
    place_.endedAtComma = diary.endedAtComma();
    place_.continues = diary.fieldContinues();
    place_.bytesProven = diary.fieldProven() && proofStands_;
    place_.column = lineChars_ + static_cast<long>(diary.blanksSkipped()) + 1;
    if (diary.endedAtComma())  // the comma's column
        lineChars_ =
            place_.column + static_cast<long>(charsBeforeComma(context_.text(), field)) + std::min(diary.quotes(), 2);
    place_.commaColumn = lineChars_;
    return field;
}

void DiaryConverter::convert()
{
    FieldReader& diary = context_.diary;
    if (!diary.isOpen())
        diary.open(context_.diaryPath(), std::string(page::kDiarySource));
    proofStands_ = diary.rules().proveBytes == proveBytesOf(context_.text());
    splitsLines_ = context_.settings.lines == LinesSetting::Fields;
    checker_.emplace(context_.text(), context_.settings.lines, context_.state.year, context_.state.month,
                     *context_.problems);
    checker_->setLaterMonthsOnOwnPages(daysOnOwnMonthPages(context_));
    const TextEncoding::Pieces& pieces = context_.text().pieces();
    DiaryDate& date = context_.state.lastDate;
    // Runs of text lines that the page shows as they stand and the check passes quietly go to the
    // page at once, where the reader proves their bytes (the first line of a paragraph may have
    // its tags linked, so it is read on its own).
    const bool takesPlainLines = proofStands_ && diary.rules().proveBytes != FieldReader::Rules::Bytes::Unchecked;
    while (!diary.atEnd()) {
        if (takesPlainLines && !paragraphStart_ && diary.mayReadPlainLines(checker_->halfWidthLess()[0]) &&
            checker_->pastFirstFields()) {
            const long firstLine = diary.nextLine();
            const std::string_view lines =
                diary.readPlainLines(checker_->halfWidthLess(), checker_->fullWidthLess(), true, recorded_ != nullptr);
            if (!lines.empty()) {
                context_.fieldEventPoints(static_cast<std::size_t>(diary.nextLine() - firstLine));
                page_.write(lines);
                pageLines_ += diary.nextLine() - firstLine;
                continue;
            }
        }
        const std::string_view field = readField(diary);
        context_.fieldEventPoints();
        if (field == page::kParagraphMarker) {
            checker_->marker(field, place_);
            writeParagraphAnchor(diary.line());
            paragraphStart_ = context_.settings.tags.on;
            continue;
        }
        // What the page shows of a text field: a paragraph's first line may have its tags linked.
        std::string_view shown = field;
        if (paragraphStart_) {
            paragraphStart_ = false;
            if (field != page::kDateMarker) {
                if (std::optional<std::string> tagged =
                        paragraphFirstLine(context_, field, place_.line, place_.column, place_.endedAtComma))
                    shown = tagged_ = std::move(*tagged);
            }
        }
        if (field == page::kDateMarker) {
            checker_->marker(field, place_);
            takeDate(diary);
            if (recorded_)
                startRecordedDay();
            writeLine(page::kSeparatorBlank);
            writeLine(page::kRule);
            if (context_.settings.pages.form == PageForm::Html5)
                page::html5DayHeaderLine(line_, context_.text(), date.year, date.month, date.day, date.weekday);
            else
                page::dayHeaderLine(line_, pieces, date.year, date.month, date.day, date.weekday);
            if (days_)
                days_->beginDay(parseDate(date.year, date.month, date.day));
            if (recorded_ && !recorded_->days.empty()) {
                recorded_->days.back().header = line_;
                recorded_->days.back().otherFields = splitsLines_ && line_.find(',') != std::string::npos;
            }
            writeLine(line_);
            paraNumber_ = "1";
            anchorStale_ = true;
        } else if (!diary.fieldContinues()) {
            checker_->textField(field, place_);
            writeLine(shown);
            if (recorded_)
                recorded_->noteLine(shown, splitsLines_ && place_.quotes != 0);
        } else {
            checker_->textField(field, place_);
            // Its line is read back in parts too: nothing is known of the fields it gives.
            if (recorded_ && !recorded_->days.empty())
                recorded_->days.back().otherFields = true;
            ++pageLines_;
            // A field too long to hold goes through part by part.
            page_.write(shown);
            while (diary.fieldContinues()) {
                const std::string_view part = diary.readFieldPart();
                checker_->textFieldPart(part, !diary.fieldContinues());
                page_.write(part);
            }
            page_.write(page::kCrlf);
        }
    }
    if (recorded_) {
        recorded_->endOffset = page_.bytesWritten();
        recorded_->endLines = pageLines_ - firstDayLine_;
    }
    checker_->end();
}

void DiaryConverter::startRecordedDay()
{
    std::vector<ConvertedDays::Day>& days = recorded_->days;
    if (days.size() >= ConvertedDays::kMostDays) {
        recorded_->pageName.clear();
        recorded_ = nullptr;
        return;
    }
    if (days.empty())
        firstDayLine_ = pageLines_;
    ConvertedDays::Day& day = days.emplace_back();
    day.offset = page_.bytesWritten();
    day.lines = pageLines_ - firstDayLine_;
}

DiaryDate DiaryConverter::splitDate(std::string_view dateField, const RunContext& context)
{
    const TextEncoding& text = context.text();
    DiaryDate date;
    date.weekday = text.lastChars(dateField, 1);
    date.year = text.firstChars(dateField, 4);
    date.month = text.lastChars(text.firstChars(dateField, 6), 2);
    date.day = text.lastChars(text.firstChars(dateField, 8), 2);
    return date;
}

void DiaryConverter::takeDate(FieldReader& diary)
{
    if (diary.atEnd()) {
        context_.report({ProblemKind::DateMissing, diary.line(), place_.column,
                         MIRELTA_TR("DiaryCheck",
                                    "no date after \"<date>\": write the date (e.g. 20261203水) on "
                                    "the next line")});
        return;
    }
    const std::string_view field = readField(diary, true);
    context_.state.lastDate = splitDate(field, context_);
    context_.state.lastDate.line = diary.line();
    checker_->dateField(field, place_);
}

void DiaryConverter::writeParagraphAnchor(long line)
{
    const DiaryDate& date = context_.state.lastDate;
    // The anchor line is kept in line_ (a date marker rebuilds line_ and marks the anchor
    // stale) and only its two numbers change from one paragraph to the next.
    const auto buildLine = [this] {
        line_.assign(anchor_.beforeNumber).append(paraNumber_).append(anchor_.betweenNumbers).append(paraNumber_);
        line_.append(anchor_.afterNumbers);
    };
    if (anchorStale_) {
        anchor_ = context_.settings.pages.form == PageForm::Html5
                      ? page::html5ParagraphAnchorParts(context_.text(), date.year, date.month, date.day)
                      : page::paragraphAnchorParts(date.year, date.month, date.day);
        anchorStale_ = false;
        buildLine();
        // Its date's texts may hold commas, by which the read-back splits the line.
        if (recorded_ && !recorded_->days.empty() && splitsLines_ && line_.find(',') != std::string::npos)
            recorded_->days.back().otherFields = true;
    }
    writeLine(line_);
    const std::size_t digits = paraNumber_.size();
    // Most numbers only change their last digit, in both places of the line.
    if (digits > 0 && paraNumber_.back() >= '0' && paraNumber_.back() < '9') {
        const char next = ++paraNumber_.back();
        const std::size_t last = anchor_.beforeNumber.size() + digits - 1;
        line_[last] = next;
        line_[last + digits + anchor_.betweenNumbers.size()] = next;
        return;
    }
    if (increment(paraNumber_)) {
        if (paraNumber_.size() != digits) {
            buildLine();
        } else {
            const std::size_t first = anchor_.beforeNumber.size();
            std::copy_n(paraNumber_.data(), digits, line_.data() + first);
            std::copy_n(paraNumber_.data(), digits, line_.data() + first + digits + anchor_.betweenNumbers.size());
        }
        return;
    }
    context_.report({ProblemKind::ParagraphBeforeDate, line, place_.column,
                     MIRELTA_TR("DiaryCheck",
                                "no paragraph number: this <par> comes before the first <date>. Write "
                                "\"<date>\" and a date before it")});
}
