#pragma once
// The time written on a page's last-modified line.

#include <ctime>
#include <string>

// Now, or the instant in SOURCE_DATE_EPOCH when that holds a whole number of seconds
// (all ASCII digits), so that pages can be reproduced byte for byte.
std::time_t pageTime();

// Local time as "YYYY/MM/DD HH:MM:SS", zero padded.
std::string formatPageTime(std::time_t when);
