/*
 * Tests how a generation run fills the `<!-- mirelta:... -->` marks in the templates. Marks are
 * filled only when the settings turn them on; otherwise they are copied as written. The fixture
 * sets out month pages from earlier runs and templates holding every mark, runs a whole
 * generation, then compares the first lines of the written pages as UTF-8. An unknown or unclosed
 * mark must make both a run and the diary check throw FileError naming the template and line, and
 * must leave the folder unchanged. Further cases cover the title's escaping, a UTF-8 folder, and
 * which file names count as month pages.
 */
#include "template_marks.h"

#include "diary_check.h"
#include "file_error.h"
#include "run_folder.h"

namespace {

// Settings that turn marks on; some cases append more settings to it.
const std::string kMarksOn = "marks = true\n";

class TemplateMarksRun : public RunFolder {
protected:
    // Month pages left by earlier runs, and names that are no month page.
    void putEarlierPages()
    {
        // Only 202610 and 202611 are month pages. Month 13, five or seven digits, ".htm" and year
        // 0000 are not, so none of them appears in the expected month lists.
        for (const char* name : {"202610_1.html", "202611_1.html", "202613_1.html", "20261_1.html", "2026100_1.html",
                                 "202609_1.htm", "0000_1.html"})
            put(name, "<end>\r\n");
        // A folder with a month page's name is never listed, so 202609 has no prev link in the
        // oldest-month case.
        std::filesystem::create_directory(folder_ / "202608_1.html");
    }
    void putMarkedTemplates()
    {
        // The five one-line templates first; the two headers are then overwritten with every mark,
        // one line each plus a `<ul>` around the list.
        putTemplates();
        const std::string marks =
            "<!-- mirelta:month -->\r\n<!-- mirelta:prev -->|<!-- mirelta:next -->\r\n"
            "<ul>\r\n<!-- mirelta:months -->\r\n</ul>\r\n<!-- mirelta:feed -->\r\n";
        put("header_tuki.txt", marks);
        put("header_index.txt", marks);
    }
    // The first `count` lines of `page`, as UTF-8.
    std::vector<std::string> head(const std::string& page, std::size_t count)
    {
        // Pages are read in code page 932 and turned into UTF-8 before splitting at CR LF.
        std::vector<std::string> lines = crlfLines(cp932::toUtf8(get(page)));
        // Only shortens, so a page with fewer lines than asked yields a shorter vector and the
        // comparison fails.
        lines.resize(std::min(lines.size(), count));
        return lines;
    }
};

// The month list is newest first, as "2026年12月" with no leading zero on the month (see "2026年9月"
// below).
const std::vector<std::string> kAllMonths = {"<li><a href=\"202612_1.html\">2026年12月</a></li>",
                                             "<li><a href=\"202611_1.html\">2026年11月</a></li>",
                                             "<li><a href=\"202610_1.html\">2026年10月</a></li>"};

TEST_F(TemplateMarksRun, EachMarkTakesItsText)
{
    // `lines` is the expected head of `page`; only that many lines are compared. An empty last
    // line is the feed mark with no site set.
    struct Case {
        const char* name;
        std::vector<DiaryDay> diary;
        std::string settings;
        std::string page;
        std::vector<std::string> lines;
    } cases[] = {
        {"the newest month: no next",
         {{"20261208火", "snow"}},
         kMarksOn,
         "202612_1.html",
         {"2026年12月", "<a href=\"202611_1.html\" rel=\"prev\">2026年11月</a>|", "<ul>", kAllMonths[0], kAllMonths[1],
          kAllMonths[2], "</ul>", ""}},
        {"the index takes the newest day's month, the feed when a site is set",
         {{"20261208火", "snow"}},
         kMarksOn + "[site]\nurl = \"https://example.org/d/\"\n[feed]\nfile = \"new & old.xml\"\n",
         "index.html",
         {"2026年12月", "<a href=\"202611_1.html\" rel=\"prev\">2026年11月</a>|", "<ul>", kAllMonths[0], kAllMonths[1],
          kAllMonths[2], "</ul>",
          "<link rel=\"alternate\" type=\"application/atom+xml\" href=\"new%20&amp;%20old.xml\">"}},
        {"the oldest month: no prev",
         {{"20260905土", "rain"}},
         kMarksOn,
         "202609_1.html",
         {"2026年9月", "|<a href=\"202610_1.html\" rel=\"next\">2026年10月</a>", "<ul>",
          "<li><a href=\"202611_1.html\">2026年11月</a></li>", "<li><a href=\"202610_1.html\">2026年10月</a></li>",
          "<li><a href=\"202609_1.html\">2026年9月</a></li>", "</ul>", ""}},
        {"between two months",
         {{"20261103火", "wind"}},
         kMarksOn,
         "202611_1.html",
         {"2026年11月",
          "<a href=\"202610_1.html\" rel=\"prev\">2026年10月</a>|"
          "<a href=\"202612_1.html\" rel=\"next\">2026年12月</a>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty folder, since a run's pages would otherwise change the
        // next case's month list.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        putEarlierPages();
        // Only this case needs a December page from an earlier run, so that November gets a next
        // link.
        if (std::string(c.name) == "between two months")
            put("202612_1.html", "<end>\r\n");
        putMarkedTemplates();
        put("mirelta.toml", c.settings);
        putDiary(c.diary);
        run();
        EXPECT_EQ(head(c.page, c.lines.size()), c.lines);
    }
}

TEST_F(TemplateMarksRun, MarksOffLeaveTheTemplateAsWritten)
{
    putEarlierPages();
    putMarkedTemplates();
    // With marks off, an unknown mark is no error. The comma in this template line comes out as a
    // line break in the page, as the two expected lines show.
    put("header_index.txt", "<!-- mirelta:months -->,<!-- mirelta:nonsense -->\r\n");
    putDiary({{"20261208火", "snow"}});
    run();
    EXPECT_EQ(head("index.html", 2),
              (std::vector<std::string>{"<!-- mirelta:months -->", "<!-- mirelta:nonsense -->"}));
    EXPECT_EQ(head("202612_1.html", 1), (std::vector<std::string>{"<!-- mirelta:month -->"}));
}

TEST_F(TemplateMarksRun, UnknownMarkFailsTheRunAndTheCheckNamingTemplateAndLine)
{
    struct Case {
        const char* name;
        std::string templateName;
        std::string text;
        long line;
        std::string detail;
    } cases[] = {
        {"a misspelt name", "header_index.txt", "<html>\r\n<ul><!-- mirelta:monts --></ul>\r\n", 2,
         "知らない印「<!-- mirelta:monts -->」です。使える印は feed, month, months, next, onthisday, prev, search, "
         "tag, tags, title です"},
        {"a mark without its end", "footer_tuki.txt", "a,b,\r\n\r\n<!-- mirelta:months\r\n", 3, "閉じられていません"},
        {"in the month list", "tuki.txt", "<!-- mirelta:Month -->", 1, "mirelta:Month"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is not cleared between cases: the faulty template overwrites a good one, and
        // `before` is taken after the files are put.
        putMarkedTemplates();
        put(c.templateName, c.text);
        put("mirelta.toml", kMarksOn);
        putDiary({{"20261208火", "snow"}});
        // Snapshot of the folder, so that neither a run nor a check may write a page or leave one
        // half written.
        const std::string before = listing();
        for (const bool check : {false, true}) {
            SCOPED_TRACE(check ? "check" : "run");
            try {
                if (check) {
                    CollectingReporter problems;
                    checkDiary(folder_, problems);
                } else {
                    run();
                }
                // Reached only when neither call threw.
                ADD_FAILURE() << "no FileError";
            } catch (const FileError& error) {
                EXPECT_EQ(error.file(), c.templateName);
                EXPECT_EQ(error.line(), c.line);
                // The detail is matched as part of the message; for an unknown name, the message
                // lists the usable mark names.
                EXPECT_NE(std::string(error.what()).find(c.detail), std::string::npos) << error.what();
            }
            EXPECT_EQ(listing(), before);  // no page written, none left half written
        }
    }
}

// With no title set the default "日記" is used. A set title is escaped for HTML: the TOML escapes
// give <猫> & "犬"の日記, which becomes the &lt;…&amp;…&quot; form.
TEST_F(TemplateMarksRun, TitleIsTheSettingsTitleAsText)
{
    struct Case {
        const char* name;
        std::string settings;
        std::string title;
    } cases[] = {
        {"no title set", kMarksOn, "日記"},
        {"a title with markup characters", kMarksOn + "[site]\ntitle = \"<猫> & \\\"犬\\\"の日記\"\n",
         "&lt;猫&gt; &amp; &quot;犬&quot;の日記"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        putTemplates();
        put("header_tuki.txt", "<title><!-- mirelta:title --></title>\r\n");
        put("header_index.txt", "<h1><!-- mirelta:title --></h1>\r\n");
        put("mirelta.toml", c.settings);
        putDiary({{"20261208火", "snow"}});
        run();
        EXPECT_EQ(head("202612_1.html", 1), (std::vector<std::string>{"<title>" + c.title + "</title>"}));
        EXPECT_EQ(head("index.html", 1), (std::vector<std::string>{"<h1>" + c.title + "</h1>"}));
    }
}

TEST_F(TemplateMarksRun, Utf8FolderGetsUtf8Text)
{
    putTemplates();
    put("header_tuki.txt", "<!-- mirelta:month -->\r\n<!-- mirelta:months -->\r\n");
    // With the folder set to UTF-8, the diary is written as UTF-8 and the page is read without
    // conversion; the month list holds just the one page.
    put("mirelta.toml", kMarksOn + "encoding = \"utf-8\"\n");
    put("mirelta.txt", "<date>\r\n20261208火\r\n<par>\r\n雪\r\n");
    run();
    const std::vector<std::string> lines = crlfLines(get("202612_1.html"));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "2026年12月");
    EXPECT_EQ(lines[1], "<li><a href=\"202612_1.html\">2026年12月</a></li>");
}

TEST(PageMonthName, OnlyExactMonthPageNames)
{
    // Year 0001 is accepted, while year 0000 and month 00 are refused.
    EXPECT_EQ(monthOfPageName("202612_1.html"), (PageMonth{2026, 12}));
    EXPECT_EQ(monthOfPageName("000101_1.html"), (PageMonth{1, 1}));
    // Each name differs from a valid one in one way: month 13, month 00, year 0000, a letter,
    // "_2", ".htm", seven digits, a suffix, or a sign in place of a digit.
    for (const char* name : {"202613_1.html", "202600_1.html", "000001_1.html", "2026a1_1.html", "202612_2.html",
                             "202612_1.htm", "2026012_1.html", "202612_1.html.tmp", "+20612_1.html"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(monthOfPageName(name));
    }
}

}  // namespace
