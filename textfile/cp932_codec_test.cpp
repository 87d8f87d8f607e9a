#include "cp932_codec.h"

#include <gtest/gtest.h>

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

TEST(Cp932Codec, InvalidBytesBecomeReplacementCharacters)
{
    EXPECT_EQ(cp932::toUtf8("a\xFF"
                            "b"),
              "a\xEF\xBF\xBD"
              "b");
}

}  // namespace
