// "This day in earlier years" on the index: the window of days at month and year ends and on
// 29 February, the order, the opening text, and that only kept diaries of that month are read.

#include "on_this_day.h"

#include "run_context.h"
#include "run_folder.h"

#include <regex>

namespace {

// CR LF follows every line, the diary's line ending, so an empty list gives an empty text.
std::string crlf(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// A diary of one paragraph a day, for date fields such as "20270315".
std::string diaryOf(const std::vector<std::string>& dates)
{
    // Each date becomes four lines: the date marker, the date with a weekday character after it,
    // the paragraph marker, and "day " followed by the date.
    std::vector<std::string> lines;
    for (const std::string& date : dates)
        for (const std::string& line : {std::string("<date>"), date + "月", std::string("<par>"), "day " + date})
            lines.push_back(line);
    return crlf(lines);
}

// Each test starts with the templates, an index header holding only the onthisday mark, UTF-8
// settings with marks on, and an empty archive folder.
class OnThisDay : public RunFolder {
protected:
    void SetUp() override
    {
        putTemplates();
        // Since the header holds nothing but the mark, anything the index lists comes from the
        // section the mark is replaced with.
        put("header_index.txt", crlf({"<!-- mirelta:onthisday -->"}));
        put("mirelta.toml", "encoding = \"utf-8\"\nmarks = true\n");
        std::filesystem::create_directory(folder_ / "archive");
    }
    // A kept month diary and its month page.
    void keep(const std::string& month, const std::vector<std::string>& dates)
    {
        // The page YYYYMM_1.html is put beside the diary, so the kept days have a month page to
        // link to.
        put("archive/" + month + ".txt", diaryOf(dates));
        put(month + "_1.html", "the page of " + month + "\r\n");
    }
    // The dates the index lists as this day in earlier years.
    std::vector<std::string> listed()
    {
        const std::string index = get("index.html");
        std::vector<std::string> dates;
        // Each listed day carries one time element, and the capture is its hyphenated date, such
        // as 2026-03-15.
        const std::regex date("<time datetime=\"([0-9-]+)\">");
        for (auto it = std::sregex_iterator(index.begin(), index.end(), date); it != std::sregex_iterator(); ++it)
            dates.push_back((*it)[1]);
        return dates;
    }
};

TEST_F(OnThisDay, TheSameMonthAndDayOfEarlierYearsNewestFirst)
{
    // Each case gives the diary's days, the kept month diaries and the dates expected on the
    // index, newest year first. For example, in "mid month" the newest day is 15 March 2027, so
    // 202603 gives only its 15th and 202503 its one day. 202403 holds only 1 March, and 202602 is
    // another month.
    const struct Case {
        const char* what;
        std::vector<std::string> diary;  // the newest is the last
        std::vector<std::pair<std::string, std::vector<std::string>>> kept;
        std::vector<std::string> shown;
    } cases[] = {
        {"mid month",
         {"20270314", "20270315"},
         {{"202603", {"20260314", "20260315", "20260316"}},
          {"202503", {"20250315"}},
          {"202403", {"20240301"}},
          {"202602", {"20260215"}}},
         {"2026-03-15", "2025-03-15"}},
        {"the newest day, not the last written",
         {"20270316", "20270315"},
         {{"202603", {"20260315", "20260316"}}},
         {"2026-03-16"}},
        {"month end", {"20270131"}, {{"202601", {"20260130", "20260131"}}, {"202602", {"20260201"}}}, {"2026-01-31"}},
        {"year end",
         {"20261231"},
         {{"202512", {"20251231"}}, {"202412", {"20241231"}}, {"202601", {"20260101"}}, {"201912", {"20191231"}}},
         {"2025-12-31", "2024-12-31", "2019-12-31"}},
        {"new year", {"20270101"}, {{"202601", {"20260101"}}, {"202512", {"20251231"}}}, {"2026-01-01"}},
        {"29 February shows the 29 Februaries",
         {"20280229"},
         {{"202402", {"20240228", "20240229"}}, {"202502", {"20250228"}}, {"202003", {"20200301"}}},
         {"2024-02-29"}},
        {"28 February shows no 29 February",
         {"20270228"},
         {{"202402", {"20240228", "20240229"}}, {"202502", {"20250228"}}},
         {"2025-02-28", "2024-02-28"}},
        {"1 March shows no 29 February",
         {"20250301"},
         {{"202402", {"20240229"}}, {"202403", {"20240301"}}},
         {"2024-03-01"}},
        {"a kept month of this year or later is no earlier year",
         {"20270315"},
         {{"202703", {"20270315"}}, {"202803", {"20280315"}}},
         {}},
        {"nothing kept", {"20270315"}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty folder. create_directory in SetUp then finds archive
        // already there, which it allows, and SetUp puts the templates back.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_ / "archive");
        SetUp();
        for (const auto& [month, dates] : c.kept)
            keep(month, dates);
        // The diary is written after the kept diaries, so each case's newest day is read from its
        // own diary.
        put("mirelta.txt", diaryOf(c.diary));
        run();
        EXPECT_EQ(listed(), c.shown) << get("index.html");
        if (c.shown.empty()) {
            // With nothing to list, the mark leaves no trace of the section on the index.
            EXPECT_EQ(get("index.html").find("onthisday"), std::string::npos);
        }
    }
}

TEST_F(OnThisDay, EachDayShowsItsFirst80CharactersWithALink)
{
    std::string long_;
    // Nine runs of ten kana make 90 characters, more than the 80 the opening keeps.
    for (int i = 0; i < 9; ++i)
        long_ += "あいうえおかきくけこ";  // 90 characters
    // keep makes the page 202603_1.html, and the next put replaces its empty diary with the day
    // under test.
    keep("202603", {});
    put("archive/202603.txt",
        crlf({"<date>", "20260315日", "<par>", "[旅行][京都]<b>京都</b>へ &amp; 戻る。", "<par>", long_}));
    put("mirelta.txt", diaryOf({"20270315"}));
    run();
    const std::string expected = "京都へ & 戻る。 " + long_;
    // "京都へ & 戻る。 " is 10 characters once the tags and <b> are dropped and &amp; is decoded. Each
    // kana is 3 UTF-8 bytes, so taking 3 × 70 bytes of the long text makes 10 + 70 = 80
    // characters.
    const std::string first80(expected.data(), expected.find("あいうえおかきくけこ") + 3 * (80 - 10));
    // In the page the & is escaped again as &amp;, the date links to the day's anchor on its month
    // page, and the cut text ends with an ellipsis.
    EXPECT_NE(get("index.html")
                  .find("<li><a href=\"202603_1.html#2026-03-15\"><time datetime=\"2026-03-15\">2026年3月15日"
                        "</time></a> 京都へ &amp; 戻る。 " +
                        first80.substr(std::string("京都へ & 戻る。 ").size()) + "…</li>"),
              std::string::npos)
        << get("index.html");
}

TEST_F(OnThisDay, OnlyTheKeptDiariesOfThatMonthWithTheirPagesAreRead)
{
    keep("202603", {"20260315"});
    keep("202503", {"20250315"});
    std::map<PageMonth, KeptMonthDiary> kept = keptMonthDiariesOf(folder_);
    // Kept diaries of other months that would fail if they were read.
    for (const PageMonth month : {PageMonth{2026, 4}, PageMonth{2026, 2}, PageMonth{2027, 3}})
        kept[month] = KeptMonthDiary{folder_ / "archive" / "missing.txt", "archive/missing.txt", {}};
    RunContext context(folder_, state, host, scratch);
    // 202503_1.html is not among the run's pages: its day would link to nothing.
    context.runMonthPages = {"202602_1.html", "202603_1.html", "202604_1.html", "202703_1.html"};
    TagDay newest;
    newest.month = {2027, 3};
    newest.day = 15;
    std::vector<std::string> dates;
    for (const TagDay& day : earlierYearsDays(context, kept, newest))
        dates.push_back(day.date());
    // Only 2026 remains: 2025 has no page in the run, 2027 is the newest's own year, and the rest
    // are other months.
    EXPECT_EQ(dates, std::vector<std::string>{"2026-03-15"});
}

}  // namespace
