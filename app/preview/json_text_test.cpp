#include "json_text.h"

#include <gtest/gtest.h>

namespace {

TEST(JsonString, EscapesAndDecodesCharacters)
{
    struct Row {
        const char* in;
        const char* json;
    };
    const Row rows[] = {
        {"", R"("")"},
        {"a\"b\\c\nd", R"("a\"b\\c\nd")"},
        {"<&>\t\x7F", R"("\u003c\u0026\u003e\u0009\u007f")"},
        {"\xC3\xA9\xE6\x97\xA5", R"("\u00e9\u65e5")"},
        {"\xF0\x9F\x98\x80", R"("\ud83d\ude00")"},  // above U+FFFF: a surrogate pair
        {"\xF4\x8F\xBF\xBF", R"("\udbff\udfff")"},  // the last code point
        {"\xFF"
         "a",
         R"("\ufffda")"},                                       // a stray byte
        {"\xC0\xAF", R"("\ufffd\ufffd")"},                      // overlong: each byte on its own
        {"\xE0\x80\xAF", R"("\ufffd\ufffd\ufffd")"},            // overlong three-byte
        {"\xED\xA0\x80", R"("\ufffd\ufffd\ufffd")"},            // a surrogate
        {"\xF4\x90\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")"},  // above U+10FFFF
        {"\xE6\x97", R"("\ufffd\ufffd")"},                      // cut at the end
        {"\xE6"
         "a\xE6\x97\xA5",
         R"("\ufffda\u65e5")"},  // a lead without its continuation
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.in);
        EXPECT_EQ(jsonString(row.in), row.json);
    }
}

}  // namespace
