#include "latest_days_extractor.h"

#include "calendar_text.h"
#include "cp932.h"
#include "cp932_codec.h"
#include "file_error.h"
#include "line_writer.h"
#include "number_text.h"
#include "page_lines.h"
#include "run_context.h"
#include "status_messages.h"

#include <system_error>

namespace {

constexpr std::size_t kDayHeaderKeyChars = 23;

std::string twoDigits(std::string text)
{
    return cp932::charCount(text) == 1 ? "0" + text : text;
}

// The first four characters are "<h4>": as these are one-byte characters, the first four bytes.
bool isDayHeaderStart(std::string_view field)
{
    return field.starts_with(page::kDayHeaderStart);
}

// Whether the first four characters of `field` are `startText`. Start texts are made of
// one-byte characters (digits and a sign), so no characters need counting: a shorter text must
// be the whole field, one of four its start.
bool keyIs(std::string_view field, std::string_view startText)
{
    for (char c : startText)
        if (static_cast<unsigned char>(c) >= 0x80)
            return cp932::firstChars(field, 4) == startText;
    if (startText.size() < 4)
        return field == startText;
    return startText.size() == 4 && field.starts_with(startText);
}

std::optional<int> twoDigitValue(std::string_view key)
{
    if (key.size() != 2 || key[0] < '0' || key[0] > '9' || key[1] < '0' || key[1] > '9')
        return std::nullopt;
    return (key[0] - '0') * 10 + (key[1] - '0');
}

FileError diaryValueError(FailureKind kind, const char* what, const std::string& value)
{
    return FileError(kind, std::string(page::kDiarySource), 0, std::string(what) + "「" + cp932::toUtf8(value) + "」");
}

}  // namespace

void LatestDaysExtractor::collect()
{
    RunState& state = context_.state;
    const auto day = parseNumber(state.day);
    if (!day)
        throw diaryValueError(FailureKind::NotANumber, "最後の日付の日", state.day);
    state.startDay = formatNumber(*day - 4);
    context_.status(status::kCollectingDays);

    if (*day - 4 > 0) {
        state.startDay = twoDigits(state.startDay);
        scan(state.monthFile, StartRule::Day, state.startDay, {*day - 4, *day});
        return;
    }

    const auto monthNumber = parseByte(state.month);
    if (!monthNumber)
        throw diaryValueError(FailureKind::NotANumber, "最後の日付の月", state.month);
    state.monthNumber = *monthNumber;
    const auto currentDate = parseDate(state.year, state.month, state.day);
    if (!currentDate)
        throw diaryValueError(FailureKind::NotADate, "最後の日付", state.year + "/" + state.month + "/" + state.day);
    state.currentDate = *currentDate;
    std::string prevYear = state.year;
    if (state.monthNumber == 1) {
        state.monthNumber = 12;
        prevYear = formatNumber(*parseNumber(state.year) - 1);
    } else {
        state.monthNumber -= 1;
    }
    state.prevMonth = std::to_string(state.monthNumber);
    state.windowStartDate = state.currentDate - std::chrono::days(4);
    state.prevStartDay = dayOfMonthText(state.windowStartDate);
    state.prevMonth = twoDigits(state.prevMonth);
    state.prevMonthFile = prevYear + state.prevMonth + "_1.html";

    // The first days of a diary's first month have no previous page: collect this month only.
    std::error_code error;
    if (state.prevMonthFile == state.monthFile ||
        std::filesystem::is_regular_file(context_.folder / state.prevMonthFile, error))
        scan(state.prevMonthFile, StartRule::Day, state.prevStartDay, {static_cast<double>(*twoDigitValue(state.prevStartDay)), 99});
    scan(state.monthFile, StartRule::Header);
}

void LatestDaysExtractor::scan(const std::string& pageName, StartRule rule, std::string_view startText, DayRange range)
{
    FieldReader& input = context_.input;
    const std::filesystem::path path =
        pageName == monthPage_.name() ? monthPage_.tempPath() : context_.folder / pageName;
    input.open(path, pageName);
    while (!input.atEnd()) {
        context_.eventPoint();
        const std::string_view field = input.readField();
        const bool passes = rule == StartRule::Day ? passesDayRule(field, startText, range) : isDayHeaderStart(field);
        if (passes)
            collectFrom(field);
    }
    input.close();
    closeCollection();
}

// The day header of the start day passes; so does a later day header of the window, so that a
// day without an entry does not leave the index empty.
bool LatestDaysExtractor::passesDayRule(std::string_view field, std::string_view startText, DayRange range)
{
    if (!isDayHeaderStart(field))
        return keyIs(field, startText);
    RunState& state = context_.state;
    state.headKey = cp932::firstChars(field, kDayHeaderKeyChars);
    state.key = cp932::lastChars(state.headKey, 2);
    if (state.key == startText)
        return true;
    const auto value = twoDigitValue(state.key);
    return value && cp932::charCount(state.headKey) == kDayHeaderKeyChars && *value >= range.first &&
           *value <= range.last;
}

void LatestDaysExtractor::collectFrom(std::string_view startField)
{
    FieldReader& input = context_.input;
    ScratchTexts& scratch = context_.scratch;
    scratch.setDayBlock(startField);
    for (std::string_view field = startField; field != page::kEndMarker;) {
        if (input.atEnd())
            throw FileError(FailureKind::PageCutShort, input.name(), input.nextLine());
        field = input.readField();
        if (isDayHeaderStart(field)) {
            scratch.collectDayBlock();
            scratch.setDayBlock(field);
        } else {
            scratch.appendToDayBlock(page::kCrlf);
            scratch.appendToDayBlock(field);
        }
    }
}

void LatestDaysExtractor::closeCollection()
{
    ScratchTexts& scratch = context_.scratch;
    std::string closing;
    closing.append(page::kCrlf).append(page::kCrlf).append(page::kCrlf).append(page::kRule);
    scratch.appendToDayBlock(closing);
    scratch.collectDayBlock();
}
