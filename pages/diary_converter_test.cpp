#include "diary_converter.h"

#include "diary_problems.h"
#include "field_reader.h"
#include "file_error.h"
#include "run_context.h"
#include "run_setup.h"
#include "string_sink.h"
#include "test_folder.h"
#include "text_encoding.h"
#include "thrown_error.h"

namespace {

class Converter : public WorkFolder {
protected:
    // Converts `diary` (bytes) and returns the page's bytes.
    std::string convert(const std::string& diary)
    {
        put("mirelta.txt", diary);
        context.diary.close();  // a failed conversion before may have left it open
        StringSink page;
        DiaryConverter(context, page).convert();
        return page.text;
    }

    RunState state;
    FakeHost host;
    ScratchTexts scratch;
    RunContext context{folder_, state, host, scratch};
};

TEST_F(Converter, TenLineExample)
{
    const std::string page = convert(sjLines({"<date>", "19991204土", "<par>", "朝から雨。", "<par>",
                                              "午後は図書館へ。", "<date>", "19991205日", "<par>", "晴れ。"}));
    EXPECT_EQ(crlfLines(page), sjEach({
                                   " ",
                                   "<hr>",
                                   "<h4><a name=\"1999-12-04\">1999年12月04日</a>（土）</h4>",
                                   "<p><a href=\"199912_1.html#04-1\" name=\"04-1\">*</a>",
                                   "朝から雨。",
                                   "<p><a href=\"199912_1.html#04-2\" name=\"04-2\">*</a>",
                                   "午後は図書館へ。",
                                   " ",
                                   "<hr>",
                                   "<h4><a name=\"1999-12-05\">1999年12月05日</a>（日）</h4>",
                                   "<p><a href=\"199912_1.html#05-1\" name=\"05-1\">*</a>",
                                   "晴れ。",
                               }));
    EXPECT_EQ(state.lastDate.year, "1999");
    EXPECT_EQ(state.lastDate.month, "12");
    EXPECT_EQ(state.lastDate.day, "05");
    EXPECT_EQ(state.lastDate.weekday, sj("日"));
    EXPECT_EQ(state.lastDate.line, 8);
    // One event point per field read in the loop; the date fields have none.
    EXPECT_EQ(host.eventPoints, 8);
}

// A host that asks for one call every few field event points gets the first point and then exactly
// one for each that many, however the points come (one at a time or counted together).
TEST(FieldEventPoints, TheHostIsCalledOnceEveryFieldsPerEventPoint)
{
    class SparseHost : public FakeHost {
    public:
        explicit SparseHost(unsigned every) : every_(every) {}
        unsigned fieldsPerEventPoint() const override { return every_; }

    private:
        unsigned every_;
    };
    struct Row {
        unsigned every;
        std::vector<std::size_t> counts;  // the points, as the loops pass them
        long calls;  // the first point, then one every `every` (a host that asks for 0: every point)
    } rows[] = {
        {1, {1, 1, 1}, 3}, {1, {5, 0, 2}, 7},    {3, {1, 1, 1, 1, 1, 1, 1}, 3}, {3, {2, 2, 2, 2}, 3}, {3, {10}, 4},
        {4096, {4096}, 1}, {4096, {4096, 1}, 2}, {4096, {8192, 4096, 1}, 4},    {0, {1, 1}, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.every);
        RunState state;
        SparseHost host(row.every);
        ScratchTexts scratch;
        RunContext context{std::filesystem::temp_directory_path(), state, host, scratch};
        for (const std::size_t count : row.counts)
            context.fieldEventPoints(count);
        EXPECT_EQ(host.eventPoints, row.calls);
    }
}

// Where the reader proves a diary's bytes, runs of lines that the page shows as they stand go to it
// at once. The page, every problem with its place, the event points and the last date are those of
// reading each field on its own (the reader proving nothing), whatever the lines hold and wherever
// the reader's buffers end: bad bytes, tags and look-alikes, commas, quotes, blanks, lone line ends,
// a paragraph's first line with tags on, a last line without its line end.
TEST_F(Converter, PlainLinesTakenAtOnceGiveWhatFieldByFieldGives)
{
    // UTF-8 pieces, each a line of the diary unless it holds its own line ends.
    const std::vector<std::string> block = {
        "晴れ",
        "",
        "a,b",
        "OK",
        "1, 2",
        " lead",
        "\"quoted, text\" after",
        "x",
        "<hr>",
        "＜ｐａｒ＞",
        "＜",
        "<pat>",
        "。",
        "ﾒﾓ",
        "lone\rCR",
        "lone\nLF",
        "<end>",
        "<h4>head",
        "はい。",
        "<par>",
        "[旅行] 京都",
        "long " + std::string(150, 'z'),
        "<par>",
        "[旅行 京都",
        "ok",
    };
    const auto diaryOf = [&](const TextEncoding& text, bool badBytes) {
        std::string diary = text.fromUtf8("<date>\r\n20261201火\r\n");
        for (int round = 0; round < 12; ++round) {
            diary += text.fromUtf8(round % 3 == 0 ? "<par>\r\n"
                                                  : "<date>\r\n2026120" + std::to_string(2 + round % 7) + "水\r\n");
            for (std::size_t i = 0; i < block.size(); ++i) {
                // A line's length shifts from round to round, so that buffer ends fall everywhere.
                diary += text.fromUtf8(block[(i + round) % block.size()] + std::string(round % 4, '-')) + "\r\n";
                if (badBytes && i == static_cast<std::size_t>(round))
                    diary += "bad\x80\xFF byte\r\ncut \x82\r\n";
            }
        }
        return diary + text.fromUtf8("no line end");
    };
    struct Outcome {
        std::string page;
        std::vector<std::tuple<ProblemKind, long, long>> problems;
        long eventPoints = 0;
        long lastDateLine = 0;
        bool operator==(const Outcome&) const = default;
    };
    ProblemReporter* const failing = context.problems;
    const auto convertWith = [&](const std::string& diary, FieldReader::Rules rules) {
        CollectingReporter found;
        context.problems = &found;
        host.eventPoints = 0;
        context.diary.setRules(rules);
        Outcome outcome;
        outcome.page = convert(diary);
        for (const DiaryProblem& problem : found.problems)
            outcome.problems.emplace_back(problem.kind, problem.line, problem.column);
        outcome.eventPoints = host.eventPoints;
        outcome.lastDateLine = state.lastDate.line;
        context.problems = failing;
        return outcome;
    };
    for (const TextEncoding* text : {&cp932Encoding(), &utf8Encoding()}) {
        for (const LinesSetting lines : {LinesSetting::Fields, LinesSetting::Verbatim}) {
            for (const auto& [tags, form] : {std::pair(false, PageForm::Classic), std::pair(true, PageForm::Classic),
                                             std::pair(true, PageForm::Html5)}) {
                for (const std::size_t chunk : {61, 97, 4096}) {
                    SCOPED_TRACE(testing::Message()
                                 << text->name() << (lines == LinesSetting::Fields ? " fields" : " verbatim")
                                 << (tags ? " tags" : "") << (form == PageForm::Html5 ? " html5" : "") << " chunk "
                                 << chunk);
                    state.encoding = text;
                    context.settings.lines = lines;
                    context.settings.tags.on = tags;
                    context.settings.pages.form = form;
                    FieldReader::setChunkSize(chunk);
                    // A UTF-8 diary with bad bytes fails every run: those are read in code page 932 only.
                    const std::string diary = diaryOf(*text, text == &cp932Encoding());
                    const FieldReader::Rules proving = inputRules(context);
                    FieldReader::Rules fieldByField = proving;
                    fieldByField.proveBytes = FieldReader::Rules::Bytes::Unchecked;
                    const Outcome taken = convertWith(diary, proving);
                    const Outcome expected = convertWith(diary, fieldByField);
                    EXPECT_EQ(taken.page, expected.page);
                    EXPECT_EQ(taken.problems, expected.problems);
                    EXPECT_EQ(taken.eventPoints, expected.eventPoints);
                    EXPECT_EQ(taken.lastDateLine, expected.lastDateLine);
                    EXPECT_GT(expected.problems.size(), 10U);
                }
            }
        }
    }
    FieldReader::setChunkSize(ReadAhead::kChunkSize);
    state.encoding = &cp932Encoding();
    context.settings = FolderSettings();
}

TEST_F(Converter, DateFieldRule)
{
    struct Row {
        std::string dateField;
        std::string header;
    } rows[] = {
        {"19991205日", "<h4><a name=\"1999-12-05\">1999年12月05日</a>（日）</h4>"},
        {"19991205xx日", "<h4><a name=\"1999-12-05\">1999年12月05日</a>（日）</h4>"},
        {"19991205", "<h4><a name=\"1999-12-05\">1999年12月05日</a>（5）</h4>"},
        {"199912", "<h4><a name=\"1999-12-12\">1999年12月12日</a>（2）</h4>"},
        {"", "<h4><a name=\"--\">年月日</a>（）</h4>"},
        {"<par>", "<h4><a name=\"<par-r>-r>\"><par年r>月r>日</a>（>）</h4>"},
        {"２０００年０１月０２日月", "<h4><a name=\"２０００-年０-１月\">２０００年年０月１月日</a>（月）</h4>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.dateField);
        EXPECT_EQ(crlfLines(convert(sjLines({"<date>", row.dateField}))), sjEach({" ", "<hr>", row.header}));
    }
}

TEST_F(Converter, ParagraphsCountPerDay)
{
    const auto lines = crlfLines(convert(sjLines(
        {"<date>", "19991204土", "<par>", "<par>", "<par>", "<date>", "19991205日", "<par>", "<Par>", "<DATE>"})));
    const std::vector<std::string> expected = {" ",
                                               "<hr>",
                                               sj("<h4><a name=\"1999-12-04\">1999年12月04日</a>（土）</h4>"),
                                               "<p><a href=\"199912_1.html#04-1\" name=\"04-1\">*</a>",
                                               "<p><a href=\"199912_1.html#04-2\" name=\"04-2\">*</a>",
                                               "<p><a href=\"199912_1.html#04-3\" name=\"04-3\">*</a>",
                                               " ",
                                               "<hr>",
                                               sj("<h4><a name=\"1999-12-05\">1999年12月05日</a>（日）</h4>"),
                                               "<p><a href=\"199912_1.html#05-1\" name=\"05-1\">*</a>",
                                               "<Par>",
                                               "<DATE>"};
    EXPECT_EQ(lines, expected);
}

// The counter's text grows a digit at 10 and 100 and starts again at 1 on the next day.
TEST_F(Converter, ParagraphNumbersCarryIntoNewDigits)
{
    std::vector<std::string> diary = {"<date>", "19991204土"};
    diary.insert(diary.end(), 101, "<par>");
    diary.insert(diary.end(), {"<date>", "19991205日", "<par>", "<par>"});
    const auto lines = crlfLines(convert(sjLines(diary)));
    std::vector<std::string> anchors;
    for (const std::string& line : lines)
        if (line.starts_with("<p>"))
            anchors.push_back(line);
    ASSERT_EQ(anchors.size(), 103u);
    for (int n : {1, 9, 10, 11, 99, 100, 101}) {
        SCOPED_TRACE(n);
        const std::string id = "04-" + std::to_string(n);
        EXPECT_EQ(anchors[n - 1], "<p><a href=\"199912_1.html#" + id + "\" name=\"" + id + "\">*</a>");
    }
    EXPECT_EQ(anchors[101], "<p><a href=\"199912_1.html#05-1\" name=\"05-1\">*</a>");
    EXPECT_EQ(anchors[102], "<p><a href=\"199912_1.html#05-2\" name=\"05-2\">*</a>");
}

TEST_F(Converter, DaysOfTwoMonthsLinkToTheirOwnPages)
{
    const auto lines = crlfLines(convert(sjLines({"<date>", "19991231金", "<par>", "<date>", "20000101土", "<par>"})));
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[3], "<p><a href=\"199912_1.html#31-1\" name=\"31-1\">*</a>");
    EXPECT_EQ(lines[7], "<p><a href=\"200001_1.html#01-1\" name=\"01-1\">*</a>");
}

TEST_F(Converter, ContentBytesPassUnchanged)
{
    // Trail bytes 0x5C, half-width katakana, NEC and IBM extensions, user-defined characters,
    // bytes that are no code page 932 at all, a tab and blanks at the end.
    const std::vector<std::string> content = {"\x95\x5C\x83\x5C\x94\x5C",
                                              "\xB1\xB2\xB3",
                                              "\x87\x40\xED\x40\xFA\x40",
                                              "\xF0\x40\xF9\xFC",
                                              "\xFF\x80\xA0\xFD",
                                              "a\tb  ",
                                              "<end>",
                                              "<h4>not a day"};
    std::string diary = "<date>\r\n19991204\x93\x79\r\n";
    for (const std::string& line : content)
        diary += line + "\r\n";
    const auto lines = crlfLines(convert(diary));
    ASSERT_EQ(lines.size(), 3 + content.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.end()), content);
}

TEST_F(Converter, EmptyDiaryWritesNothing)
{
    state.year = "1999";
    EXPECT_EQ(convert(""), "");
    EXPECT_EQ(state.year, "1999");
    EXPECT_TRUE(state.lastDate.day.empty());
}

TEST_F(Converter, FailuresNameTheDiaryAndLine)
{
    struct Row {
        std::string diary;
        FailureKind kind;
        long line;
    } rows[] = {
        {sjLines({"<p>", "<date>", "19991204土", "<date>"}), FailureKind::ReadPastEnd, 4},  // the marker's line
        {sjLines({"intro", "<par>"}), FailureKind::NotANumber, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.diary);
        state = RunState{};
        const auto error = thrownError([&] { convert(row.diary); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), row.kind);
        EXPECT_EQ(error->file(), "mirelta.txt");
        EXPECT_EQ(error->line(), row.line);
        EXPECT_NE(std::string(error->what()).find("mirelta.txt"), std::string::npos);
    }
}

TEST_F(Converter, MissingDiaryFails)
{
    StringSink page;
    const auto error = thrownError([&] { DiaryConverter(context, page).convert(); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), FailureKind::FileNotFound);
    EXPECT_EQ(error->file(), "mirelta.txt");
}

}  // namespace
