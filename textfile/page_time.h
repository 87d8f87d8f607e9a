#pragma once
// The time written on a page's last-modified line. A SOURCE_DATE_EPOCH that is not all ASCII
// digits, or that no date can be made of, is ignored with a warning on stderr; a time that
// cannot be turned into a local date is a FileError (ClockFailed), never a garbage date.

#include <chrono>
#include <ctime>
#include <optional>
#include <string>

// Now, or the instant in SOURCE_DATE_EPOCH when that holds a whole number of seconds
// (all ASCII digits) of a local date up to the year 9999, so that pages can be reproduced byte
// for byte.
std::time_t pageTime();

// Local time as "YYYY/MM/DD HH:MM:SS", zero padded. Throws FileError (ClockFailed, naming
// `file`) when `when` has no local date of the years 0-9999.
std::string formatPageTime(std::time_t when, const std::string& file = {});

// The local date of `when`; none when it has no local date of the years 1-9999.
std::optional<std::chrono::sys_days> localDay(std::time_t when);

// Today's local date as the pages date it: the date of pageTime(). None only when the clock
// gives a time without a local date.
std::optional<std::chrono::sys_days> pageDay();
