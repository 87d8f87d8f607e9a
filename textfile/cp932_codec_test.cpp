#include "cp932_codec.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Cp932Codec, DecodesAndEncodesJapanese)
{
    EXPECT_EQ(cp932::toUtf8("\x94\x4E\x8C\x8E\x95\x5C"), "年月表");
    EXPECT_EQ(cp932::fromUtf8("年月表 abc"), "\x94\x4E\x8C\x8E\x95\x5C abc");
}

TEST(Cp932Codec, CharacterOutsideCodePageBecomesReference)
{
    EXPECT_EQ(cp932::fromUtf8("a😀b"), "a&#x1F600;b");
    EXPECT_EQ(cp932::fromUtf8("é"), "&#xE9;");
}

// Text that is not UTF-8 (typed or pasted bytes) never turns into a reference to a code point
// that is no character: each byte of a broken sequence is U+FFFD, and reading goes on after it.
TEST(Cp932Codec, BrokenUtf8BecomesReplacementReferences)
{
    const struct {
        const char* name;
        std::string utf8;
        std::string expected;
    } cases[] = {
        {"an encoded surrogate",
         "a\xED\xA0\x80"
         "b",
         "a&#xFFFD;&#xFFFD;&#xFFFD;b"},
        {"an overlong slash", "\xC0\xAF", "&#xFFFD;&#xFFFD;"},
        {"a sequence cut short before a character", "\xE5\xB9年", "&#xFFFD;&#xFFFD;\x94\x4E"},
        {"a stray continuation byte",
         "\x80"
         "a",
         "&#xFFFD;a"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", "&#xFFFD;&#xFFFD;&#xFFFD;&#xFFFD;"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cp932::fromUtf8(c.utf8), c.expected) << c.name;
}

TEST(Cp932Codec, InvalidBytesBecomeReplacementCharacters)
{
    EXPECT_EQ(cp932::toUtf8("a\xFF"
                            "b"),
              "a\xEF\xBF\xBD"
              "b");
}

}  // namespace
