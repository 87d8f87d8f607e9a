#include "cp932.h"
#include "text_encoding.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// 19991204土 in code page 932: 土 is 0x93 0x79.
constexpr std::string_view kDateField = "19991204\x93\x79";
// 表 (0x95 0x5C), ソ (0x83 0x5C), 能 (0x94 0x5C): the second byte is a backslash.
constexpr std::string_view kBackslashTrail = "\x95\x5C\x83\x5C\x94\x5C";

TEST(Cp932, CountsCharactersNotBytes)
{
    struct Row {
        std::string_view text;
        std::size_t chars;
    } rows[] = {
        {"", 0},
        {"abc", 3},
        {kDateField, 9},
        {kBackslashTrail, 3},
        {"\xB1\xB2", 2},  // half-width katakana are one byte each
        {"a\x81", 2},     // a lead byte at the very end is a character of its own
        {"\x81\x69\x81\x6A", 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.text));
        EXPECT_EQ(cp932::charCount(row.text), row.chars);
    }
}

// Counting by blocks agrees with walking from character to character, for texts of every length
// around the blocks' edges, made of the bytes that matter: leads, trails in and out of the lead
// range, half-width katakana and ASCII, in long runs of lead-range bytes too.
TEST(Cp932, CountAgreesWithAWalkOverEveryByteMix)
{
    const auto walked = [](std::string_view text) {
        std::size_t count = 0;
        for (std::size_t pos = 0; pos < text.size(); ++count)
            pos += cp932::isLeadByte(static_cast<unsigned char>(text[pos])) ? 2 : 1;
        return count;
    };
    const std::string alphabets[] = {
        "\x81\x9F\xE0\xFC\x80\xA0\xFD\x40\x7E\xB1"
        "a",                             // edges of the ranges
        "\x81\x82\x83\x9F\xE0\xEA\xFC",  // lead-range bytes only
        "\x82\xA0\x83\x5C a",            // Japanese with ASCII
    };
    std::mt19937 random(7);
    for (const std::string& alphabet : alphabets)
        for (std::size_t size : {0, 1, 63, 64, 65, 127, 128, 129, 200, 1000}) {
            for (int round = 0; round < 50; ++round) {
                std::string text(size, ' ');
                for (char& c : text)
                    c = alphabet[random() % alphabet.size()];
                ASSERT_EQ(cp932::charCount(text), walked(text)) << "size " << size;
            }
        }
}

TEST(Cp932, FirstAndLastCharacters)
{
    EXPECT_EQ(cp932::firstChars(kDateField, 4), "1999");
    EXPECT_EQ(cp932::lastChars(kDateField, 1), "\x93\x79");
    EXPECT_EQ(cp932::lastChars(cp932::firstChars(kDateField, 8), 2), "04");
    EXPECT_EQ(cp932::firstChars(kBackslashTrail, 2), "\x95\x5C\x83\x5C");
    EXPECT_EQ(cp932::lastChars(kBackslashTrail, 1), "\x94\x5C");
    EXPECT_EQ(cp932::firstChars("ab", 4), "ab");
    EXPECT_EQ(cp932::lastChars("ab", 4), "ab");
    EXPECT_EQ(cp932::lastChars("ab", 0), "");
}

TEST(Cp932, TrailBytesAreNotCharacters)
{
    EXPECT_FALSE(cp932::containsChar(kBackslashTrail, '\\'));
    EXPECT_TRUE(cp932::containsChar("a\\b", '\\'));
    EXPECT_TRUE(cp932::containsChar(std::string_view("a\0b", 3), '\0'));
}

}  // namespace

TEST(Cp932Encoding, FindsTheFirstInvalidByte)
{
    struct Row {
        std::string text;
        std::size_t at;
    } rows[] = {
        {"", 0},
        {"plain ascii text, longer than eight", 35},
        {"\x95\x5C\xB1\x87\x40\xF0\x40\xF9\xFC", 9},  // 表, half-width katakana, NEC, user-defined
        {"abcdefgh\x80", 8},
        {"\xA0", 0},
        {"a\xFD", 1},
        {"\x82\xA0\x82", 2},  // a lead byte at the end
        {"\x82\x39", 0},      // a lead byte without a trail byte
        {"\x82\x7F", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.at);
        EXPECT_EQ(cp932Encoding().firstInvalid(row.text), row.at);
    }
}

namespace {

// Byte by byte, as the rules say it.
std::size_t firstInvalidByteByByte(std::string_view text)
{
    for (std::size_t pos = 0; pos < text.size();) {
        const auto b = static_cast<unsigned char>(text[pos]);
        if (b < 0x80 || (b >= 0xA1 && b <= 0xDF)) {
            ++pos;
            continue;
        }
        const auto trail = pos + 1 < text.size() ? static_cast<unsigned char>(text[pos + 1]) : 0;
        if (!cp932::isLeadByte(b) || trail < 0x40 || trail == 0x7F || trail > 0xFC)
            return pos;
        pos += 2;
    }
    return text.size();
}

}  // namespace

// Every scan agrees with a walk byte by byte wherever the fault lies: every byte value, in texts
// mostly of characters, runs of leads across block boundaries, at any length.
TEST(Cp932Encoding, FirstInvalidAgreesWithTheRulesByteByByte)
{
    const ByteScan scans[] = {ByteScan::Baseline, ByteScan::Avx2};
    for (const ByteScan scan : scans) {
        SCOPED_TRACE(scan == ByteScan::Avx2 ? "AVX2" : "baseline");
        // The machines the tests run on have AVX2: a scan that is not run is a failure here.
        ASSERT_TRUE(byteScanAvailable(scan));
        std::mt19937 random(5);
        for (int round = 0; round < 20000; ++round) {
            std::string text;
            const std::size_t size = random() % 200;
            while (text.size() < size) {
                switch (random() % 4) {
                    case 0:
                        text += static_cast<char>(random() % 256);
                        break;
                    case 1:
                        text += "\x82\xA0";
                        break;
                    case 2:
                        text.append(random() % 70, static_cast<char>(0x81 + random() % 2 * 0x60));
                        break;
                    default:
                        text += static_cast<char>('a' + random() % 26);
                }
            }
            SCOPED_TRACE(round);
            ASSERT_EQ(cp932::firstInvalid(text, scan), firstInvalidByteByByte(text));
        }
        // Each byte value as a character and as a trail, at every place in a block.
        for (int byte = 0; byte < 256; ++byte)
            for (std::size_t at = 0; at < 70; ++at) {
                std::string alone(at, 'a');
                alone += static_cast<char>(byte);
                std::string trailed(at, 'a');
                trailed += "\x88";
                trailed += static_cast<char>(byte);
                for (const std::string& text : {alone, trailed, alone + "bc", trailed + "bc"}) {
                    SCOPED_TRACE(testing::Message() << "byte " << byte << " at " << at << ", size " << text.size());
                    ASSERT_EQ(cp932::firstInvalid(text, scan), firstInvalidByteByByte(text));
                }
            }
    }
}
