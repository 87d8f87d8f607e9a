/*
 * Reads dates from digit text into std::chrono::sys_days and writes dates back as Japanese date
 * text. readDate checks the year, then the month, then the day, and stops at the first wrong part,
 * so a text wrong in several parts names only the first. parseDate keeps the date and drops the
 * fault.
 */
#include "calendar_text.h"

#include <array>
#include <cstdio>

// Leading zeros count, so "007" with a maximum of 3 gives 7. Size is checked before any character,
// so "012" with a maximum of 2 fails at once.
std::optional<unsigned> digitsValue(std::string_view text, std::size_t minSize, std::size_t maxSize)
{
    if (text.size() < minSize || text.size() > maxSize)
        return std::nullopt;
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value;
}

DateReading readDate(std::string_view year, std::string_view month, std::string_view day)
{
    using namespace std::chrono;
    const auto y = digitsValue(year, 4, 4);
    if (!y || *y < 1)
        return {std::nullopt, DateFault::Year};
    const auto m = digitsValue(month, 1, 2);
    if (!m || *m < 1 || *m > 12)
        return {std::nullopt, DateFault::Month};
    const auto d = digitsValue(day, 1, 2);
    // The date is built before d is tested, with day 0 when d is empty. A bad day such as 29 in
    // February 2025 then fails ok() and is reported as Day.
    const year_month_day date{std::chrono::year(static_cast<int>(*y)), std::chrono::month(*m),
                              std::chrono::day(d.value_or(0))};
    if (!d || !date.ok())
        return {std::nullopt, DateFault::Day};
    return {sys_days(date), DateFault::None};
}

std::optional<std::chrono::sys_days> parseDate(std::string_view year, std::string_view month, std::string_view day)
{
    return readDate(year, month, day).date;
}

unsigned lastDayOfMonth(std::chrono::year year, std::chrono::month month)
{
    return static_cast<unsigned>(std::chrono::year_month_day_last(year, std::chrono::month_day_last(month)).day());
}

std::string_view japaneseWeekday(std::chrono::sys_days date)
{
    static constexpr std::array<std::string_view, 7> kNames = {"日", "月", "火", "水", "木", "金", "土"};
    // c_encoding counts from Sunday = 0, the order of kNames.
    return kNames[std::chrono::weekday(date).c_encoding()];
}

std::string dateText(std::chrono::sys_days date)
{
    const std::chrono::year_month_day ymd(date);
    char text[32];
    // Each kanji is three UTF-8 bytes, so a four-digit year gives 17 bytes, well inside 32.
    std::snprintf(text, sizeof text, "%04d年%02u月%02u日", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    return text;
}

std::string dayOfMonthText(std::chrono::sys_days date)
{
    const unsigned day = static_cast<unsigned>(std::chrono::year_month_day(date).day());
    // Day 3 gives "03". The day is 1 to 31, so two characters always suffice.
    return {static_cast<char>('0' + day / 10), static_cast<char>('0' + day % 10)};
}
