#pragma once
// Character arithmetic on code page 932 (Shift_JIS) byte strings.
// A byte 0x81-0x9F or 0xE0-0xFC starts a two-byte character; any other byte is one
// character. A lead byte that is the last byte of the text counts as one character.

#include <cstddef>
#include <string_view>

#include "byte_scan.h"

namespace cp932 {

constexpr bool isLeadByte(unsigned char b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Number of characters in `text`.
std::size_t charCount(std::string_view text);

// The first `n` characters of `text`, or all of it when it is shorter.
std::string_view firstChars(std::string_view text, std::size_t n);

// The last `n` characters of `text`, or all of it when it is shorter.
std::string_view lastChars(std::string_view text, std::size_t n);

// True when `text` holds the one-byte character `c` as a character of its own
// (a trail byte equal to `c` does not count).
bool containsChar(std::string_view text, char c);

// Offset of the first byte that starts no valid character, or text.size(). Valid: one-byte
// characters 0x00-0x7F and 0xA1-0xDF; a lead byte followed by a trail byte 0x40-0x7E or
// 0x80-0xFC. A lead byte with no valid trail after it is the byte named.
std::size_t firstInvalid(std::string_view text);

// As firstInvalid(text), the way `scan` says; it must be available.
std::size_t firstInvalid(std::string_view text, ByteScan scan);

}  // namespace cp932
