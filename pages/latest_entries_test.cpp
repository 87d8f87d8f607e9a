/*
 * Runs the generator over a sparse diary spread across three months and checks which days the
 * index and the feed show for each latest count and by rule. It also checks that an earlier month
 * page missing its end fails the run and names that page. Each case starts with no pages and makes
 * them again in three runs, so the last run's index draws on the month pages the first two left.
 */
#include "generation_run.h"

#include "run_folder.h"

#include <regex>

namespace {

// The day anchors of `page`, in page order.
std::vector<std::string> anchors(const std::string& page)
{
    // The captured name is the day's date with hyphens, such as 2026-12-02, and only that capture
    // is kept.
    const std::regex anchor("<h4><a name=\"([0-9-]+)\">");
    std::vector<std::string> found;
    for (std::sregex_iterator it(page.begin(), page.end(), anchor), end; it != end; ++it)
        found.push_back((*it)[1]);
    return found;
}

// A sparse diary over three months: October, November and December each leave their month page.
class LatestRun : public RunFolder {
protected:
    void runThreeMonths(const std::string& settings)
    {
        putTemplates();
        put("mirelta.toml", "");
        putDiary({{"20261002金", "October 2"}, {"20261030金", "October 30"}});
        // Each run writes the page of the month the diary holds, and the next putDiary replaces
        // the diary with the following month's days.
        run();
        putDiary({{"20261103火", "November 3"}, {"20261120金", "November 20"}});
        run();
        // The settings are written only before the December run, so the October and November pages
        // are made under empty settings and only the last index follows `settings`.
        put("mirelta.toml", settings);
        putDiary({{"20261202水", "December 2"}});
        run();
    }
};

TEST_F(LatestRun, EntriesReachBackThroughEarlierMonthPages)
{
    // Four entries, newest first: December 2, then November 20 and November 3 from November's
    // page, and October 30 from October's page, which the index reads back from those pages.
    runThreeMonths("[index]\nlatest = 4\nby = \"entries\"\n");
    // Each page's newest day carries the page's "<end>" and closing, as the five days do; October 2
    // is one day too many.
    const std::vector<std::string> expected = {
        "<!-- header_index -->",
        "",
        "<h4><a name=\"2026-12-02\">2026年12月02日</a>（水）</h4>",
        "<p><a href=\"202612_1.html#02-1\" name=\"02-1\">*</a>",
        "December 2",
        "",
        "<end>",
        "",
        "",
        "<hr>",
        "<h4><a name=\"2026-11-20\">2026年11月20日</a>（金）</h4>",
        "<p><a href=\"202611_1.html#20-1\" name=\"20-1\">*</a>",
        "November 20",
        "",
        "<end>",
        "",
        "",
        "<hr>",
        "<h4><a name=\"2026-11-03\">2026年11月03日</a>（火）</h4>",
        "<p><a href=\"202611_1.html#03-1\" name=\"03-1\">*</a>",
        "November 3",
        "",  // the blank line before a day's rule reads as an empty field
        "<hr>",
        "<h4><a name=\"2026-10-30\">2026年10月30日</a>（金）</h4>",
        "<p><a href=\"202610_1.html#30-1\" name=\"30-1\">*</a>",
        "October 30",
        "",
        "<end>",
        "",
        "",
        "<hr>",
        "",
        "<!-- tuki -->",
        "",
        "<end>",
        "<B>LAST MODIFIED</B>:1999/12/31 21:05:03",
        "<!-- footer_index -->",
    };
    EXPECT_EQ(crlfLines(cp932::toUtf8(get("index.html"))), expected);
}

TEST_F(LatestRun, TheCountAndTheRuleChooseTheDays)
{
    // Without by, a count is taken as calendar days. latest = 30 ends on December 2 and starts 29
    // days earlier, on November 3, so that day is kept. latest = 29 starts on November 4 and drops
    // it. latest = 61 starts on October 3, which leaves out October 2. latest = 13 starts on
    // November 20. The default five days run from November 28 to December 2 and hold December 2
    // alone. latest = 100 entries takes all five there are.
    struct Case {
        const char* settings;
        std::vector<std::string> days;
    } cases[] = {
        {"", {"2026-12-02"}},  // the five calendar days: none of November's
        {"[index]\nlatest = 1\nby = \"entries\"\n", {"2026-12-02"}},
        {"[index]\nlatest = 3\nby = \"entries\"\n", {"2026-12-02", "2026-11-20", "2026-11-03"}},
        {"[index]\nlatest = 100\nby = \"entries\"\n",
         {"2026-12-02", "2026-11-20", "2026-11-03", "2026-10-30", "2026-10-02"}},
        {"[index]\nlatest = 30\n", {"2026-12-02", "2026-11-20", "2026-11-03"}},
        {"[index]\nlatest = 29\nby = \"days\"\n", {"2026-12-02", "2026-11-20"}},
        {"[index]\nlatest = 61\n", {"2026-12-02", "2026-11-20", "2026-11-03", "2026-10-30"}},
        {"[index]\nlatest = 13\n", {"2026-12-02", "2026-11-20"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        // The previous case's pages are removed, so each case's three runs start from no pages.
        for (const auto& entry : std::filesystem::directory_iterator(folder_))
            if (entry.path().extension() == ".html")
                std::filesystem::remove(entry.path());
        runThreeMonths(c.settings + std::string("[site]\nurl = \"https://example.org/\"\n"));
        // Below, each feed link's fragment is rewritten into the index's anchor form, so that
        // anchors() reads the feed's days the same way and the two lists can be compared.
        EXPECT_EQ(anchors(get("index.html")), c.days);
        // The feed takes the same days.
        EXPECT_EQ(anchors(std::regex_replace(get("atom.xml"),
                                             std::regex("<link rel=\"alternate\" type=\"text/html\" "
                                                        "href=\"[^#\"]*#([0-9-]+)\"/>"),
                                             "<h4><a name=\"$1\">")),
                  c.days);
    }
}

TEST_F(LatestRun, AnEarlierPageWithoutItsEndFailsNamingIt)
{
    runThreeMonths("");
    // November's page is replaced by a single day header with no end, which leaves it cut short of
    // what the index takes from a page.
    put("202611_1.html", "<h4><a name=\"2026-11-03\">x</h4>\r\n");
    // Counting by entries makes the next run reach back into November's page, so the damaged page
    // is read.
    put("mirelta.toml", "[index]\nby = \"entries\"\n");
    try {
        run();
        ADD_FAILURE() << "no FileError";
    } catch (const FileError& error) {
        EXPECT_EQ(error.file(), "202611_1.html");
        EXPECT_EQ(error.kind(), FailureKind::PageCutShort);
    }
}

}  // namespace
