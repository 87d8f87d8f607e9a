/*
 * Tests of a generation run over a folder that the RunFolder fixture fills: its templates, a
 * diary, and old pages or settings where a test needs them. Each test calls run or runGeneration
 * with the fixture's state, host and scratch texts, then reads back the month page, index.html,
 * the folder listing and the host's status messages. They check the index's latest days, that each
 * run rebuilds from the files whatever earlier runs left, and that a failed or ended run leaves
 * the old pages. They also check strict runs and the problems a run hands back or carries in its
 * failure.
 */
#include "generation_run.h"

#include "file_error.h"
#include "run_folder.h"
#include "status_messages.h"
#include "thrown_error.h"
#include "unprivileged_child.h"

#include <sys/stat.h>

namespace {

// The status messages of a complete run over the sample, in order; tests compare host.messages to
// this whole list, so adding, dropping or reordering a status call breaks them.
const std::vector<std::string> kRunMessages = {
    status::kSearchingPages, status::kDeletedPages,  status::kReadingMonthHeader, status::kConverting,
    status::kConverted,      status::kMonthPageDone, status::kWritingIndex,       status::kCollectingDays,
    status::kIndexDone,      status::kRunDone};

// Binary mode writes the bytes exactly, with no newline translation; the table's lambdas get only
// the folder path, so they cannot use the fixture's put.
void writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

class GenerationRun : public RunFolder {
protected:
    void putSample()
    {
        putTemplates();
        putDiary(kDecember8to12);
    }
    // Joins both pages around a "\n--\n" marker so one comparison covers the two; a later test
    // splits at the marker to get the month page back.
    std::string pages() const { return get("199912_1.html") + "\n--\n" + get("index.html"); }
};

TEST_F(GenerationRun, IndexPageHoldsTheLatestFiveDays)
{
    putSample();
    run();
    EXPECT_EQ(host.messages, kRunMessages);
    const auto lines = crlfLines(get("index.html"));
    ASSERT_EQ(lines.size(), 36u);
    EXPECT_EQ(lines[0], "<!-- header_index -->");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], sj("<h4><a name=\"1999-12-12\">1999年12月12日</a>（日）</h4>"));
    EXPECT_EQ(lines[25], sj("<h4><a name=\"1999-12-08\">1999年12月08日</a>（水）</h4>"));
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 29, lines.end()),
              (std::vector<std::string>{"<hr>", "", "<!-- tuki -->", "", "<end>",
                                        "<B>LAST MODIFIED</B>:1999/12/31 21:05:03", "<!-- footer_index -->"}));
    EXPECT_EQ(crlfLines(get("199912_1.html")), sjEach(monthPageLines("199912", kDecember8to12)));
    EXPECT_EQ(listing(),
              "199912_1.html\nfooter_index.txt\nfooter_tuki.txt\nheader_index.txt\nheader_tuki.txt\n"
              "index.html\nmirelta.txt\ntuki.txt\n");
}

TEST_F(GenerationRun, EmptyIndexTemplates)
{
    putSample();
    put("header_index.txt", "");
    put("footer_index.txt", "");
    put("tuki.txt", "");
    run();
    const auto lines = crlfLines(get("index.html"));
    // An empty template adds no line at all: three templates emptied take 36 down to 33 lines, and
    // the tail loses the tuki and footer lines, leaving two blanks side by side.
    ASSERT_EQ(lines.size(), 33u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(std::vector<std::string>(lines.end() - 5, lines.end()),
              (std::vector<std::string>{"<hr>", "", "", "<end>", "<B>LAST MODIFIED</B>:1999/12/31 21:05:03"}));
}

TEST_F(GenerationRun, EveryRunStartsFromTheFiles)
{
    putSample();
    run();
    const std::string first = pages();
    // Whatever the last run left, and whatever the scratch texts hold, the next run is the same.
    state.lastDate.day = "31";
    state.monthFile = "x_1.html";
    scratch.setCollectedDays("old\r\n");
    host.messages.clear();
    run();
    EXPECT_EQ(pages(), first);
    EXPECT_EQ(host.messages, kRunMessages);

    // A diary started afresh for January while the program stays open writes January's page.
    putDiary({{"20000101土", "New Year."}});
    run();
    EXPECT_TRUE(std::filesystem::exists(folder_ / "200001_1.html"));
    EXPECT_EQ(get("199912_1.html"), first.substr(0, first.find("\n--\n")));
}

TEST_F(GenerationRun, DaysLargerThanMemoryPassWhole)
{
    // Two days of about 6 MB each: the collected days outgrow the spool's memory part.
    putTemplates();
    std::string diary, day;
    // Each line is about 100 bytes (tag, number up to five digits, 80 x's, CRLF), so 60000 lines
    // make about 6 MB per day.
    for (int i = 0; i < 60000; ++i)
        day += "<b>line " + std::to_string(i) + "</b> " + std::string(80, 'x') + "\r\n";
    diary += "<date>\r\n19991211\x93\x79\r\n" + day + "<date>\r\n19991212\x93\xFA\r\n" + day;
    put("mirelta.txt", diary);
    run();
    const std::string index = get("index.html");
    // The second search starts past the first copy, so both days must appear in full; a day cut
    // off at a buffer boundary would fail here.
    const std::size_t first = index.find(day);
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(index.find(day, first + day.size()), std::string::npos);
}

TEST_F(GenerationRun, DiaryCrossingIntoANewMonthReadsThisRunsPage)
{
    putTemplates();
    // A stale month page with a 12-30 anchor already exists; the index must come from the page
    // this run writes, not from this one.
    put("199912_1.html", "<h4><a name=\"1999-12-30\">stale page</a>\r\n<end>\r\n");
    putDiary({{"19991230木", "Cleaned the house."}, {"19991231金", "Stayed up late."}, {"20000101土", "New Year."}});
    run();
    const std::string index = get("index.html");
    EXPECT_EQ(index.find("stale"), std::string::npos);
    EXPECT_NE(index.find("New Year."), std::string::npos);
    EXPECT_NE(index.find("Cleaned the house."), std::string::npos);
}

// Each failure ends the run with the file named, and leaves the old pages as they were.
TEST_F(GenerationRun, FailureKeepsTheOldPages)
{
    // Each row breaks the sample folder in one way and gives the failure kind and the file name
    // the thrown FileError must carry.
    struct Row {
        const char* what;
        std::function<void(const std::filesystem::path&)> breakIt;
        FailureKind kind;
        std::string file;
    } rows[] = {
        {"no diary", [](const std::filesystem::path& folder) { std::filesystem::remove(folder / "mirelta.txt"); },
         FailureKind::FileNotFound, "mirelta.txt"},
        {"diary is a folder",
         [](const std::filesystem::path& folder) {
             std::filesystem::remove(folder / "mirelta.txt");
             std::filesystem::create_directory(folder / "mirelta.txt");
         },
         FailureKind::NotAFile, "mirelta.txt"},
        {"no header_tuki",
         [](const std::filesystem::path& folder) { std::filesystem::remove(folder / "header_tuki.txt"); },
         FailureKind::FileNotFound, "header_tuki.txt"},
        {"no footer_tuki",
         [](const std::filesystem::path& folder) { std::filesystem::remove(folder / "footer_tuki.txt"); },
         FailureKind::FileNotFound, "footer_tuki.txt"},
        {"no header_index",
         [](const std::filesystem::path& folder) { std::filesystem::remove(folder / "header_index.txt"); },
         FailureKind::FileNotFound, "header_index.txt"},
        {"no tuki", [](const std::filesystem::path& folder) { std::filesystem::remove(folder / "tuki.txt"); },
         FailureKind::FileNotFound, "tuki.txt"},
        {"no footer_index",
         [](const std::filesystem::path& folder) { std::filesystem::remove(folder / "footer_index.txt"); },
         FailureKind::FileNotFound, "footer_index.txt"},
        {"date marker last",
         [](const std::filesystem::path& folder) {
             writeFile(folder / "mirelta.txt", sjLines(diaryLines(kDecember8to12)) + "<date>");
         },
         FailureKind::ReadPastEnd, "mirelta.txt"},
        {"par before date",
         [](const std::filesystem::path& folder) { writeFile(folder / "mirelta.txt", "x\r\n19991208\r\n<par>\r\n"); },
         FailureKind::NotANumber, "mirelta.txt"},
        {"index.html is a folder",
         [](const std::filesystem::path& folder) {
             std::filesystem::remove(folder / "index.html");
             std::filesystem::create_directory(folder / "index.html");
         },
         FailureKind::NotAFile, "index.html"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The folder is rebuilt for every row, so one row's breakage, such as a folder in place of
        // a file, never carries over to the next.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        putSample();
        put("199912_1.html", "old month page\r\n");
        put("index.html", "old index\r\n");
        row.breakIt(folder_);
        const std::string before = listing();
        host.messages.clear();
        const auto error = thrownError([&] { run(); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), row.kind);
        EXPECT_EQ(error->file(), row.file);
        EXPECT_EQ(get("199912_1.html"), "old month page\r\n");
        // One row puts a folder where index.html was, so its old content is compared only while it
        // is still a regular file.
        if (std::filesystem::is_regular_file(folder_ / "index.html")) {
            EXPECT_EQ(get("index.html"), "old index\r\n");
        }
        EXPECT_EQ(listing(), before);
        // A failed run may have sent some status messages, but never the final one.
        EXPECT_TRUE(host.messages.empty() || host.messages.back() != status::kRunDone);
    }
}

TEST_F(GenerationRun, EndedRunKeepsTheOldPages)
{
    putSample();
    put("199912_1.html", "old month page\r\n");
    put("index.html", "old index\r\n");
    const std::string before = listing();
    // End at every event point in turn: during the conversion and during the extraction.
    for (long endAt = 1;; ++endAt) {
        SCOPED_TRACE(endAt);
        host.eventPoints = 0;
        // Throwing RunEnded from the host's event point ends the run at that point; after each
        // ending both old pages and the listing must be unchanged.
        host.onEventPoint = [endAt](ScratchTexts&, long point) {
            if (point == endAt)
                throw RunEnded();
        };
        bool ended = false;
        try {
            run();
        } catch (const RunEnded&) {
            ended = true;
        }
        if (!ended)
            break;
        EXPECT_EQ(get("199912_1.html"), "old month page\r\n");
        EXPECT_EQ(get("index.html"), "old index\r\n");
        EXPECT_EQ(listing(), before);
    }
    // More than 20 points shows the loop ended the run at many places, not just once or twice.
    EXPECT_GT(host.eventPoints, 20);
}

// Refused by the folder's permission bits, as its owner meets them: the run fails naming the
// folder and writes nothing; once writable, the same run succeeds.
TEST_F(GenerationRun, UnwritableFolderFails)
{
    putSample();
    const std::string before = listing();
    // The run happens in an unprivileged child, because a privileged process would pass over the
    // permission bits; 0555 leaves the folder readable but not writable.
    ASSERT_TRUE(handToUnprivileged(folder_));
    ASSERT_EQ(chmod(folder_.c_str(), 0555), 0);
    const std::string outcome = inUnprivilegedChild([&] {
        std::string text;
        try {
            run();
            text = "no error";
        } catch (const FileError& error) {
            text = std::string(FileError::describe(error.kind())) + " " + error.file();
        }
        text += listing() == before ? ", nothing written" : ", written:\n" + listing();
        // Inside the child the folder is made writable again before the second run, which must
        // then write both pages.
        chmod(folder_.c_str(), 0755);
        run();
        const bool written =
            std::filesystem::exists(folder_ / "199912_1.html") && std::filesystem::exists(folder_ / "index.html");
        return text + (written ? "; then written" : "; then not written");
    });
    // The parent restores the bits as well, since the child may have stopped before its own chmod.
    ASSERT_EQ(chmod(folder_.c_str(), 0755), 0);
    // The failure names the first page the run tries to write, and nothing has been written.
    EXPECT_EQ(outcome, std::string(FileError::describe(FailureKind::AccessRefused)) +
                           " 199912_1.html, nothing written; then written");
}

}  // namespace

namespace {

std::size_t occurrences(const std::string& text, const std::string& what)
{
    std::size_t count = 0;
    // The search resumes one byte after each match, so overlapping matches count: "aa" occurs
    // twice in "aaa".
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// An editor that saves by writing a new file and renaming it over mirelta.txt, while a run
// goes on: the run keeps reading the diary it named its page from.
TEST_F(GenerationRun, ADiaryReplacedDuringTheRunIsNotMixedIn)
{
    putTemplates();
    putDiary({{"19991129火", "November."}, {"19991130水", "Still November."}});
    // The first message comes after the year and month are read, before the conversion.
    host.onStatus = [&](std::string_view message) {
        if (message != status::kSearchingPages)
            return;
        writeFile(folder_ / "new.txt", sjLines(diaryLines({{"19991201木", "December."}})));
        std::filesystem::rename(folder_ / "new.txt", folder_ / "mirelta.txt");
    };
    run();
    const std::string month = get("199911_1.html");
    EXPECT_NE(month.find("Still November."), std::string::npos);
    EXPECT_EQ(month.find("December."), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder_ / "199912_1.html"));
}

// A diary that crosses into a new month and ends on one of its first days, with no page of its
// own for the month before: its one page is read once for the index, each day appears once.
TEST_F(GenerationRun, EachDayOnceOnTheIndexOfADiaryCrossingMonths)
{
    putTemplates();
    // Four days across two months, with no November page in the folder beforehand.
    putDiary({{"19991129火", "a"}, {"19991130水", "b"}, {"19991201木", "c"}, {"19991202金", "d"}});
    run();
    const std::string index = get("index.html");
    for (const char* day : {"1999-11-29", "1999-11-30", "1999-12-01", "1999-12-02"}) {
        SCOPED_TRACE(day);
        EXPECT_EQ(occurrences(index, std::string("name=\"") + day + "\""), 1u);
    }
    // The newest day comes first on the index.
    EXPECT_LT(index.find("1999-12-02"), index.find("1999-11-29"));
}

// A run writes the pages its diary gives and hands back what the check finds; with strict, an
// error in the diary fails the run before anything is written, naming the error's line.
class CheckedRun : public RunFolder {
protected:
    void putDiaryWithBadDate()
    {
        putTemplates();
        std::vector<DiaryDay> days = kDecember8to12;
        // The wrong weekday gives the warning at 6:9, and the impossible day gives the error at
        // 14:7 checked below.
        days[1].date = "19991209火";  // a Thursday
        days[3].date = "19991241土";  // no such day
        putDiary(days);
    }
};

TEST_F(CheckedRun, WarningsAndErrorsTheRunPassesAreHandedBack)
{
    putDiaryWithBadDate();
    const RunResult result = runGeneration(folder_, state, host, scratch);
    EXPECT_EQ(host.messages.back(), status::kRunDone);
    std::vector<std::string> places;
    for (const DiaryProblem& problem : result.warnings)
        places.push_back(std::to_string(problem.line) + ":" + std::to_string(problem.column) +
                         (problem.severity == Severity::Error ? " error" : " warning"));
    EXPECT_EQ(places, (std::vector<std::string>{"6:9 warning", "14:7 error"}));
    // A run that is not strict still writes the impossible day as the diary gives it.
    EXPECT_NE(get("199912_1.html").find(sj("1999年12月41日")), std::string::npos);
}

TEST_F(CheckedRun, StrictFailsBeforeWritingAnything)
{
    putDiaryWithBadDate();
    put("199912_1.html", "old page");
    put("index.html", "old index");
    put("mirelta.toml", "strict = true\n");
    const auto error = thrownError([&] { run(); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), FailureKind::NotADate);
    EXPECT_EQ(error->file(), "mirelta.txt");
    EXPECT_EQ(error->line(), 14);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(get("199912_1.html"), "old page");
    EXPECT_EQ(get("index.html"), "old index");
}

// A host that shows every problem at once (the preview) asks the run to read a failing diary to
// its end: the failure is the first problem it fails on, as without asking, and it carries every
// problem of that diary at the diary's own lines, including those after the failure.
TEST_F(CheckedRun, AFailingDiaryReadToItsEndCarriesEveryProblem)
{
    // Formats each problem as file:line:column and severity, leaving out the file and its colon
    // when the file is empty.
    const auto places = [](const std::vector<DiaryProblem>& problems) {
        std::vector<std::string> shown;
        for (const DiaryProblem& problem : problems)
            shown.push_back(problem.file + (problem.file.empty() ? "" : ":") + std::to_string(problem.line) + ":" +
                            std::to_string(problem.column) +
                            (problem.severity == Severity::Error ? " error" : " warning"));
        return shown;
    };
    std::vector<DiaryDay> badDays = kDecember8to12;
    badDays[1].date = "19991209火";  // a Thursday
    badDays[3].date = "19991241土";  // no such day
    std::vector<std::string> endsInADate = diaryLines(badDays);
    endsInADate.push_back("<date>");  // no date after it: every run fails here
    std::vector<std::string> twoMonths = diaryLines({{"19991130火", "November."}, {"19991201水", "December."}});
    twoMonths.push_back("<date>");  // December's part fails at its end
    const struct Case {
        const char* name;
        std::string settings;
        std::vector<std::string> diary;
        FailureKind kind;
        long line;
        std::vector<std::string> problems;
    } cases[] = {
        {"a failure every run has, after warnings and an error",
         "",
         endsInADate,
         FailureKind::ReadPastEnd,
         21,
         {"6:9 warning", "14:7 error", "21:1 error"}},
        {"strict: the first error fails, the later ones are still found",
         "strict = true\n",
         endsInADate,
         FailureKind::NotADate,
         14,
         {"6:9 warning", "14:7 error", "21:1 error"}},
        {"a month of a diary split by months: lines of the whole diary",
         "marks = true\n",
         twoMonths,
         FailureKind::ReadPastEnd,
         9,
         {"9:1 error"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        putTemplates();
        put("mirelta.toml", c.settings);
        put("mirelta.txt", sjLines(c.diary));
        put("index.html", "old index");
        RunOptions options;
        options.gate = &gate;
        // Without everyProblem the failure must not arrive as a DiaryFailure; the rethrow still
        // lets thrownError capture it as a failure.
        const auto plain = thrownError([&] {
            try {
                runGeneration(folder_, state, host, scratch, options);
            } catch (const DiaryFailure&) {
                ADD_FAILURE() << "read to its end without being asked";
                throw;
            }
        });
        ASSERT_TRUE(plain);
        options.everyProblem = true;
        // Asking for every problem changes only the exception's type and its problem list: kind,
        // line and message must match the plain run.
        const auto failure = thrownError<DiaryFailure>([&] { runGeneration(folder_, state, host, scratch, options); });
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->kind(), c.kind);
        EXPECT_EQ(failure->kind(), plain->kind());
        EXPECT_EQ(failure->line(), c.line);
        EXPECT_EQ(failure->line(), plain->line());
        EXPECT_STREQ(failure->what(), plain->what());
        EXPECT_EQ(places(failure->problems), c.problems);
        EXPECT_EQ(get("index.html"), "old index");
    }
}

TEST_F(CheckedRun, StrictRunOfACleanDiaryWritesThePagesOfAnyRun)
{
    putTemplates();
    putDiary(kDecember8to12);
    run();
    const std::string plain = get("199912_1.html") + get("index.html");
    put("mirelta.toml", "strict = true\n");
    // A clean diary gives a strict run no warnings and exactly the pages of the run before it,
    // which was not strict.
    EXPECT_TRUE(runGeneration(folder_, state, host, scratch).warnings.empty());
    EXPECT_EQ(get("199912_1.html") + get("index.html"), plain);
}

}  // namespace
