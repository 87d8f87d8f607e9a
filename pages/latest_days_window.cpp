/*
 * Derives the latest-days window from the diary's last date. lastDayNumber reads the day as a
 * number, and latestDaysWindow gives the five days that end on it. When those days reach back
 * before day 1, latestDaysWindow also gives the previous month's page and start day.
 * latestDayBounds gives the calendar-day range used when the index counts by days. Each throws a
 * FileError on the diary source at the last date's line when a part is no number or no date.
 */
#include "latest_days_window.h"

#include "calendar_text.h"
#include "display_text.h"
#include "file_error.h"
#include "message_text.h"
#include "number_text.h"
#include "page_lines.h"

namespace {

std::string twoDigits(std::string text)
{
    // Pads only a one-character text: "8" becomes "08", while "12" stays as it is.
    return text.size() == 1 ? "0" + text : text;
}

// `what` names the value with a place %1 for it.
FileError diaryValueError(FailureKind kind, const std::string& what, const std::string& value, long line)
{
    return FileError(kind, std::string(page::kDiarySource), line, page::filledMessage(what, {displayText(value)}));
}

}  // namespace

double lastDayNumber(const DiaryDate& last)
{
    const auto day = parseNumber(last.day);
    if (!day)
        throw diaryValueError(FailureKind::NotANumber, MIRELTA_TR("FileError", "the day of the last date \"%1\""),
                              last.day, last.line);
    return *day;
}

LatestDaysWindow latestDaysWindow(const DiaryDate& last)
{
    const double day = lastDayNumber(last);
    LatestDaysWindow window;
    window.startDay = formatNumber(day - 4);
    // While the five days fit in the month they run from day-4 to day: day 12 gives start "08" and
    // days 8 to 12.
    if (day - 4 > 0) {
        window.startDay = twoDigits(window.startDay);
        window.days = {day - 4, day};
        return window;
    }

    const auto monthNumber = parseByte(last.month);
    if (!monthNumber)
        throw diaryValueError(FailureKind::NotANumber, MIRELTA_TR("FileError", "the month of the last date \"%1\""),
                              last.month, last.line);
    const auto currentDate = parseDate(last.year, last.month, last.day);
    if (!currentDate)
        throw diaryValueError(FailureKind::NotADate, MIRELTA_TR("FileError", "the last date \"%1\""),
                              last.year + "/" + last.month + "/" + last.day, last.line);
    int previousMonth = *monthNumber - 1;
    std::string previousYear = last.year;
    // January's previous month is December of the year before, so "2000" gives "1999".
    if (*monthNumber == 1) {
        previousMonth = 12;
        previousYear = formatNumber(*parseNumber(last.year) - 1);
    }
    LatestDaysWindow::PreviousMonth previous;
    previous.month = twoDigits(std::to_string(previousMonth));
    previous.pageName = page::monthPageName(previousYear, previous.month);
    // The start is counted back on the calendar, so 2000/01/03 gives 1999/12/30 and a start of
    // "30".
    previous.startDay = dayOfMonthText(*currentDate - std::chrono::days(4));
    previous.days = {static_cast<double>(std::stoi(previous.startDay)), 99};
    window.previous = std::move(previous);
    return window;
}

LatestDayBounds latestDayBounds(const IndexSettings& index, const DiaryDate& last)
{
    if (index.by != LatestBy::Days)
        return {};
    const auto lastDay = parseDate(last.year, last.month, last.day);
    if (!lastDay)
        throw diaryValueError(FailureKind::NotADate, MIRELTA_TR("FileError", "the last date \"%1\""),
                              last.year + "/" + last.month + "/" + last.day, last.line);
    // Both ends are included: latest 5 up to 1999/12/31 gives 1999/12/27 through 1999/12/31.
    return {*lastDay - std::chrono::days(index.latest - 1), *lastDay};
}
