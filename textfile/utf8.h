#pragma once
// Character arithmetic on UTF-8 byte strings: characters are code points. A byte that does not
// start a well-formed sequence counts as one character, so any bytes can be stepped over.

#include <array>
#include <cstddef>
#include <string_view>

#include "byte_scan.h"

namespace utf8 {

namespace detail {

// Per lead byte: the length of its sequence (0: it leads none) and the range of the second
// byte, which rules out overlong forms, surrogates and code points above U+10FFFF.
struct Lead {
    unsigned char length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
};

constexpr std::array<Lead, 256> leadTable()
{
    std::array<Lead, 256> leads{};
    for (int b = 0xC2; b <= 0xDF; ++b)
        leads[b].length = 2;
    for (int b = 0xE0; b <= 0xEF; ++b)
        leads[b].length = 3;
    for (int b = 0xF0; b <= 0xF4; ++b)
        leads[b].length = 4;
    leads[0xE0].low = 0xA0;
    leads[0xED].high = 0x9F;
    leads[0xF0].low = 0x90;
    leads[0xF4].high = 0x8F;
    return leads;
}

inline constexpr std::array<Lead, 256> kLeads = leadTable();

}  // namespace detail

// The two functions below are inline, so that code which links no part of textfile (the
// preview's module) reads characters by the same rules.

// Length of the well-formed sequence at `pos` (which must be < text.size()), or 1 when there
// is none.
inline std::size_t sequenceLength(std::string_view text, std::size_t pos)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(pos);
    if (first < 0x80)
        return 1;
    const detail::Lead lead = detail::kLeads[first];
    if (lead.length == 0 || text.size() - pos < lead.length || byte(pos + 1) < lead.low || byte(pos + 1) > lead.high)
        return 1;
    for (std::size_t i = 2; i < lead.length; ++i)
        if ((byte(pos + i) & 0xC0) != 0x80)
            return 1;
    return lead.length;
}

// What a byte that starts no well-formed sequence reads as.
inline constexpr char32_t kReplacement = 0xFFFD;

// One character read from UTF-8.
struct Decoded {
    char32_t code = 0;       // the code point, or kReplacement when `valid` is false
    std::size_t length = 1;  // bytes it takes: 1 for a byte that starts no well-formed sequence
    bool valid = true;       // false for a stray byte, an overlong form, a surrogate, a value
                             // above U+10FFFF or a sequence cut short
};

// The character at `pos` (which must be < text.size()). Each byte of a sequence that is not
// well-formed reads as kReplacement on its own, so decoding goes on at the next byte.
inline Decoded decode(std::string_view text, std::size_t pos)
{
    const auto first = static_cast<unsigned char>(text[pos]);
    if (first < 0x80)
        return {first, 1, true};
    const std::size_t length = sequenceLength(text, pos);
    if (length == 1)
        return {kReplacement, 1, false};
    // The lead byte keeps 7 - length bits of the code point, each continuation byte six.
    char32_t code = first & (0x7Fu >> length);
    for (std::size_t i = 1; i < length; ++i)
        code = (code << 6) | (static_cast<unsigned char>(text[pos + i]) & 0x3Fu);
    return {code, length, true};
}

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
