#pragma once
// Which days the index shows: the five calendar days up to the last date of the diary, and
// where to find them (this month's page only, or the tail of the previous month's page too).
// Pure arithmetic on the last date's texts, without files.

#include "folder_settings.h"
#include "run_state.h"

#include <chrono>
#include <optional>
#include <string>

struct LatestDaysWindow {
    // Day headers whose day lies in [firstDay, lastDay] pass the day rule besides the start text.
    struct DayRange {
        double firstDay = 0;
        double lastDay = -1;
    };
    struct PreviousMonth {
        std::string month;     // two digits
        std::string pageName;  // its month page
        std::string startDay;  // the window's first day, two digits
        DayRange days;
    };

    // The last day minus four as shortest decimal text; two digits when it lies in this month.
    std::string startDay;
    DayRange days;
    // Set when the window starts in the previous month.
    std::optional<PreviousMonth> previous;
};

// The last date's day as a number. Throws FileError (NotANumber) naming mirelta.txt and the
// date's line when it is none.
double lastDayNumber(const DiaryDate& last);

// The window that ends on `last`. Throws FileError naming mirelta.txt and the date's line when
// the day or, for a window reaching into the previous month, the month is no number or the
// date no date.
LatestDaysWindow latestDaysWindow(const DiaryDate& last);

// The first and last calendar day the index shows when it counts calendar days (by = "days");
// neither when it counts entries. Throws FileError (NotADate) naming mirelta.txt and the last
// date's line when the last date is no date.
struct LatestDayBounds {
    std::optional<std::chrono::sys_days> firstDay;
    std::optional<std::chrono::sys_days> lastDay;
};
LatestDayBounds latestDayBounds(const IndexSettings& index, const DiaryDate& last);
