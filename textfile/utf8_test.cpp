/*
 * Checks utf8::decode against a table of well-formed and broken byte strings, then sweeps every
 * lead byte from 0x80 with every second byte to cross-check decode() against utf8::firstInvalid
 * and utf8::sequenceLength. Both tests walk a string by calling decode() repeatedly, each time
 * stepping forward by the length it reported.
 */
#include "utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every character of `text` as decode() reads it, one after another.
std::vector<utf8::Decoded> decodeAll(std::string_view text)
{
    std::vector<utf8::Decoded> chars;
    // Steps by the length just decoded, so this relies on every length being at least 1; a zero
    // length would never advance.
    for (std::size_t pos = 0; pos < text.size(); pos += chars.back().length)
        chars.push_back(utf8::decode(text, pos));
    return chars;
}

// A broken sequence is expected to yield one replacement character per byte, so resynchronisation
// happens on the very next byte; the overlong three-byte row, for example, gives three of these.
constexpr utf8::Decoded kBad = {utf8::kReplacement, 1, false};

TEST(Utf8Decode, WellFormedAndBrokenSequences)
{
    struct Row {
        const char* name;
        std::string bytes;
        std::vector<utf8::Decoded> chars;
    };
    // Each row lists the characters expected in order; the boundary rows sit just inside the valid
    // ranges, and the broken rows just outside them.
    const Row rows[] = {
        {"ASCII with NUL and DEL", std::string("a\0\x7F", 3), {{'a', 1, true}, {0, 1, true}, {0x7F, 1, true}}},
        {"smallest two-byte", "\xC2\x80", {{0x80, 2, true}}},
        {"largest two-byte", "\xDF\xBF", {{0x7FF, 2, true}}},
        {"smallest three-byte", "\xE0\xA0\x80", {{0x800, 3, true}}},
        {"kanji", "\xE5\xAD\x97", {{0x5B57, 3, true}}},
        {"last before the surrogates", "\xED\x9F\xBF", {{0xD7FF, 3, true}}},
        {"first after the surrogates", "\xEE\x80\x80", {{0xE000, 3, true}}},
        {"U+FFFF", "\xEF\xBF\xBF", {{0xFFFF, 3, true}}},
        {"smallest four-byte", "\xF0\x90\x80\x80", {{0x10000, 4, true}}},
        {"emoji", "\xF0\x9F\x98\x80", {{0x1F600, 4, true}}},
        {"largest code point", "\xF4\x8F\xBF\xBF", {{0x10FFFF, 4, true}}},
        {"stray continuation bytes", "\x80\xBF", {kBad, kBad}},
        {"overlong two-byte (C0, C1)", "\xC0\xAF\xC1\xBF", {kBad, kBad, kBad, kBad}},
        {"overlong three-byte", "\xE0\x9F\xBF", {kBad, kBad, kBad}},
        {"overlong four-byte", "\xF0\x8F\xBF\xBF", {kBad, kBad, kBad, kBad}},
        {"high surrogate", "\xED\xA0\x80", {kBad, kBad, kBad}},
        {"low surrogate", "\xED\xBF\xBF", {kBad, kBad, kBad}},
        {"above U+10FFFF", "\xF4\x90\x80\x80", {kBad, kBad, kBad, kBad}},
        {"leads F5-FF", "\xF5\xFE\xFF", {kBad, kBad, kBad}},
        {"cut at the end", "a\xE5\xAD", {{'a', 1, true}, kBad, kBad}},
        {"four-byte cut at the end", "\xF0\x9F\x98", {kBad, kBad, kBad}},
        {"lead followed by ASCII",
         "\xE5"
         "a\xC3",
         {kBad, {'a', 1, true}, kBad}},
        {"third byte not a continuation",
         "\xE5\xAD"
         "b",
         {kBad, kBad, {'b', 1, true}}},
        {"fourth byte not a continuation",
         "\xF0\x9F\x98"
         "c",
         {kBad, kBad, kBad, {'c', 1, true}}},
        {"good after bad", "\xFF\xC3\xA9", {kBad, {0xE9, 2, true}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<utf8::Decoded> chars = decodeAll(row.bytes);
        // Stops this row on a count mismatch, so the index loop below never reads past the shorter
        // vector.
        ASSERT_EQ(chars.size(), row.chars.size());
        for (std::size_t i = 0; i < chars.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(chars[i].code, row.chars[i].code);
            EXPECT_EQ(chars[i].length, row.chars[i].length);
            EXPECT_EQ(chars[i].valid, row.chars[i].valid);
        }
    }
}

// decode() and the scans that only judge bytes must agree on what is well-formed.
TEST(Utf8Decode, AgreesWithTheScanOnEveryLeadAndSecondByte)
{
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        for (int second = 0; second <= 0xFF; ++second) {
            // The two trailing continuation bytes let three- and four-byte leads complete, so only
            // the lead and second byte decide validity.
            const std::string text = {static_cast<char>(lead), static_cast<char>(second), '\x80', '\x80'};
            const utf8::Decoded first = utf8::decode(text, 0);
            SCOPED_TRACE(std::to_string(lead) + " " + std::to_string(second));
            // The test expects firstInvalid on the decoded prefix to be nonzero exactly when
            // decode() marks it valid.
            ASSERT_EQ(first.valid, utf8::firstInvalid(text.substr(0, first.length)) != 0);
            // An invalid lead must consume one byte only; a valid one must match the length
            // sequenceLength reports.
            ASSERT_EQ(first.length, first.valid ? utf8::sequenceLength(text, 0) : 1);
        }
    }
}

}  // namespace
