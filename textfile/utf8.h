#pragma once
// Character arithmetic on UTF-8 byte strings: characters are code points. A byte that does not
// start a well-formed sequence counts as one character, so any bytes can be stepped over.

#include <cstddef>
#include <string_view>

#include "byte_scan.h"

namespace utf8 {

// Length of the well-formed sequence at `pos`, or 1 when there is none.
std::size_t sequenceLength(std::string_view text, std::size_t pos);

// True when all of `text` is well-formed UTF-8.
bool isValid(std::string_view text);
// Offset of the first byte that is not part of well-formed UTF-8, or text.size().
std::size_t firstInvalid(std::string_view text);

// As firstInvalid(text), the way `scan` says; it must be available.
std::size_t firstInvalid(std::string_view text, ByteScan scan);

std::size_t charCount(std::string_view text);
std::string_view firstChars(std::string_view text, std::size_t n);
std::string_view lastChars(std::string_view text, std::size_t n);

// Checks UTF-8 given a piece at a time, so that a character may be split between pieces.
class Checker {
public:
    // False once a byte has come that cannot be part of valid UTF-8 (and from then on).
    bool feed(std::string_view bytes);
    // Whether what was fed so far is valid and ends at the end of a character.
    bool complete() const { return valid_ && need_ == 0; }
    // Whether a byte 0x80 or above was fed.
    bool sawNonAscii() const { return nonAscii_; }

private:
    bool feedBytes(std::string_view bytes);

    int need_ = 0;  // continuation bytes still to come
    unsigned char low_ = 0x80;
    unsigned char high_ = 0xBF;
    bool valid_ = true;
    bool nonAscii_ = false;
};

}  // namespace utf8
