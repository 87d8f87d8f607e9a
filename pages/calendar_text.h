#pragma once
// Calendar dates written as text.

#include <chrono>
#include <optional>
#include <string_view>

// The date of "year/month/day": a year of four ASCII digits 0001-9999, a month of one or two
// digits 1-12, a day of one or two digits within that month (Gregorian leap years).
std::optional<std::chrono::sys_days> parseDate(std::string_view year, std::string_view month, std::string_view day);

// The day of the month of `date`, two digits.
std::string dayOfMonthText(std::chrono::sys_days date);
