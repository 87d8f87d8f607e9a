// The html5 page form: its lines, a run's pages, and pages made again from the same inputs kept
// as they were.

#include "page_lines.h"
#include "run_folder.h"

#include <sys/stat.h>

#include <regex>

namespace {

TEST(Html5Lines, DayMonthAndParagraphLinesInEachEncoding)
{
    for (const TextEncoding* encoding : {&cp932Encoding(), &utf8Encoding()}) {
        SCOPED_TRACE(std::string(encoding->name()));
        std::string line;
        page::html5DayHeaderLine(line, *encoding, "2027", "01", "01", encoding->fromUtf8("金"));
        EXPECT_EQ(encoding->toUtf8(line),
                  "<h3 id=\"2027-01-01\"><time datetime=\"2027-01-01\">1月1日</time>（金）</h3>");
        // The latest-days extraction reads the day from the end of the header's key.
        const std::string_view key = encoding->firstChars(line, page::dayHeaderKeyChars(PageForm::Html5));
        EXPECT_EQ(encoding->lastChars(key, 2), "01");
        EXPECT_EQ(page::dayHeaderAnchor(line), "2027-01-01");

        page::html5DayHeaderLine(line, *encoding, "2026", "12", "30", encoding->fromUtf8("水"));
        EXPECT_EQ(encoding->toUtf8(line),
                  "<h3 id=\"2026-12-30\"><time datetime=\"2026-12-30\">12月30日</time>（水）</h3>");

        EXPECT_EQ(encoding->toUtf8(page::html5MonthHeadingItem(encoding->pieces(), "2027", "01")),
                  "<h2>2027年1月</h2>\r\n");

        // The paragraph keeps the classic anchor's name as its id.
        const page::AnchorParts parts = page::html5ParagraphAnchorParts(*encoding, "2027", "01", "08");
        EXPECT_EQ(encoding->toUtf8(parts.beforeNumber + "12" + parts.betweenNumbers + "12" + parts.afterNumbers),
                  "<p id=\"08-12\"><a class=\"permalink\" href=\"202701_1.html#08-12\" "
                  "aria-label=\"段落へのリンク\">*</a>");
    }
}

TEST(Html5Lines, DayAnchorOfEitherFormAndNoneOfOtherLines)
{
    const struct Case {
        std::string line;
        std::optional<std::string_view> anchor;
    } cases[] = {
        {"<h4><a name=\"1999-12-08\">1999年12月08日</a>（水）</h4>", "1999-12-08"},
        {"<h3 id=\"2027-01-01\"><time datetime=\"2027-01-01\">1月1日</time>（金）</h3>", "2027-01-01"},
        {"<h3>2027-01-01</h3>", std::nullopt},
        {"<h3 id=\"2027-01-01", std::nullopt},
        {"<p id=\"01-1\">", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(page::dayHeaderAnchor(c.line), c.anchor);
    }
}

class Html5Run : public RunFolder {
protected:
    void SetUp() override
    {
        putTemplates();
        putDiary(kDecember8to12);
        put("mirelta.toml", "[pages]\nform = \"html5\"\n");
    }
    // Inputs dated an hour ago, and no pinned clock: the pages take their time from the inputs.
    void ageInputs()
    {
        unsetenv("SOURCE_DATE_EPOCH");
        for (const char* name : {"mirelta.txt", "mirelta.toml", "header_tuki.txt", "footer_tuki.txt",
                                 "header_index.txt", "footer_index.txt", "tuki.txt"}) {
            const std::filesystem::path path = folder_ / name;
            std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) - std::chrono::hours(1));
        }
    }
    ino_t inode(const std::string& name)
    {
        struct stat info {};
        EXPECT_EQ(::stat((folder_ / name).c_str(), &info), 0) << name;
        return info.st_ino;
    }
};

TEST_F(Html5Run, PagesHoldNoClassicMarkupAndTheIndexTakesTheLatestDays)
{
    run();
    const std::string month = cp932::toUtf8(get("199912_1.html"));
    const std::string index = cp932::toUtf8(get("index.html"));
    for (const std::string* page : {&month, &index}) {
        EXPECT_EQ(page->find("<end>"), std::string::npos);
        EXPECT_EQ(page->find("name="), std::string::npos);
        EXPECT_EQ(page->find("LAST MODIFIED"), std::string::npos);
        EXPECT_NE(page->find("<p class=\"updated\">最終更新: "), std::string::npos);
    }
    EXPECT_NE(month.find("<h2>1999年12月</h2>"), std::string::npos);
    EXPECT_NE(month.find("<h3 id=\"1999-12-08\"><time datetime=\"1999-12-08\">12月8日</time>（水）</h3>"),
              std::string::npos);
    EXPECT_NE(month.find("<p id=\"08-1\"><a class=\"permalink\" href=\"199912_1.html#08-1\""), std::string::npos);
    // The five latest days reach the index, read back through the html5 day headers.
    for (const char* day : {"1999-12-08", "1999-12-10", "1999-12-12"})
        EXPECT_NE(index.find(std::string("<h3 id=\"") + day + "\""), std::string::npos) << day;
    EXPECT_NE(index.find("A quiet Sunday."), std::string::npos);
}

TEST_F(Html5Run, UnchangedPagesKeepTheirFilesAndOnlyReplacedOnesAreListed)
{
    ageInputs();
    const RunResult first = run();
    EXPECT_EQ(first.pages.size(), 2u);
    const std::string page = get("199912_1.html");
    const ino_t monthInode = inode("199912_1.html");
    const ino_t indexInode = inode("index.html");

    const RunResult again = run();
    EXPECT_TRUE(again.pages.empty());
    EXPECT_EQ(get("199912_1.html"), page);
    EXPECT_EQ(inode("199912_1.html"), monthInode);
    EXPECT_EQ(inode("index.html"), indexInode);

    // A changed month footer changes the month page only.
    put("footer_tuki.txt", "<!-- footer_tuki, changed -->\r\n");
    const RunResult changed = run();
    ASSERT_EQ(changed.pages.size(), 1u);
    EXPECT_EQ(changed.pages[0].filename(), "199912_1.html");
    EXPECT_NE(inode("199912_1.html"), monthInode);
    EXPECT_EQ(inode("index.html"), indexInode);
}

// The index of the html5 form takes the latest days from the diaries: the five days reach back
// into December, whose page in the output folder is anything but what its kept diary makes. The
// index shows what archive/199912.txt holds, whatever that page holds.
TEST_F(Html5Run, IndexTakesTheDaysOfAnEarlierMonthFromItsKeptDiaryNotItsPage)
{
    const std::vector<DiaryDay> december = {
        {"19991229水", "Kept: the 29th."}, {"19991230木", "Kept: the 30th."}, {"19991231金", "Kept: the 31st."}};
    const std::vector<DiaryDay> january = {{"20000101土", "New year."}, {"20000102日", "Second day."}};
    // What becomes of December's page after its own run, before January's.
    enum class Change { None, EditedByHand, Stale, ClassicForm };
    const struct Case {
        const char* name;
        Change change;
    } cases[] = {
        {"the page as made", Change::None},
        {"edited by hand", Change::EditedByHand},
        {"stale: made before the last day was written", Change::Stale},
        {"of the classic form, before the form was switched", Change::ClassicForm},
    };
    std::filesystem::create_directories(folder_ / "archive");
    put("archive/199912.txt", sjLines(diaryLines(december)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        putDiary(december);
        run();
        switch (c.change) {
            case Change::None:
                break;
            case Change::EditedByHand: {
                std::string page = get("199912_1.html");
                page.replace(page.find("Kept: the 30th."), 15, "Edited by hand");
                put("199912_1.html", page);
                break;
            }
            case Change::Stale:
                putDiary({december.begin(), december.end() - 1});
                run();
                break;
            case Change::ClassicForm:
                put("mirelta.toml", "");
                run();
                put("mirelta.toml", "[pages]\nform = \"html5\"\n");
                break;
        }
        putDiary(january);
        run();
        const std::string index = cp932::toUtf8(get("index.html"));
        std::vector<std::string> days;
        const std::regex header("<h3 id=\"([0-9-]+)\">");
        for (std::sregex_iterator it(index.begin(), index.end(), header), end; it != end; ++it)
            days.push_back((*it)[1]);
        EXPECT_EQ(days,
                  (std::vector<std::string>{"2000-01-02", "2000-01-01", "1999-12-31", "1999-12-30", "1999-12-29"}));
        for (const char* text : {"Kept: the 29th.", "Kept: the 30th.", "Kept: the 31st.", "New year."})
            EXPECT_NE(index.find(text), std::string::npos) << text;
        EXPECT_EQ(index.find("Edited by hand"), std::string::npos);
        EXPECT_EQ(index.find("<h4>"), std::string::npos);
        // The days link to the pages they stand on.
        EXPECT_NE(index.find("href=\"199912_1.html#31-1\""), std::string::npos);
    }
}

}  // namespace
