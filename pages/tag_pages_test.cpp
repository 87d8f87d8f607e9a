// Tag pages made by whole runs: what a tag page lists, the mark that lists the tags, the tags
// linked in the html5 form and kept as written in the classic one, pages of tags that are gone,
// the unclosed "[" warning, and failures that leave every page as it was.

#include "tag_pages.h"

#include "diary_check.h"
#include "file_error.h"
#include "run_folder.h"
#include "tag_name.h"

namespace {

// Ends every line with CRLF, so {"a", "b"} gives "a\r\nb\r\n".
std::string crlf(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// File names come from the same tagFileName the pages use, so expectations follow its naming.
const std::string kTravel = tagFileName("旅行");
const std::string kKyoto = tagFileName("京都");
const std::string kMeal = tagFileName("食事");

class TagRun : public RunFolder {
protected:
    void SetUp() override
    {
        putTemplates();
        // The tag list that TheMarkListsTheTagsMostFirst looks for in index.html comes from this
        // mark.
        put("tuki.txt", "<!-- mirelta:tags -->\r\n");
        put("header_tag.txt", crlf({"<h2>タグ「<!-- mirelta:tag -->」</h2>"}));
        put("footer_tag.txt", crlf({"<!-- footer_tag -->"}));
        settings("html5");
        std::filesystem::create_directory(folder_ / "archive");
        // A kept month diary for December 2026. Its month page is put beside it so that its
        // paragraph has a page to link to.
        put("archive/202612.txt", crlf({"<date>", "20261230木", "<par>", "[旅行]大阪。"}));
        put("202612_1.html", "the page of the kept month\r\n");
        // On January 3, paragraph 2 is untagged, so the tagged ones are 03-1 and 03-3. Paragraph
        // 3's tag stands alone on its first line, with bold text on the next. January 5 names 食事
        // twice and holds an "&".
        put("mirelta.txt",
            crlf({"<date>", "20270103日", "<par>", "[旅行][京都]京都へ行った。", "<par>", "雨。", "<par>", "[旅行]",
                  "<b>帰り</b>の新幹線。", "<date>", "20270105火", "<par>", "[食事][食事] うどん & そば"}));
    }
    void settings(const std::string& form)
    {
        // Marks and tags are on; only the page form changes between tests.
        put("mirelta.toml",
            "encoding = \"utf-8\"\nmarks = true\n[tags]\non = true\n[pages]\nform = \"" + form + "\"\n");
    }
    // Splits the page into CRLF lines and looks for an exact whole-line match.
    bool holdsLine(const std::string& page, const std::string& line)
    {
        const std::vector<std::string> lines = crlfLines(get(page));
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

TEST_F(TagRun, EachTagHasAPageOfItsParagraphsNewestFirst)
{
    run();
    // 旅行 lists the two January 3 paragraphs in reading order before December 30. Paragraph 3's
    // first line is taken from the line after the tag, without its markup.
    EXPECT_EQ(get(kTravel),
              crlf({"<h2>タグ「旅行」</h2>", "<p class=\"tag-count\">3 段落</p>", "<ul class=\"tag-paragraphs\">",
                    "<li><a href=\"202701_1.html#03-1\"><time datetime=\"2027-01-03\">2027年1月3日</time></a> "
                    "京都へ行った。</li>",
                    "<li><a href=\"202701_1.html#03-3\"><time datetime=\"2027-01-03\">2027年1月3日</time></a> "
                    "帰りの新幹線。</li>",
                    "<li><a href=\"202612_1.html#30-1\"><time datetime=\"2026-12-30\">2026年12月30日</time></a> "
                    "大阪。</li>",
                    "</ul>", "<!-- footer_tag -->"}));
    // A tag written twice on a paragraph counts once; the text is escaped.
    EXPECT_TRUE(holdsLine(kMeal,
                          "<li><a href=\"202701_1.html#05-1\"><time datetime=\"2027-01-05\">2027年1月5日</time></a> "
                          "うどん &amp; そば</li>"));
    EXPECT_TRUE(holdsLine(kMeal, "<p class=\"tag-count\">1 段落</p>"));
}

// A link to a month page that is not there would be dead.
TEST_F(TagRun, AParagraphOfAMonthWithoutItsPageIsLeftOut)
{
    // With the kept month's page gone, the December 30 paragraph drops out and the count falls
    // from 3 to 2.
    std::filesystem::remove(folder_ / "202612_1.html");
    run();
    EXPECT_TRUE(holdsLine(kTravel, "<p class=\"tag-count\">2 段落</p>")) << get(kTravel);
    EXPECT_EQ(get(kTravel).find("202612_1.html"), std::string::npos);
}

TEST_F(TagRun, TheMarkListsTheTagsMostFirst)
{
    run();
    const std::string index = get("index.html");
    // 旅行 comes first with 3. 京都 and 食事, with 1 each, keep the tag map's order.
    const std::string list =
        crlf({"<nav class=\"tags\" aria-label=\"タグ\">", "<h2>タグ</h2>", "<ul>",
              "<li><a href=\"" + kTravel + "\">旅行</a> (3)</li>", "<li><a href=\"" + kKyoto + "\">京都</a> (1)</li>",
              "<li><a href=\"" + kMeal + "\">食事</a> (1)</li>", "</ul>", "</nav>"});
    EXPECT_NE(index.find(list), std::string::npos) << index;
}

TEST_F(TagRun, Html5LinksTheTagsAndClassicKeepsThemAsWritten)
{
    run();
    // The html5 form turns each leading tag in the month page into a link to its tag page.
    EXPECT_TRUE(holdsLine("202701_1.html", "[<a class=\"tag\" href=\"" + kTravel +
                                               "\">旅行</a>][<a class=\"tag\" href=\"" + kKyoto +
                                               "\">京都</a>]京都へ行った。"))
        << get("202701_1.html");
    // A tag alone on the first line is linked too; later lines are text.
    EXPECT_TRUE(holdsLine("202701_1.html", "[<a class=\"tag\" href=\"" + kTravel + "\">旅行</a>]"));

    // The classic form writes the tags as plain text, yet the tag pages are still made.
    settings("classic");
    run();
    EXPECT_TRUE(holdsLine("202701_1.html", "[旅行][京都]京都へ行った。")) << get("202701_1.html");
    EXPECT_TRUE(holdsLine(kTravel, "<p class=\"tag-count\">3 段落</p>"));
}

TEST_F(TagRun, APageOfATagThatIsGoneListsNothing)
{
    run();
    // The second diary drops 食事. Its page from the first run stays, listing nothing, and
    // index.html no longer links it.
    put("mirelta.txt", crlf({"<date>", "20270103日", "<par>", "[旅行]京都へ。"}));
    run();
    EXPECT_EQ(get(kMeal), crlf({"<h2>タグ「食事」</h2>", "<p class=\"tag-none\">このタグの段落はありません。</p>",
                                "<!-- footer_tag -->"}));
    EXPECT_EQ(get("index.html").find(kMeal), std::string::npos);
}

TEST_F(TagRun, AnUnclosedBracketIsAWarningNamingItsLineAndColumn)
{
    put("mirelta.txt", crlf({"<date>", "20270103日", "<par>", "[旅行 京都", "<par>", "本文 [a", "<par>", "[旅][b,c]"}));
    const RunResult result = run();
    std::vector<std::pair<long, long>> places;
    for (const DiaryProblem& problem : result.warnings)
        if (problem.kind == ProblemKind::UnclosedTag)
            places.emplace_back(problem.line, problem.column);
    // Not the "[" inside a line; after a tag, the column (in characters) of the "[" not closed.
    EXPECT_EQ(places, (std::vector<std::pair<long, long>>{{4, 1}, {8, 4}}));
    for (const DiaryProblem& problem : result.warnings) {
        if (problem.kind == ProblemKind::UnclosedTag && problem.line == 8) {
            EXPECT_NE(problem.message.find("split at a comma"), std::string::npos) << problem.message;
        }
    }
}

// The check finds it too, and only where tags are on.
TEST_F(TagRun, TheCheckWarnsAboutAnUnclosedBracketWhenTagsAreOn)
{
    put("mirelta.txt", crlf({"<date>", "20270103日", "<par>", "本文", "<par>", "[旅行 京都"}));
    // Runs the check with tags on, then rewrites the settings without [tags] and runs it again.
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "tags on" : "tags off");
        if (!on)
            put("mirelta.toml", "encoding = \"utf-8\"\nmarks = true\n");
        CollectingReporter problems;
        checkDiary(folder_, problems);
        std::vector<std::pair<long, long>> places;
        for (const DiaryProblem& problem : problems.problems) {
            EXPECT_EQ(problem.kind, ProblemKind::UnclosedTag) << problem.message;
            EXPECT_EQ(problem.severity, Severity::Warning);
            places.emplace_back(problem.line, problem.column);
        }
        const std::vector<std::pair<long, long>> expected = {{6, 1}}, none;
        EXPECT_EQ(places, on ? expected : none);
    }
}

TEST_F(TagRun, ATagTemplateThatFailsLeavesEveryPageAsItWas)
{
    // The first run sets up the pages to compare. The second run, without footer_tag.txt, must
    // throw and leave index.html and 旅行's page unchanged. It must also not create the new tag's
    // page.
    run();
    const std::string index = get("index.html");
    const std::string travel = get(kTravel);
    std::filesystem::remove(folder_ / "footer_tag.txt");
    put("mirelta.txt", crlf({"<date>", "20270103日", "<par>", "[新しい]本文。"}));
    try {
        run();
        FAIL() << "the run went on without footer_tag.txt";
    } catch (const FileError& error) {
        EXPECT_EQ(error.file(), "footer_tag.txt");
    }
    EXPECT_EQ(get("index.html"), index);
    EXPECT_EQ(get(kTravel), travel);
    EXPECT_FALSE(std::filesystem::exists(folder_ / tagFileName("新しい")));
}

TEST_F(TagRun, TheTagListIsRefusedInAMonthTemplate)
{
    put("footer_tuki.txt", crlf({"<p>", "<!-- mirelta:tags -->"}));
    try {
        run();
        FAIL() << "a month template took the tag list";
    } catch (const FileError& error) {
        EXPECT_EQ(error.file(), "footer_tuki.txt");
        EXPECT_EQ(error.line(), 2);
        EXPECT_EQ(error.kind(), FailureKind::BadSetting);
    }
}

}  // namespace
