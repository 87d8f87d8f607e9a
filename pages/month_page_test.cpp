/*
 * Runs the program on a scratch folder and checks the month page it writes. One test checks the
 * layout from the templates and a one-day diary, another an empty header and footer. A third
 * checks page names taken from the line after the first "<date>", and a fourth checks names that
 * would reach outside the folder.
 */
#include "file_error.h"
#include "run_folder.h"
#include "status_messages.h"
#include "thrown_error.h"

namespace {

using MonthPage = RunFolder;

TEST_F(MonthPage, Layout)
{
    putTemplates();
    // The comma in this header template comes out as a line break in the page: "<html>" and
    // "<body>" become separate lines.
    put("header_tuki.txt", "<html>,<body>\r\n");
    putDiary({{"19991204土", "朝から雨。"}});
    run();
    // The last line, "<!-- footer_tuki -->", is the month footer that putTemplates wrote. It is
    // not overwritten in this test.
    EXPECT_EQ(crlfLines(get("199912_1.html")), sjEach({
                                                   "<html>",
                                                   "<body>",
                                                   "<h3>12月の日記</h3>",
                                                   "",
                                                   " ",
                                                   "<hr>",
                                                   "<h4><a name=\"1999-12-04\">1999年12月04日</a>（土）</h4>",
                                                   "<p><a href=\"199912_1.html#04-1\" name=\"04-1\">*</a>",
                                                   "朝から雨。",
                                                   "",
                                                   "<end>",
                                                   "<hr>",
                                                   "<B>LAST MODIFIED</B>:1999/12/31 21:05:03",
                                                   "<!-- footer_tuki -->",
                                               }));
}

TEST_F(MonthPage, EmptyTemplatesAndContentBeforeTheFirstDate)
{
    // Here the day has only its date line and no text, so the page between the two "<hr>" holds
    // just the day heading, an empty line and "<end>".
    putTemplates();
    put("header_tuki.txt", "");
    put("footer_tuki.txt", "");
    put("mirelta.txt", sjLines({"<date>", "19991204土"}));
    run();
    EXPECT_EQ(crlfLines(get("199912_1.html")), sjEach({"<h3>12月の日記</h3>", "", " ", "<hr>",
                                                       "<h4><a name=\"1999-12-04\">1999年12月04日</a>（土）</h4>", "",
                                                       "<end>", "<hr>", "<B>LAST MODIFIED</B>:1999/12/31 21:05:03"}));
}

TEST_F(MonthPage, NameFromTheSecondField)
{
    struct Row {
        std::string second;
        std::string page;
    } rows[] = {
        {"19991204土", "199912_1.html"},
        {"1999", "1999_1.html"},
        {"表表", "表表_1.html"},  // a trail byte 0x5C is no backslash
    };
    // Each row rewrites the templates and the diary in the same folder. Only the first "<date>"
    // block names the page, and the second gives the diary a normal day.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.second);
        putTemplates();
        put("mirelta.txt", sjLines({"<date>", row.second, "<date>", "19991204土"}));
        run();
        EXPECT_TRUE(std::filesystem::exists(folder_ / sj(row.page)));
    }
}

TEST_F(MonthPage, NamesThatLeaveTheFolderAreRefused)
{
    // Each name holds a path separator, a NUL or a leading slash. The last one mixes '>' and raw
    // bytes with an embedded NUL.
    for (const std::string& second : std::vector<std::string>{"../../x", "a/b", "a\\b", std::string("ab\0c", 4), "/etc",
                                                              std::string("b>\x95\x5C\x8C\0x", 7)}) {
        SCOPED_TRACE(second);
        putTemplates();
        put("mirelta.txt", "<date>\r\n" + second + "\r\n");
        const auto error = thrownError([&] { run(); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), FailureKind::UnsafePageName);
        // Refusal comes before anything is said or written: no messages, and the listing holds
        // only the six input files.
        EXPECT_TRUE(host.messages.empty());
        EXPECT_EQ(listing(),
                  "footer_index.txt\nfooter_tuki.txt\nheader_index.txt\nheader_tuki.txt\nmirelta.txt\ntuki.txt\n");
    }
    // The "../../x" name must not have produced a page next to the folder either.
    EXPECT_FALSE(std::filesystem::exists(folder_.parent_path() / "x_1.html"));
}

}  // namespace
