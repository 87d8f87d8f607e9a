#include "diary_field_checks.h"

#include "calendar_text.h"
#include "message_text.h"
#include "page_lines.h"
#include "utf8.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Full-width forms as ASCII, capitals as small letters, blanks (also the ideographic one)
// left out; anything else beyond ASCII becomes '?'.
std::string folded(std::string_view utf8)
{
    std::string text;
    for (std::size_t pos = 0; pos < utf8.size();) {
        const utf8::Decoded decoded = utf8::decode(utf8, pos);
        pos += decoded.length;
        char32_t c = decoded.code;
        if (c >= 0xFF01 && c <= 0xFF5E)
            c -= 0xFEE0;
        if (c == ' ' || c == '\t' || c == 0x3000)
            continue;
        if (c >= 'A' && c <= 'Z')
            c += 'a' - 'A';
        text += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return text;
}

// Edits (a letter changed, added, dropped, or two neighbours swapped) between short texts.
std::size_t editDistance(std::string_view a, std::string_view b)
{
    constexpr std::size_t kMax = 16;
    if (a.size() >= kMax || b.size() >= kMax)
        return kMax;
    std::array<std::array<std::size_t, kMax>, kMax> d{};
    for (std::size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

// A full-width digit (U+FF10-U+FF19) as its ASCII digit, or 0.
char asciiOfWideDigit(std::string_view utf8)
{
    if (utf8.size() == 3 && utf8[0] == '\xEF' && utf8[1] == '\xBC' && utf8[2] >= '\x90' && utf8[2] <= '\x99')
        return static_cast<char>('0' + (utf8[2] - '\x90'));
    return 0;
}

// What the character `utf8` at character `at` (0-based) of a date field should be, as the end of
// a message: the full-width digit to write in half-width, the weekday that came too early, or
// nothing to add.
std::string whatToWrite(const std::string& utf8, std::size_t at)
{
    const std::string place = std::to_string(at + 1);
    if (utf8.empty())
        return page::filledMessage(MIRELTA_TR("DiaryCheck", ". Character %1 is missing: there are only %2 digits"),
                                   {place, std::to_string(at)});
    if (const char ascii = asciiOfWideDigit(utf8))
        return page::filledMessage(
            MIRELTA_TR("DiaryCheck", ". Write the full-width digit \"%2\" at character %1 as the half-width \"%3\""),
            {place, utf8, std::string(1, ascii)});
    return page::filledMessage(MIRELTA_TR("DiaryCheck", ". Character %1, \"%2\", is not a digit"), {place, utf8});
}

// An ASCII letter as bit c - 'a' of its small letter c (capitals fold to it); 0 for any other
// byte. Setting bit 5 makes a capital small and keeps every other byte outside a-z.
constexpr std::uint32_t letterBit(unsigned char byte)
{
    const unsigned index = (byte | 0x20U) - 'a';
    return index < 26 ? 1U << index : 0;
}

// The letters an ASCII text holds.
constexpr std::uint32_t lettersOf(std::string_view text)
{
    std::uint32_t letters = 0;
    for (const char c : text)
        letters |= letterBit(static_cast<unsigned char>(c));
    return letters;
}

}  // namespace

DateFieldReading readDateField(std::string_view field, const TextEncoding& text)
{
    DateFieldReading reading;
    const std::string_view digits = text.firstChars(field, 8);
    for (std::size_t i = 0; i < 8; ++i) {
        if (i >= digits.size() || !isDigit(digits[i])) {
            // Before the first byte that is no digit, every character was one byte: `i` counts
            // characters too.
            reading.badChar = i;
            reading.problem =
                MIRELTA_TR("DiaryCheck",
                           "characters 1-8 are the eight digits of year, month and day (e.g. 20261203水)") +
                whatToWrite(text.toUtf8(text.firstChars(field.substr(std::min(i, field.size())), 1)), i);
            return reading;
        }
    }
    const std::string shown(digits);
    const DateReading date = readDate(digits.substr(0, 4), digits.substr(4, 2), digits.substr(6, 2));
    switch (date.fault) {
        case DateFault::None:
            reading.date = date.date;
            break;
        case DateFault::Year:
            reading.problem = MIRELTA_TR("DiaryCheck", "there is no year \"0000\": use 0001-9999");
            break;
        case DateFault::Month:
            reading.badChar = 4;
            reading.problem = page::filledMessage(MIRELTA_TR("DiaryCheck", "there is no month \"%1\": use 01-12"),
                                                  {shown.substr(4, 2)});
            break;
        case DateFault::Day: {
            const auto year = std::chrono::year(std::stoi(shown.substr(0, 4)));
            const auto month = std::chrono::month(static_cast<unsigned>(std::stoi(shown.substr(4, 2))));
            reading.badChar = 6;
            reading.problem = page::filledMessage(MIRELTA_TR("DiaryCheck", "%1-%2 has no day %3: use 01-%4"),
                                                  {shown.substr(0, 4), shown.substr(4, 2), shown.substr(6, 2),
                                                   std::to_string(lastDayOfMonth(year, month))});
            break;
        }
    }
    return reading;
}

std::string_view resembledMarker(std::string_view utf8Field)
{
    if (utf8Field == page::kDateMarker || utf8Field == page::kParagraphMarker || utf8Field.size() > 40)
        return {};
    const std::string text = folded(utf8Field);
    if (text.size() < 4 || text.front() != '<' || text.back() != '>')
        return {};
    for (std::string_view marker : {page::kDateMarker, page::kParagraphMarker}) {
        if (text == marker || editDistance(text, marker) == 1)
            return marker;
    }
    return {};
}

bool mayResembleMarker(std::string_view field)
{
    // Each byte's letter bit from a table, and one bit above the letters for a byte beyond ASCII,
    // which may be part of a full-width letter: only the comparison tells.
    static constexpr std::uint32_t kBeyondAscii = 1U << 31;
    static constexpr auto kBits = [] {
        std::array<std::uint32_t, 256> bits{};
        for (unsigned byte = 0; byte < 256; ++byte)
            bits[byte] = byte >= 0x80 ? kBeyondAscii : letterBit(static_cast<unsigned char>(byte));
        return bits;
    }();
    std::uint32_t held = 0;
    for (const char c : field)
        held |= kBits[static_cast<unsigned char>(c)];
    if ((held & kBeyondAscii) != 0)
        return true;
    // Each letter stands once in a marker: at most one of them may be missing.
    const auto fewMissing = [held](std::uint32_t markerLetters) {
        const std::uint32_t missing = markerLetters & ~held;
        return (missing & (missing - 1)) == 0;
    };
    static constexpr std::uint32_t kDateLetters = lettersOf(page::kDateMarker);
    static constexpr std::uint32_t kParagraphLetters = lettersOf(page::kParagraphMarker);
    return fewMissing(kDateLetters) || fewMissing(kParagraphLetters);
}
