#include "page_lines.h"

#include "test_folder.h"

namespace {

TEST(PageLines, JapanesePiecesAreCodePage932)
{
    EXPECT_EQ(cp932::toUtf8(page::kYear), "年");
    EXPECT_EQ(cp932::toUtf8(page::kMonth), "月");
    EXPECT_EQ(cp932::toUtf8(page::kDayClose), "日</a>（");
    EXPECT_EQ(cp932::toUtf8(page::kWeekdayClose), "）</h4>");
    EXPECT_EQ(cp932::toUtf8(page::kMonthHeadingClose), "月の日記</h3>");
}

TEST(PageLines, LineForms)
{
    std::string line;
    page::dayHeaderLine(line, "1999", "12", "04", sj("土"));
    EXPECT_EQ(line, sj("<h4><a name=\"1999-12-04\">1999年12月04日</a>（土）</h4>"));
    page::dayHeaderLine(line, "", "", "", "");
    EXPECT_EQ(line, sj("<h4><a name=\"--\">年月日</a>（）</h4>"));
    page::paragraphAnchorLine(line, "1999", "12", "04", "2");
    EXPECT_EQ(line, "<p><a href=\"199912_1.html#04-2\" name=\"04-2\">*</a>");
    EXPECT_EQ(page::monthHeadingItem("12"), sj("<h3>12月の日記</h3>\r\n"));
    EXPECT_EQ(page::monthPageName("1999", "12"), "199912_1.html");
    EXPECT_EQ(page::monthPageName("1999", ""), "1999_1.html");
}

}  // namespace
