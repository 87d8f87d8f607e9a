#pragma once
// The program's one calendar: Gregorian dates read from text and written as text, on the
// std::chrono calendar types. Nothing here fails: a text that names no date gives no date, and
// says which part is wrong.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

// Which part of a date text is wrong.
enum class DateFault { None, Year, Month, Day };

struct DateReading {
    std::optional<std::chrono::sys_days> date;
    DateFault fault = DateFault::None;  // None exactly when `date` is set
};

// The value of `text` when it is minSize to maxSize ASCII digits and nothing else.
std::optional<unsigned> digitsValue(std::string_view text, std::size_t minSize, std::size_t maxSize);

// The date of "year/month/day": a year of four ASCII digits 0001-9999, a month of one or two
// digits 1-12, a day of one or two digits within that month.
DateReading readDate(std::string_view year, std::string_view month, std::string_view day);
std::optional<std::chrono::sys_days> parseDate(std::string_view year, std::string_view month, std::string_view day);

// The last day of the month of `date`'s year and month.
unsigned lastDayOfMonth(std::chrono::year year, std::chrono::month month);

// 日, 月, 火, 水, 木, 金, 土 (UTF-8): the weekday of `date` as a Japanese diary writes it.
std::string_view japaneseWeekday(std::chrono::sys_days date);

// "2026年12月03日" for `date`.
std::string dateText(std::chrono::sys_days date);

// The day of the month of `date`, two digits.
std::string dayOfMonthText(std::chrono::sys_days date);
