/*
 * Tests LatestDaysExtractor against month pages put into a work folder. The Extractor fixture
 * builds pages from DiaryDay lists, sets the last date and month file in RunState, runs collect()
 * and splits the scratch text collectedDays back into CRLF lines. The tests cover the five-day
 * window within one month and across two, the window arithmetic, the fallbacks when the previous
 * page is missing or the start day has no entry, blocks split at every day header start, the field
 * rules on collected lines, edits made at event points, the failure kinds, and a read-back that
 * leaves days out but collects what a full read does.
 */
#include "latest_days_extractor.h"

#include "diary_converter.h"
#include "file_error.h"
#include "page_lines.h"
#include "run_context.h"
#include "run_setup.h"
#include "status_messages.h"
#include "string_sink.h"
#include "test_folder.h"
#include "thrown_error.h"

namespace {

// Five days ending on the 12th: with the 12th as last date the start day is 08, so the whole
// window lies on this one page.
const std::vector<DiaryDay> kDecember8to12 = {{"19991208水", "First snow this morning."},
                                              {"19991209木", "Library in the afternoon."},
                                              {"19991210金", "Worked late."},
                                              {"19991211土", "Cleaned the room."},
                                              {"19991212日", "A quiet Sunday."}};

// With January 2nd as last date the window reaches three days back into December: the 31st, 30th
// and 29th.
const std::vector<DiaryDay> kDecember28to31 = {{"19991228火", "Shopping."},
                                               {"19991229水", "Wrote cards."},
                                               {"19991230木", "Cleaned the house."},
                                               {"19991231金", "Stayed up late."}};

const std::vector<DiaryDay> kJanuary1to2 = {{"20000101土", "New Year."}, {"20000102日", "Visited a shrine."}};

class Extractor : public WorkFolder {
protected:
    void putPage(const std::string& yearMonth, const std::vector<DiaryDay>& days)
    {
        // Each page is named after its month with "_1.html" and holds the lines monthPageLines
        // builds, encoded by sjLines.
        put(yearMonth + "_1.html", sjLines(monthPageLines(yearMonth, days)));
    }
    // Runs the extraction as of the last date `year`/`month`/`day`, reading this month's page
    // from the folder.
    void collect(const std::string& year, const std::string& month, const std::string& day,
                 const std::string& monthFile = {})
    {
        // The 14 is the diary line that errors about the date's values name, as Failures checks.
        state.lastDate = {year, month, day, "", 14};
        // Passing a month file lets a page of another month stand as this run's own page.
        state.monthFile = monthFile.empty() ? year + month + "_1.html" : monthFile;
        // This run's own page is read straight from the folder, where putPage wrote it.
        LatestDaysExtractor(context, folder_ / state.monthFile).collect();
    }
    std::vector<std::string> collected() const { return crlfLines(scratch.collectedDays()); }

    RunState state;
    FakeHost host;
    ScratchTexts scratch;
    RunContext context{folder_, state, host, scratch};
};

TEST_F(Extractor, SameMonth)
{
    putPage("199912", kDecember8to12);
    // Every day of the window is on this page, so no previous month is read; blocks come out
    // newest first because each collected block goes in front of the ones before it.
    collect("1999", "12", "12");
    const std::vector<std::string> expected = sjEach({
        "<h4><a name=\"1999-12-12\">1999年12月12日</a>（日）</h4>",
        "<p><a href=\"199912_1.html#12-1\" name=\"12-1\">*</a>",
        "A quiet Sunday.",
        "",
        "<end>",
        "",
        "",
        "<hr>",
        "<h4><a name=\"1999-12-11\">1999年12月11日</a>（土）</h4>",
        "<p><a href=\"199912_1.html#11-1\" name=\"11-1\">*</a>",
        "Cleaned the room.",
        "",
        "<hr>",
        "<h4><a name=\"1999-12-10\">1999年12月10日</a>（金）</h4>",
        "<p><a href=\"199912_1.html#10-1\" name=\"10-1\">*</a>",
        "Worked late.",
        "",
        "<hr>",
        "<h4><a name=\"1999-12-09\">1999年12月09日</a>（木）</h4>",
        "<p><a href=\"199912_1.html#09-1\" name=\"09-1\">*</a>",
        "Library in the afternoon.",
        "",
        "<hr>",
        "<h4><a name=\"1999-12-08\">1999年12月08日</a>（水）</h4>",
        "<p><a href=\"199912_1.html#08-1\" name=\"08-1\">*</a>",
        "First snow this morning.",
        "",
        "<hr>",
    });
    EXPECT_EQ(collected(), expected);
    std::string dayBlock;
    // The day block left in the scratch is the last one collected, the 12th with the page's
    // "<end>" and the closing: its eight lines joined by CRLF, with none after the last.
    for (int i = 0; i < 8; ++i)
        dayBlock += (i ? "\r\n" : "") + expected[i];
    EXPECT_EQ(scratch.dayBlock(), dayBlock);
    // The status message is the only one; no day or date error came before it.
    EXPECT_EQ(host.messages, std::vector<std::string>{status::kCollectingDays});
    // Event points come once per field outside the collection: page lines 1-6 and 31-33.
    EXPECT_EQ(host.eventPoints, 9);
}

TEST_F(Extractor, ReachesIntoThePreviousMonth)
{
    putPage("199912", kDecember28to31);
    putPage("200001", kJanuary1to2);
    // December is scanned first from its start day 29, then January by its day headers; as each
    // block goes in front, January leads and each page's newest block carries that page's "<end>"
    // and closing.
    collect("2000", "01", "02");
    EXPECT_EQ(collected(), sjEach({
                               "<h4><a name=\"2000-01-02\">2000年01月02日</a>（日）</h4>",
                               "<p><a href=\"200001_1.html#02-1\" name=\"02-1\">*</a>",
                               "Visited a shrine.",
                               "",
                               "<end>",
                               "",
                               "",
                               "<hr>",
                               "<h4><a name=\"2000-01-01\">2000年01月01日</a>（土）</h4>",
                               "<p><a href=\"200001_1.html#01-1\" name=\"01-1\">*</a>",
                               "New Year.",
                               "",
                               "<hr>",
                               "<h4><a name=\"1999-12-31\">1999年12月31日</a>（金）</h4>",
                               "<p><a href=\"199912_1.html#31-1\" name=\"31-1\">*</a>",
                               "Stayed up late.",
                               "",
                               "<end>",
                               "",
                               "",
                               "<hr>",
                               "<h4><a name=\"1999-12-30\">1999年12月30日</a>（木）</h4>",
                               "<p><a href=\"199912_1.html#30-1\" name=\"30-1\">*</a>",
                               "Cleaned the house.",
                               "",
                               "<hr>",
                               "<h4><a name=\"1999-12-29\">1999年12月29日</a>（水）</h4>",
                               "<p><a href=\"199912_1.html#29-1\" name=\"29-1\">*</a>",
                               "Wrote cards.",
                               "",
                               "<hr>",
                           }));
}

// The start day is the last day less four; at zero or below the window reaches into the previous
// month, whose start day is its length plus that value: 2000/03/04 gives 0, and February 2000 has
// 29 days, so 29; 1999/03/01 gives -3, and 28 - 3 = 25.
TEST(LatestDaysWindow, Arithmetic)
{
    struct Row {
        std::string year, month, day;
        std::string startDay, prevMonth, prevMonthFile, prevStartDay;
    } rows[] = {
        {"1999", "12", "05", "01", "", "", ""},
        {"1999", "12", "13", "09", "", "", ""},
        {"1999", "12", "14", "10", "", "", ""},
        {"2000", "03", "04", "0", "02", "200002_1.html", "29"},
        {"1999", "03", "01", "-3", "02", "199902_1.html", "25"},
        {"2000", "10", "03", "-1", "09", "200009_1.html", "29"},
        {"2000", "01", "04", "0", "12", "199912_1.html", "31"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.year + "/" + row.month + "/" + row.day);
        const LatestDaysWindow window = latestDaysWindow({row.year, row.month, row.day, "", 1});
        EXPECT_EQ(window.startDay, row.startDay);
        EXPECT_EQ(window.previous.has_value(), !row.prevMonth.empty());
        if (window.previous) {
            EXPECT_EQ(window.previous->month, row.prevMonth);
            EXPECT_EQ(window.previous->pageName, row.prevMonthFile);
            EXPECT_EQ(window.previous->startDay, row.prevStartDay);
        }
    }
}

TEST_F(Extractor, MissingPreviousPageCollectsThisMonth)
{
    putPage("200001", kJanuary1to2);
    // No December page is in the folder or pending, so only January is scanned by its headers:
    // eight lines for the 2nd with "<end>" and closing, five for the 1st.
    collect("2000", "01", "02");
    const auto lines = collected();
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[0], sj("<h4><a name=\"2000-01-02\">2000年01月02日</a>（日）</h4>"));
    EXPECT_EQ(lines[8], sj("<h4><a name=\"2000-01-01\">2000年01月01日</a>（土）</h4>"));
    EXPECT_EQ(lines[12], "<hr>");
}

TEST_F(Extractor, SkippedStartDayStillCollectsTheWindow)
{
    // No entry for the 8th; the page also begins with days of the month before.
    std::vector<DiaryDay> days = {{"19991128日", "November."}};
    days.insert(days.end(), kDecember8to12.begin() + 1, kDecember8to12.end());
    putPage("199911", days);
    // The start day 08 has no entry, but the 9th's header lies within the window range 08 to 12,
    // so collection starts there; November 28 is outside the range and left out. Four blocks: 8 +
    // 5 + 5 + 5 = 23 lines.
    collect("1999", "12", "12", "199911_1.html");
    const auto lines = collected();
    ASSERT_EQ(lines.size(), 23u);
    EXPECT_EQ(lines[0], sj("<h4><a name=\"1999-12-12\">1999年12月12日</a>（日）</h4>"));
    EXPECT_EQ(lines[18], sj("<h4><a name=\"1999-12-09\">1999年12月09日</a>（木）</h4>"));
}

TEST_F(Extractor, ContentThatLooksLikeTheStartDayStartsTheCollection)
{
    // The 5th's text is "08", the start text of a window ending on the 12th, so that line passes
    // the day rule though it is no day header.
    putPage("199912", {{"19991205日", "08"}, {"19991212日", "Sunday."}});
    collect("1999", "12", "12");
    const auto lines = collected();
    // The block from the content line "08", then the 12th, then the closing.
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[0], sj("<h4><a name=\"1999-12-12\">1999年12月12日</a>（日）</h4>"));
    EXPECT_EQ(lines[8], "08");
    EXPECT_EQ(lines[10], "<hr>");
}

TEST_F(Extractor, EveryLineBeginningWithH4EndsABlock)
{
    const std::vector<std::string> page = monthPageLines("199912", {{"19991208水", "x"}});
    const std::size_t content = 7;
    std::string bytes = sjLines({page.begin(), page.begin() + content});
    // Each added line starts with "<h4>", so each must end the run of plain lines taken as bytes
    // and open a block of its own, though it holds no date.
    for (int i = 0; i < 20000; ++i)
        bytes += "<h4>" + std::to_string(i) + "\r\n";
    bytes += sjLines({page.begin() + content, page.end()});
    put("199912_1.html", bytes);
    collect("1999", "12", "12");
    const auto lines = collected();
    // Newest first: the last "<h4>" line with the rest of the day, the closing, then one block
    // per "<h4>" line, then the day header with its paragraph anchor.
    ASSERT_EQ(lines.size(), 4 + 3 + 19999 + 2u);
    EXPECT_EQ(lines[0], "<h4>19999");
    EXPECT_EQ(lines[1], "x");
    EXPECT_EQ(lines[6], "<hr>");
    EXPECT_EQ(lines[7], "<h4>19998");
    EXPECT_EQ(lines[7 + 19998], "<h4>0");
    EXPECT_EQ(lines.back(), "<p><a href=\"199912_1.html#08-1\" name=\"08-1\">*</a>");
}

// A collected day holds the page's fields, each a line of its own, whether its lines are read
// field by field or taken as bytes: a line the field rules split at a comma, strip of blanks or
// unquote, and a line that ends in a lone LF or CR come out as the field rules read them, also
// between lines taken as they stand.
TEST_F(Extractor, CollectedLinesAreThePagesFields)
{
    const std::vector<std::string> page = monthPageLines("199912", {{"19991212日", "x"}});
    const std::size_t content = 7;
    const std::string head = sjLines({page.begin(), page.begin() + content});
    // The page is cut around its line "x", the day's content, which each row replaces with its own
    // bytes.
    const std::string tail = sjLines({page.begin() + content + 1, page.end()});
    // The last row's "<end>x" is no end marker, so collection runs on to the page's real "<end>".
    struct Row {
        std::string bytes;  // the day's content lines
        std::vector<std::string> lines;
    } rows[] = {
        {"a,b\r\n", {"a", "b"}},
        {"plain\r\n  blank\r\nplain\r\n", {"plain", "blank", "plain"}},
        {"p\r\n\"q,r\"s\r\np\r\n", {"p", "q,rs", "p"}},
        {"p\r\nx\ny\rz\r\np\r\n", {"p", "x", "y", "z", "p"}},
        {"p\r\n1, 2\r\n<end>x\r\n", {"p", "1", "2", "<end>x"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.bytes);
        put("199912_1.html", head + row.bytes + tail);
        // Collected days build up in the scratch, so each row starts from an empty one.
        scratch.clear();
        collect("1999", "12", "12");
        const auto lines = collected();
        ASSERT_GE(lines.size(), 4 + row.lines.size());
        // After the day header and its paragraph anchor.
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.begin() + 2 + row.lines.size()), row.lines);
        EXPECT_EQ(lines[2 + row.lines.size()], "");
        EXPECT_EQ(lines[3 + row.lines.size()], "<end>");
    }
}

TEST_F(Extractor, EditsMadeAtEventPointsAreTakenUp)
{
    putPage("199912", kDecember8to12);
    // Point 1 comes before any block is collected; as blocks go in front, the typed text ends up
    // as the last line.
    host.onEventPoint = [](ScratchTexts& texts, long point) {
        if (point == 1)
            texts.setCollectedDays("typed before\r\n");
        if (point == 8)  // after the collection, in the trailer
            texts.setDayBlock("edited");
    };
    collect("1999", "12", "12");
    const auto lines = collected();
    ASSERT_EQ(lines.size(), 4 + 20 + 1u);
    // The block set at point 8 replaces the 12th's lines, and the closing is still appended after
    // it: "edited", two blanks and "<hr>", then four blocks of five lines.
    EXPECT_EQ(lines[0], "edited");
    EXPECT_EQ(lines[3], "<hr>");
    EXPECT_EQ(lines[4], sj("<h4><a name=\"1999-12-11\">1999年12月11日</a>（土）</h4>"));
    EXPECT_EQ(lines.back(), "typed before");
}

TEST_F(Extractor, Failures)
{
    struct Row {
        std::string month, day;
        std::vector<std::string> page;  // UTF-8 lines of the month page
        FailureKind kind;
        std::string file;
        bool messageAppended;
    } rows[] = {
        {"12", "", {"x"}, FailureKind::NotANumber, "mirelta.txt", false},
        {"12", "1a", {"x"}, FailureKind::NotANumber, "mirelta.txt", false},
        {"12",
         "12",
         {"<h4><a name=\"1999-12-08\">1999年12月08日</a>（水）</h4>", "text"},
         FailureKind::PageCutShort,
         "199912_1.html",
         true},
        {"13", "03", {"x"}, FailureKind::NotADate, "mirelta.txt", true},
        {"1x", "03", {"x"}, FailureKind::NotANumber, "mirelta.txt", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.month + "/" + row.day);
        host.messages.clear();
        put("1999" + row.month + "_1.html", sjLines(row.page));
        const auto error = thrownError([&] { collect("1999", row.month, row.day); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), row.kind);
        EXPECT_EQ(error->file(), row.file);
        // A value of the diary names the line of the date it came from.
        if (row.file == "mirelta.txt") {
            EXPECT_EQ(error->line(), 14);
        }
        EXPECT_EQ(host.messages.size(), row.messageAppended ? 1u : 0u);
    }
}

}  // namespace

namespace {

// The day headers and blocks collected, and the page each came from.
std::vector<std::string> collectedBlocks(const ScratchTexts& scratch)
{
    // The first entry is the whole collected text; each further one is a day record as its page,
    // header line and body joined by "|".
    std::vector<std::string> blocks{scratch.collectedDays()};
    scratch.visitDays([&](const DayRecord& day) {
        std::string block = std::string(day.page()) + "|" + day.headerLine() + "|";
        day.visitBody([&](std::string_view piece) { block += piece; });
        blocks.push_back(block);
    });
    return blocks;
}

}  // namespace

// The read-back of this run's own page goes from its first day straight to the first day that may
// pass the day rule, as the conversion recorded it: the days collected are those of reading every
// line, whatever the days before hold (a text line that is the start day's number, alone or in a
// quoted field, among blanks and quotes, or in a paragraph number), and it does leave days out.
TEST_F(Extractor, DaysLeftOutOfTheReadBackChangeNothing)
{
    // A row's head line goes before the days; the last row puts "27" there, where it passes the
    // day rule itself, so collection starts before the first day and no jump is made.
    struct Row {
        const char* name;
        std::vector<std::string> early;  // lines of the diary's first day (UTF-8)
        LinesSetting lines;
        bool leavesOut;                    // days are left out of the read-back
        std::string head = "<!-- 27 -->";  // the page's line before the days
    } rows[] = {
        {"plain", {"晴れ", "a,b", "2", "270", "27x"}, LinesSetting::Fields, true},
        {"the start day's number", {"晴れ", "27"}, LinesSetting::Fields, false},
        {"after a comma", {"a,27"}, LinesSetting::Fields, false},
        {"quoted with a comma", {"\"a,27\""}, LinesSetting::Fields, false},
        {"quoted among blanks", {"\" 27 \""}, LinesSetting::Fields, false},
        {"quote inside", {"\"2\"7"}, LinesSetting::Fields, false},
        {"quoted, no two digits alone", {"\"a,b\"", "\"270\""}, LinesSetting::Fields, true},
        {"verbatim with commas", {"a,27", " 27", "1, 2"}, LinesSetting::Verbatim, true},
        {"verbatim, the number alone", {"27"}, LinesSetting::Verbatim, false},
        {"the number before the days", {"晴れ"}, LinesSetting::Fields, false, "27"},
    };
    for (const Row& row : rows) {
        // Each row runs with chunks of 4096 and of 61 bytes.
        for (const std::size_t chunk : {4096, 61}) {
            SCOPED_TRACE(testing::Message() << row.name << ", chunk " << chunk);
            FieldReader::setChunkSize(chunk);
            context.settings.lines = row.lines;
            context.diary.setRules(inputRules(context));
            context.input.setRules(inputRules(context));
            // Thirty days, the last on the 31st: the start day is the 27th.
            std::vector<std::string> diary;
            // Thirty days ending on the 31st put the start day at 27, so the days up to the 26th
            // cannot pass unless their lines do.
            for (int day = 1; day <= 31; ++day) {
                if (day == 4)
                    continue;
                const std::string date = "199912" + std::string(day < 10 ? "0" : "") + std::to_string(day);
                diary.insert(diary.end(), {"<date>", date + sj("水"), "<par>", "day " + std::to_string(day)});
                // The row's early lines go into the first day, which a jump would leave unread.
                if (day == 1)
                    diary.insert(diary.end(), row.early.begin(), row.early.end());
                // Thirty paragraphs a day make each day long, so leaving days out saves many event
                // points.
                for (int paragraph = 0; paragraph < 30; ++paragraph)
                    diary.insert(diary.end(), {"<par>", "x"});
            }
            std::string bytes;
            for (const std::string& line : diary)
                bytes += sj(line) + "\r\n";
            put("mirelta.txt", bytes);
            context.diary.close();
            StringSink page;
            page.write(row.head + "\r\n");
            state.year = "1999";
            state.month = "12";
            state.monthFile = "199912_1.html";
            // The converter records each day of the page as it writes it; pageName matching
            // monthFile and complete set after the conversion are what dayJump requires.
            context.convertedDays = ConvertedDays();
            context.convertedDays.pageName = state.monthFile;
            DiaryConverter converter(context, page);
            converter.recordDays(context.convertedDays);
            converter.convert();
            context.convertedDays.complete = true;
            page.write(std::string(page::kEndMarker) + "\r\n");
            put(state.monthFile, page.text);
            // With recorded false the recorded days are cleared, so dayJump returns nothing and
            // every line is read; the record is put back afterwards for the next call.
            const auto collectOnce = [&](bool recorded) {
                ConvertedDays days = context.convertedDays;
                if (!recorded)
                    context.convertedDays = ConvertedDays();
                scratch.clear();
                host.eventPoints = 0;
                LatestDaysExtractor(context, folder_ / state.monthFile).collect();
                context.convertedDays = days;
                return std::pair(collectedBlocks(scratch), host.eventPoints);
            };
            const auto [leftOut, leftOutPoints] = collectOnce(true);
            const auto [everyLine, everyLinePoints] = collectOnce(false);
            // Both reads must give the same blocks; fewer event points show that days were left
            // out, which a row whose first day may pass must not do, as dayJump then gives no
            // jump.
            EXPECT_EQ(leftOut, everyLine);
            EXPECT_EQ(leftOutPoints < everyLinePoints, row.leavesOut) << leftOutPoints << " " << everyLinePoints;
            // The whole collected text is over 100 bytes, so days were collected at all.
            EXPECT_GT(everyLine[0].size(), 100U);
        }
    }
    // The chunk size is shared, so it is set back for the tests that follow.
    FieldReader::setChunkSize(ReadAhead::kChunkSize);
}
