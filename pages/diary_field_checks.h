#pragma once
// What the diary check asks of a single field: whether a date field holds a date, and which
// marker a line that is no marker looks like. Pure text rules without files; the diary checker
// decides where they apply and reports what they find.

#include "text_encoding.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

// A date field read as characters 1-8: the date, or what is wrong with it.
struct DateFieldReading {
    std::optional<std::chrono::sys_days> date;
    std::size_t badChar = 0;  // 0-based character of the field where the fault lies
    std::string problem;      // UTF-8, empty when `date` is set
};

// Characters 1-4 must be a year 0001-9999, 5-6 a month 01-12, 7-8 a day of that month, all
// ASCII digits.
DateFieldReading readDateField(std::string_view field, const TextEncoding& text);

// The marker ("<date>" or "<par>") that `utf8Field` resembles without being it: the same in
// full-width letters, in capitals or with blanks, or off by one letter. Empty when it is
// none, or when it is the marker itself.
std::string_view resembledMarker(std::string_view utf8Field);

// False only when `field` (in either encoding) is sure to resemble no marker, told from its bytes
// without a conversion: a field of ASCII bytes that lacks two or more of each marker's letters,
// as most tags do ("<br>", "<hr>"). One edit takes at most one letter of a marker away, and the
// comparison (resembledMarker) costs far more than this look.
bool mayResembleMarker(std::string_view field);
