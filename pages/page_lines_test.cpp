/*
 * Checks the page_lines helpers in both cp932 and UTF-8. It covers the Japanese pieces, the
 * position of the day inside a day header, the refusal of page names that lead out of the folder,
 * and the exact bytes of the classic lines.
 */
#include "page_lines.h"

#include "test_folder.h"

namespace {

TEST(PageLines, JapanesePiecesInEachEncoding)
{
    // Each piece is converted back to UTF-8, so one set of expectations serves both encodings,
    // even though their bytes differ.
    for (const TextEncoding* encoding : {&cp932Encoding(), &utf8Encoding()}) {
        SCOPED_TRACE(std::string(encoding->name()));
        const TextEncoding::Pieces& pieces = encoding->pieces();
        EXPECT_EQ(encoding->toUtf8(pieces.year), "年");
        EXPECT_EQ(encoding->toUtf8(pieces.month), "月");
        EXPECT_EQ(encoding->toUtf8(pieces.dayClose), "日</a>（");
        EXPECT_EQ(encoding->toUtf8(pieces.weekdayClose), "）</h4>");
        EXPECT_EQ(encoding->toUtf8(pieces.monthHeadingClose), "月の日記</h3>");
    }
}

// The latest-days extraction reads a day header's day from its characters 22-23 and checks that
// the first 23 characters are there: the header line must put the day exactly there.
TEST(PageLines, DayHeaderHoldsTheDayAtCharacters22And23)
{
    for (const TextEncoding* encoding : {&cp932Encoding(), &utf8Encoding()}) {
        SCOPED_TRACE(std::string(encoding->name()));
        std::string line;
        // The weekday is passed in the encoding's own bytes, so the cp932 line has more bytes than
        // characters, and firstChars counts characters rather than bytes.
        page::dayHeaderLine(line, encoding->pieces(), "2026", "12", "03", encoding->fromUtf8("木"));
        const std::string_view key = encoding->firstChars(line, page::kDayHeaderKeyChars);
        // Checking the count shows that the line really holds 23 characters, not fewer.
        EXPECT_EQ(encoding->charCount(key), page::kDayHeaderKeyChars);
        EXPECT_EQ(encoding->lastChars(key, 2), "03");
    }
}

TEST(PageLines, PageNamesThatLeaveTheFolderAreRefused)
{
    struct Row {
        std::string name;
        bool refused;
    } rows[] = {
        {"199912_1.html", false},       {sj("表") + "_1.html", false},  // 0x5C as a trail byte is no backslash
        {"a/b_1.html", true},           {"..\\x_1.html", true},
        {"\x81/_1.html", true},  // 0x2F after a lead byte still splits the path
        {std::string("a\0b", 3), true}, {std::string("\x81\0", 2), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Only whether a name is refused is checked, not the wording of the message.
        EXPECT_EQ(page::pageNameProblem(row.name, cp932Encoding()).has_value(), row.refused);
    }
}

TEST(PageLines, LineForms)
{
    std::string line;
    page::dayHeaderLine(line, cp932Encoding().pieces(), "1999", "12", "04", sj("土"));
    EXPECT_EQ(line, sj("<h4><a name=\"1999-12-04\">1999年12月04日</a>（土）</h4>"));
    // Empty fields still give a whole line, with the name "--" and the pieces side by side.
    page::dayHeaderLine(line, cp932Encoding().pieces(), "", "", "", "");
    EXPECT_EQ(line, sj("<h4><a name=\"--\">年月日</a>（）</h4>"));
    page::paragraphAnchorLine(line, "1999", "12", "04", "2");
    EXPECT_EQ(line, "<p><a href=\"199912_1.html#04-2\" name=\"04-2\">*</a>");
    EXPECT_EQ(page::monthHeadingItem(cp932Encoding().pieces(), "12"), sj("<h3>12月の日記</h3>\r\n"));
    EXPECT_EQ(page::monthPageName("1999", "12"), "199912_1.html");
    // An empty month is not refused: the name simply has no month digits.
    EXPECT_EQ(page::monthPageName("1999", ""), "1999_1.html");
}

}  // namespace
