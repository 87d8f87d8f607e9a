#pragma once
// Character arithmetic on UTF-8 byte strings: characters are code points. A byte that does not
// start a well-formed sequence counts as one character, so any bytes can be stepped over.

#include <cstddef>
#include <string_view>

namespace utf8 {

// Length of the well-formed sequence at `pos`, or 1 when there is none.
std::size_t sequenceLength(std::string_view text, std::size_t pos);

// True when all of `text` is well-formed UTF-8.
bool isValid(std::string_view text);
// Offset of the first byte that is not part of well-formed UTF-8, or text.size().
std::size_t firstInvalid(std::string_view text);

std::size_t charCount(std::string_view text);
std::string_view firstChars(std::string_view text, std::size_t n);
std::string_view lastChars(std::string_view text, std::size_t n);

}  // namespace utf8
