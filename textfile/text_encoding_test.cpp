#include "text_encoding.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "utf8.h"

namespace {

// The byte checks as they read in words, one character at a time: what the block-wise scans
// must agree with.
std::size_t cp932Reference(std::string_view text)
{
    for (std::size_t pos = 0; pos < text.size();) {
        const auto b = static_cast<unsigned char>(text[pos]);
        if (b < 0x80 || (b >= 0xA1 && b <= 0xDF)) {
            ++pos;
            continue;
        }
        const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        if (!lead || pos + 1 == text.size())
            return pos;
        const auto trail = static_cast<unsigned char>(text[pos + 1]);
        if (trail < 0x40 || trail == 0x7F || trail > 0xFC)
            return pos;
        pos += 2;
    }
    return text.size();
}

std::size_t utf8Reference(std::string_view text)
{
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = utf8::sequenceLength(text, pos);
        if (length == 1 && static_cast<unsigned char>(text[pos]) >= 0x80)
            return pos;
        pos += length;
    }
    return text.size();
}

// `n` ASCII bytes, to put what follows at a block boundary.
std::string pad(std::size_t n)
{
    return std::string(n, 'a');
}

constexpr ByteScan kUtf8Scans[] = {ByteScan::Baseline, ByteScan::Avx2};

const char* scanName(ByteScan scan)
{
    return scan == ByteScan::Avx2 ? "AVX2" : "baseline";
}

struct Row {
    std::string text;
    std::size_t at;
};

void expectFirstInvalid(const TextEncoding& encoding, const std::vector<Row>& rows)
{
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "size " << row.text.size() << ", expected at " << row.at);
        EXPECT_EQ(encoding.firstInvalid(row.text), row.at);
    }
}

TEST(FirstInvalid, Cp932LeadsAndTrailsAtBlockBoundaries)
{
    expectFirstInvalid(cp932Encoding(),
                       {
                           {"", 0},
                           {pad(200), 200},
                           {pad(63) + "\x82\xA0", 65},                       // a character across a block boundary
                           {pad(63) + "\x82\x0D", 63},                       // its trail bad, the lead named
                           {pad(64) + "\x82", 64},                           // a lead at the very end
                           {pad(63) + "\x82", 63},                           // at the end of a whole block
                           {pad(127) + "\x82", 127},                         // of two blocks
                           {"\x81\x81\x81\x81", 4},                          // trails that look like leads
                           {"\x81\x81\x81", 2},                              // an odd run: the last is a lead
                           {"\x81\x81\x81\x40", 4},                          // the byte after an odd run is a trail
                           {"\x81\x81\x81\x81\xA0", 4},                      // after an even run, a character
                           {std::string(64, '\x81') + "\x40", 65},           // 32 characters, then @
                           {std::string(65, '\x81') + "\x40", 66},           // the block's last lead carries over
                           {pad(1) + std::string(63, '\xE0') + "\x7F", 63},  // a run across the boundary
                           {pad(62) + "\xA0" + pad(10), 62},                 // bad one-byte characters
                           {pad(70) + "\x80", 70},
                           {pad(5) + "\xFD" + pad(100), 5},
                           {"\xFF", 0},
                           {"\x81\x80\x81\xA0\x81\xFC", 6},  // 0x80, 0xA0 and 0xFC as trails
                           {"\x81\x7F", 0},
                           {"\x81\xFD", 0},
                           {"\xB1\x40\x95\x5C\x81\x40", 6},  // katakana, then 表 with its 0x5C trail
                           {pad(40) + "\x82\xA0" + pad(30) + "\x82\x39" + pad(20), 72},
                       });
}

TEST(FirstInvalid, Utf8SequencesAtBlockBoundariesOverlongsAndSurrogates)
{
    expectFirstInvalid(utf8Encoding(), {
                                           {"", 0},
                                           {pad(200), 200},
                                           {pad(62) + "\xE3\x81\x82", 65},  // split across a block boundary
                                           {pad(63) + "\xF0\x9F\x98\x80", 67},
                                           {pad(61) + "\xF0\x9F\x98\x80" + pad(70), 135},
                                           {pad(63) + "\xE3\x81\x41", 63},  // a continuation missing in the next block
                                           {pad(64) + "\xE3\x41", 64},
                                           {pad(62) + "\xE3\x81", 62},  // cut at the end of a whole block
                                           {"ab\xE3\x81", 2},           // cut at the end
                                           {"a\x80", 1},                // stray continuation bytes
                                           {pad(64) + "\xBF", 64},
                                           {"\xE3\x81\x82\x82", 3},
                                           {"\xC0\xAF", 0},  // overlong forms
                                           {"\xC1\xBF", 0},
                                           {"\xE0\x80\xAF", 0},
                                           {pad(63) + "\xE0\x9F\xBF", 63},  // its second byte in the next block
                                           {"\xE0\xA0\x80", 3},
                                           {"\xF0\x80\x80\x80", 0},
                                           {pad(63) + "\xF0\x8F\xBF\xBF", 63},
                                           {"\xED\xA0\x80", 0},  // surrogates
                                           {pad(63) + "\xED\xBF\xBF", 63},
                                           {"\xED\x9F\xBF", 3},
                                           {"\xF4\x8F\xBF\xBF", 4},  // U+10FFFF, and past it
                                           {"\xF4\x90\x80\x80", 0},
                                           {pad(63) + "\xF4\x90\x80\x80", 63},
                                           {"\xF5\x80\x80\x80", 0},
                                           {pad(10) + "\xFF" + pad(60), 10},
                                           {"\xE3\xE3\x81\x82", 0},  // a lead where a continuation belongs
                                       });
}

// Random text of valid characters and, now and then, a byte that may break one, at every
// alignment: the scans agree with the character-by-character reading.
TEST(FirstInvalid, AgreesWithTheCharacterByCharacterReading)
{
    const std::string cp932Pieces[] = {"a",        "\r\n", "\x82\xA0", "\x81\x81", "\xE0\x40",
                                       "\xFC\xFC", "\xB1", "\x81\x80", "\x95\x5C", "\x9F\x7E"};
    const std::string utf8Pieces[] = {"a",
                                      "\r\n",
                                      "\xC3\xA9",
                                      "\xE3\x81\x82",
                                      "\xEF\xBF\xBD",
                                      "\xF0\x9F\x98\x80",
                                      "\xED\x9F\xBF",
                                      "\xF4\x8F\xBF\xBF",
                                      "\xE0\xA0\x80"};
    const unsigned char breakers[] = {0x80, 0x81, 0x9F, 0xA0, 0xBF, 0xC0, 0xE0, 0xED,
                                      0xF0, 0xF4, 0xF5, 0xFD, 0xFF, 0x7F, 0x00, 0x40};
    std::mt19937 random(7);
    for (int round = 0; round < 4000; ++round) {
        const bool cp932 = round % 2 == 0;
        std::string text = pad(random() % 4);
        const std::size_t pieces = random() % 120;
        for (std::size_t i = 0; i < pieces; ++i) {
            if (random() % 150 == 0)
                text += static_cast<char>(breakers[random() % std::size(breakers)]);
            else
                text += cp932 ? cp932Pieces[random() % std::size(cp932Pieces)]
                              : utf8Pieces[random() % std::size(utf8Pieces)];
        }
        SCOPED_TRACE(testing::Message() << (cp932 ? "cp932" : "utf-8") << " round " << round);
        if (cp932) {
            ASSERT_EQ(cp932Encoding().firstInvalid(text), cp932Reference(text));
        } else {
            const std::size_t expected = utf8Reference(text);
            ASSERT_EQ(utf8Encoding().firstInvalid(text), expected);
            for (const ByteScan scan : kUtf8Scans) {
                // The machines the tests run on have AVX2: a scan that is not run is a failure here.
                ASSERT_TRUE(byteScanAvailable(scan));
                ASSERT_EQ(utf8::firstInvalid(text, scan), expected) << scanName(scan);
            }
            // Fed in two pieces cut anywhere, even inside a character.
            const std::size_t cut = text.empty() ? 0 : random() % text.size();
            utf8::Checker check;
            const bool fed = check.feed(std::string_view(text).substr(0, cut)) && check.feed(text.substr(cut));
            ASSERT_EQ(fed && check.complete(), expected == text.size()) << "cut at " << cut;
        }
    }
}

// Each lead byte with a narrower second byte (E0, ED, F0, F4), at the ends of the lead ranges and
// just outside them, followed by every second byte, at every place across the first block
// boundary, cut at the end or followed by continuations and more text: each scan agrees with the
// character-by-character reading, so the masks and the carries between blocks hold every case.
TEST(FirstInvalid, Utf8EveryLeadWithEverySecondByteAtEveryOffset)
{
    const unsigned char leads[] = {0xE0, 0xED, 0xF0, 0xF4, 0xC2, 0xDF, 0xEF, 0xF5, 0xC0, 0x80, 0xBF};
    const std::string tails[] = {"", "\x80\x80", "\x80\x80" + pad(70), pad(70), "\xBF" + pad(3)};
    for (const ByteScan scan : kUtf8Scans) {
        SCOPED_TRACE(scanName(scan));
        ASSERT_TRUE(byteScanAvailable(scan));
        for (const unsigned char lead : leads)
            for (int second = 0; second < 256; ++second)
                for (std::size_t at = 0; at <= 70; ++at)
                    for (const std::string& tail : tails) {
                        const std::string text = pad(at) + static_cast<char>(lead) + static_cast<char>(second) + tail;
                        ASSERT_EQ(utf8::firstInvalid(text, scan), utf8Reference(text))
                            << std::hex << "lead " << int{lead} << ", second " << second << std::dec << ", at " << at
                            << ", tail of " << tail.size();
                    }
    }
}

}  // namespace

// utf8Of gives toUtf8's text, and the bytes themselves (no copy) only where they are UTF-8 already.
TEST(TextEncodingUtf8Of, GivesToUtf8sTextAndTheBytesOnlyWhenTheyAreUtf8)
{
    struct Case {
        const TextEncoding& encoding;
        std::string bytes;
        bool same;  // the view is of the bytes themselves
    };
    const Case cases[] = {
        {utf8Encoding(), "", true},
        {utf8Encoding(), "plain ASCII", true},
        {utf8Encoding(), "雪の朝、𠮷野家へ", true},
        {utf8Encoding(), "cut \xE9\x9B", false},
        {utf8Encoding(), "\xC0\xAF overlong", false},
        {utf8Encoding(), "\xED\xA0\x80 surrogate", false},
        {cp932Encoding(), "\x90\xE1", false},
        {cp932Encoding(), "ascii", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        std::string room = "left over";
        const std::string_view text = c.encoding.utf8Of(c.bytes, room);
        EXPECT_EQ(text, c.encoding.toUtf8(c.bytes));
        EXPECT_EQ(text.data() == c.bytes.data(), c.same);
    }
}
