/*
 * Checks number_text against tables: parsing then formatting after an addition, successor,
 * increment giving exactly what successor gives for each text, and parseByte's limits.
 */
#include "number_text.h"

#include <gtest/gtest.h>

namespace {

TEST(NumberText, ArithmeticOnText)
{
    // Each text is parsed, `add` is added, and the sum is formatted. A null result means the text
    // must be rejected.
    struct Row {
        const char* text;
        double add;
        const char* result;  // nullptr: not a number
    } rows[] = {
        {"1", 1, "2"},
        {"9", 1, "10"},
        {"12", -4, "8"},
        {"04", -4, "0"},
        {"02", -4, "-2"},
        {"2000", -1, "1999"},
        {"+7", 0, "7"},
        {"1.5", 1, "2.5"},
        {"5.", 0, "5"},
        {".5", 0, "0.5"},
        {"", 0, nullptr},
        {" 1", 0, nullptr},
        {"1 ", 0, nullptr},
        {"1e3", 0, nullptr},
        {"-", 0, nullptr},
        {".", 0, nullptr},
        {"\x82\x50", 0, nullptr} /* full-width 1 */,
        {"abc", 0, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const auto value = parseNumber(row.text);
        if (row.result == nullptr) {
            EXPECT_FALSE(value.has_value());
        } else {
            ASSERT_TRUE(value.has_value());
            // "02" with -4 shows that negative results format with a '-', as "-2".
            EXPECT_EQ(formatNumber(*value + row.add), row.result);
        }
    }
    // A negative zero is written without its sign.
    EXPECT_EQ(formatNumber(-0.0), "0");
}

TEST(NumberText, Successor)
{
    // "999999999999999" is 15 digits and is counted as an integer. "007" has a leading zero and
    // takes the parse path, giving "8".
    struct Row {
        const char* text;
        const char* next;  // nullptr: not a number
    } rows[] = {{"1", "2"},      {"9", "10"},    {"999999999999999", "1000000000000000"},
                {"007", "8"},    {"+1", "2"},    {"-3", "-2"},
                {"-1", "0"},     {"1.5", "2.5"}, {"", nullptr},
                {"1a", nullptr}, {"1 ", nullptr}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const auto next = successor(row.text);
        if (row.next == nullptr)
            EXPECT_FALSE(next.has_value());
        else
            EXPECT_EQ(next, row.next);
    }
}

// The in-place counter gives what successor() gives, across carries and the texts it hands on.
TEST(NumberText, IncrementInPlace)
{
    // The texts cover carries ("19", "99", "109"), the 15-digit limit of the in-place path and one
    // digit past it, "0" and leading zeros that path skips, signs, fractions and non-numbers.
    const char* texts[] = {"1",
                           "8",
                           "9",
                           "19",
                           "99",
                           "109",
                           "999999999999999",
                           "9999999999999999",
                           "007",
                           "0",
                           "+1",
                           "-3",
                           "-1",
                           "1.5",
                           "",
                           "1a",
                           "1 ",
                           "\x82\x50",
                           "-",
                           "9a9"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        std::string counter = text;
        const auto next = successor(text);
        EXPECT_EQ(increment(counter), next.has_value());
        // When a text is no number, the counter must keep its original text.
        EXPECT_EQ(counter, next.value_or(text));
    }
}

TEST(NumberText, MonthAsByte)
{
    // Leading zeros are accepted.
    EXPECT_EQ(parseByte("01"), 1);
    EXPECT_EQ(parseByte("255"), 255);
    EXPECT_EQ(parseByte("256"), std::nullopt);
    EXPECT_EQ(parseByte(""), std::nullopt);
    EXPECT_EQ(parseByte("1a"), std::nullopt);
    EXPECT_EQ(parseByte("-1"), std::nullopt);
}

}  // namespace
