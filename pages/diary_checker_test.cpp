// The diary checker fed field by field, without files; the messages as --check prints them are
// in diary_check_test.cpp.

#include "diary_checker.h"

#include "diary_field_checks.h"
#include "test_folder.h"
#include "text_encoding.h"
#include "thrown_error.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Builds a FieldPlace with only its line and column set, so other members keep FieldPlace's own
// defaults. The column defaults to 1 because most tests only care about the line.
FieldPlace at(long line, long column = 1)
{
    FieldPlace place;
    place.line = line;
    place.column = column;
    return place;
}

// A checker for a page of December 2026 whose diary begins "<date>", "20261203木".
class Checker : public ::testing::Test {
protected:
    void start(const TextEncoding& encoding, LinesSetting lines = LinesSetting::Fields)
    {
        text = &encoding;
        checker.emplace(encoding, lines, "2026", "12", reporter);
        checker->marker("<date>", at(1));
        checker->dateField(encoding.fromUtf8("20261203木"), at(2));
    }
    // Keeps only each reported problem's kind, in report order, so a test can compare a whole run
    // of reports with one vector.
    std::vector<ProblemKind> kinds() const
    {
        std::vector<ProblemKind> found;
        for (const DiaryProblem& problem : reporter.problems)
            found.push_back(problem.kind);
        return found;
    }

    CollectingReporter reporter;
    // Points at the encoding given to the latest start; it stays null until start is called.
    const TextEncoding* text = nullptr;
    // Optional so that start can construct a new DiaryChecker with emplace, bound to the same
    // reporter and encoding.
    std::optional<DiaryChecker> checker;
};

// Each row pairs a line with the marker it should be taken for; an empty marker means the line
// must pass without any problem.
TEST_F(Checker, MarkerLookalikesStartWithALessThanSign)
{
    struct Row {
        const char* line;  // UTF-8
        const char* marker;
    } rows[] = {
        {"＜ｄａｔｅ＞", "<date>"},
        {"<DATE>", "<date>"},
        {"< par>", "<par>"},
        {"<date >", "<date>"},
        {"<pat>", "<par>"},
        {"＜date>", "<date>"},
        {"<Ｐａｒ>", "<par>"},
        {"＜ ｐａｒ ＞", "<par>"},
        // Not starting with "<" or "＜": no marker is looked for.
        {"date>", ""},
        {"ｄａｔｅ＞", ""},
        {"(date)", ""},
        {"〈date〉", ""},
        {"<datum>", ""},
        {"<p>", ""},
    };
    // The rows are written in UTF-8 and converted with fromUtf8, so the same look-alikes are
    // checked as code page 932 bytes and as UTF-8 bytes.
    for (const TextEncoding* encoding : {&cp932Encoding(), &utf8Encoding()}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(encoding->name()) + " " + row.line);
            reporter.problems.clear();
            start(*encoding);
            checker->textField(encoding->fromUtf8(row.line), at(3));
            // The row names no marker: the field must leave the reporter empty.
            if (*row.marker == '\0') {
                EXPECT_TRUE(reporter.problems.empty());
                continue;
            }
            ASSERT_EQ(kinds(), std::vector<ProblemKind>{ProblemKind::MarkerLookalike});
            // The message must name the resembled marker inside 印は「…」; for "<pat>", it must
            // contain 印は「<par>」.
            EXPECT_NE(reporter.problems[0].message.find(std::string("印は「") + row.marker + "」"), std::string::npos);
            EXPECT_EQ(reporter.problems[0].line, 3);
        }
    }
}

// Lines the checker has compared with the markers before are judged as when first seen: more
// different tag lines than it remembers, each seen again and again in turn.
TEST_F(Checker, RepeatedTagLinesAreJudgedEachTime)
{
    struct Row {
        const char* line;  // UTF-8
        const char* marker;
    } rows[] = {
        {"<br>", ""}, {"<pat>", "<par>"},  {"<hr>", ""}, {"<DATE>", "<date>"}, {"<p>", ""},  {"<pa>", "<par>"},
        {"<li>", ""}, {"<dat>", "<date>"}, {"<ul>", ""}, {"< par>", "<par>"},  {"<tr>", ""}, {"<pbr>", "<par>"},
    };
    // Twelve rows fed three times on one checker give 36 look-alike judgements in a row, more than
    // the checker is expected to remember, so a line's earlier verdict is never simply reused.
    for (const TextEncoding* encoding : {&cp932Encoding(), &utf8Encoding()}) {
        SCOPED_TRACE(encoding->name());
        reporter.problems.clear();
        start(*encoding);
        // Line numbers keep rising across rounds, from 3 to 38, so each report's line shows which
        // feed produced it.
        long line = 3;
        for (int round = 0; round < 3; ++round) {
            for (const Row& row : rows) {
                SCOPED_TRACE(std::string(row.line) + " in round " + std::to_string(round));
                // Counting first lets the test check only what this one field adds, as problems
                // from earlier rows stay in the reporter.
                const std::size_t before = reporter.problems.size();
                checker->textField(encoding->fromUtf8(row.line), at(line));
                if (*row.marker == '\0') {
                    EXPECT_EQ(reporter.problems.size(), before);
                } else {
                    ASSERT_EQ(reporter.problems.size(), before + 1);
                    const DiaryProblem& problem = reporter.problems.back();
                    EXPECT_EQ(problem.kind, ProblemKind::MarkerLookalike);
                    EXPECT_EQ(problem.line, line);
                    // The message must begin with the offending line in 「」, so find must return 0.
                    EXPECT_EQ(problem.message.find(std::string("「") + row.line + "」"), 0U) << problem.message;
                    EXPECT_NE(problem.message.find(std::string("印は「") + row.marker + "」"), std::string::npos);
                }
                ++line;
            }
        }
    }
}

// The quick look before the comparison with the markers passes every field that resembles one:
// every short field of "<", ">", blanks, capitals and the markers' letters and others; and the
// full-width forms, whose bytes it does not read.
TEST(MarkerLookalike, QuickLookPassesEveryLookalike)
{
    // Ten characters: the markers' letters, a blank, an unrelated letter, a capital and ">". Each
    // field of up to five of them between "<" and ">" is tried, 1 + 10 + 100 + 1000 + 10000 +
    // 100000 = 111111 fields in all.
    const std::string alphabet = "datepr xD>";
    std::size_t lookalikes = 0;
    std::size_t passedOver = 0;
    for (std::size_t length = 0; length <= 5; ++length) {
        // An odometer over the alphabet, with digits[0] turning fastest.
        std::vector<std::size_t> digits(length, 0);
        // For length 0 the carry loop never runs, so "<>" is tried once and the loop ends.
        for (bool more = true; more;) {
            std::string field = "<";
            for (const std::size_t digit : digits)
                field += alphabet[digit];
            field += ">";
            // resembledMarker is the full comparison; any field it calls a look-alike must also
            // pass the quick look, or the checker would miss it.
            if (!resembledMarker(field).empty()) {
                ++lookalikes;
                ASSERT_TRUE(mayResembleMarker(field)) << field;
            } else {
                // Counts the fields the quick look turns away, to show that it rejects most
                // non-look-alikes and is not merely passing everything.
                passedOver += mayResembleMarker(field) ? 0 : 1;
            }
            more = false;
            // Adds one with carry: a digit that reaches the alphabet's size wraps to 0 and carries
            // to the next. With length 2, {9, 0} becomes {0, 1}; when every digit wraps, more
            // stays false and this length is done.
            for (std::size_t i = 0; i < length && !more; ++i) {
                more = ++digits[i] < alphabet.size();
                if (!more)
                    digits[i] = 0;
            }
        }
    }
    EXPECT_GT(lookalikes, 100u);
    EXPECT_GT(passedOver, 10000u);
    // Full-width look-alikes must pass the quick look both as UTF-8 and as code page 932 bytes.
    for (const char* line : {"＜ｄａｔｅ＞", "＜ｐ ａｒ＞", "<ｐar>"}) {
        EXPECT_TRUE(mayResembleMarker(line)) << line;
        EXPECT_TRUE(mayResembleMarker(cp932Encoding().fromUtf8(line))) << line;
    }
    // Common short tags with no marker letters in order must be turned away without the full
    // comparison.
    for (const char* line : {"<br>", "<hr>", "<b>", "<tr>"})
        EXPECT_FALSE(mayResembleMarker(line)) << line;
}

// Each day of a week with each weekday after it: only its own weekday passes, in both encodings.
TEST_F(Checker, OnlyTheDatesOwnWeekdayPasses)
{
    // Indexed from Sunday, so weekdays[day] is the true weekday of the 6th plus day.
    const char* const weekdays[] = {"日", "月", "火", "水", "木", "金", "土"};
    for (const TextEncoding* encoding : {&cp932Encoding(), &utf8Encoding()}) {
        for (int day = 0; day < 7; ++day) {  // 2026-12-06 is a Sunday
            for (int written = 0; written < 7; ++written) {
                SCOPED_TRACE(std::string(encoding->name()) + " day " + std::to_string(6 + day) + " " +
                             weekdays[written]);
                reporter.problems.clear();
                start(*encoding);
                // Days 6 to 9 need a leading zero: day 3 gives "20261209" and day 4 gives
                // "20261210". Every date is later in the same month than start's 3rd, so only the
                // weekday rule can fire.
                const std::string date = "202612" + std::string(day < 4 ? "0" : "") + std::to_string(6 + day);
                checker->dateField(encoding->fromUtf8(date + weekdays[written]), at(4, 1));
                if (written == day) {
                    EXPECT_TRUE(reporter.problems.empty());
                } else {
                    ASSERT_EQ(kinds(), std::vector<ProblemKind>{ProblemKind::WrongWeekday});
                    // The weekday follows the eight date digits of a field starting at column 1,
                    // so it sits at column 9.
                    EXPECT_EQ(reporter.problems[0].column, 9);
                    // The message must name the date's true weekday, not the one written.
                    EXPECT_NE(reporter.problems[0].message.find(std::string("は「") + weekdays[day] + "」です"),
                              std::string::npos);
                }
            }
        }
    }
}

TEST_F(Checker, EachRuleHasItsKindAndSeverity)
{
    // Each row feeds one field after start and must produce exactly one problem of its kind. The
    // wrong weekday row writes 木 for the 4th, a Friday (two days before Sunday the 6th).
    struct Row {
        const char* name;
        std::function<void(DiaryChecker&, const TextEncoding&)> feed;
        ProblemKind kind;
        Severity severity;
    } rows[] = {
        {"bad date", [](auto& c, auto& t) { c.dateField(t.fromUtf8("20261232木"), at(4)); }, ProblemKind::NotADate,
         Severity::Error},
        {"same day", [](auto& c, auto& t) { c.dateField(t.fromUtf8("20261203木"), at(4)); }, ProblemKind::SameDay,
         Severity::Warning},
        {"earlier day", [](auto& c, auto& t) { c.dateField(t.fromUtf8("20261202水"), at(4)); }, ProblemKind::EarlierDay,
         Severity::Warning},
        {"other month", [](auto& c, auto& t) { c.dateField(t.fromUtf8("20270101金"), at(4)); }, ProblemKind::OtherMonth,
         Severity::Warning},
        {"no weekday", [](auto& c, auto& t) { c.dateField(t.fromUtf8("20261204"), at(4)); },
         ProblemKind::WeekdayMissing, Severity::Warning},
        {"wrong weekday", [](auto& c, auto& t) { c.dateField(t.fromUtf8("20261204木"), at(4)); },
         ProblemKind::WrongWeekday, Severity::Warning},
        {"<end>", [](auto& c, auto&) { c.textField("<end>", at(4)); }, ProblemKind::EndMarkerInText, Severity::Warning},
        {"<h4>", [](auto& c, auto&) { c.textField("<h4>x", at(4)); }, ProblemKind::DayHeaderInText, Severity::Warning},
        {"<par>x", [](auto& c, auto&) { c.textField("<par>x", at(4)); }, ProblemKind::MarkerWithText,
         Severity::Warning},
        {"bytes", [](auto& c, auto&) { c.textField("a\xFF", at(4)); }, ProblemKind::InvalidBytes, Severity::Warning},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        reporter.problems.clear();
        start(cp932Encoding());
        row.feed(*checker, cp932Encoding());
        ASSERT_EQ(kinds(), std::vector<ProblemKind>{row.kind});
        EXPECT_EQ(reporter.problems[0].severity, row.severity);
        // No problem fails a run that is not strict; a strict run fails only on errors.
        EXPECT_FALSE(failsRun(reporter.problems[0], false));
        EXPECT_EQ(failsRun(reporter.problems[0], true), row.severity == Severity::Error);
    }
}

TEST_F(Checker, OneFieldRuleWarningALineAndNoneForVerbatimLines)
{
    FieldPlace indented = at(3, 3);
    indented.blanksSkipped = 2;
    indented.endedAtComma = true;
    indented.commaColumn = 5;
    FieldPlace quoted = at(3, 6);
    quoted.quotes = 1;
    quoted.endedAtComma = true;
    quoted.commaColumn = 9;
    start(cp932Encoding());
    checker->textField("ab", indented);
    checker->textField("\"c", quoted);
    EXPECT_EQ(kinds(), std::vector<ProblemKind>{ProblemKind::LeadingBlank});

    reporter.problems.clear();
    // With lines taken verbatim, neither the blanks nor the quote are reported.
    start(cp932Encoding(), LinesSetting::Verbatim);
    checker->textField("ab", indented);
    checker->textField("\"c", quoted);
    EXPECT_TRUE(reporter.problems.empty());
}

// Lines whose bytes the reader proved skip the byte check, and nothing else: every other rule
// still sees them, in both encodings.
TEST_F(Checker, ProvenBytesSkipOnlyTheByteCheck)
{
    const auto proven = [](long column = 1) {
        FieldPlace place = at(4, column);
        place.bytesProven = true;
        return place;
    };
    FieldPlace blank = proven(2);
    blank.blanksSkipped = 1;
    FieldPlace blankAfterComma = proven(4);  // "1, 2": the blank after the comma
    blankAfterComma.blanksSkipped = 1;
    FieldPlace quoteLeftOpen = proven();
    quoteLeftOpen.quotes = 1;
    FieldPlace splitAtComma = proven();
    splitAtComma.endedAtComma = true;
    splitAtComma.commaColumn = 3;
    // A full-width marker after other text (the "。" and "ﾒﾓ" rows) is not a look-alike. "<ddate>",
    // one letter more than "<date>", is still one, while "<dddate>", two more, is not. A skipped
    // blank before an empty field is not reported.
    struct Row {
        const char* line;  // UTF-8
        FieldPlace place;
        std::vector<ProblemKind> kinds;
    } rows[] = {
        {"今日は晴れ。", proven(), {}},
        {"", proven(), {}},
        {"「＜」と書く", proven(), {}},
        {"。＜ｐａｒ＞", proven(), {}},  // the first byte of "＜" in code page 932, not the character
        {"ﾒﾓ＜ｐａｒ＞", proven(), {}},  // the same in UTF-8
        {"＜ｄａｔｅ＞", proven(), {ProblemKind::MarkerLookalike}},
        {"＜ｐａｒ＞", proven(), {ProblemKind::MarkerLookalike}},
        // Blanks do not count towards a look-alike's length; one character more than a marker does.
        {"＜　ｄ　ａ　ｔ　ｅ　＞", proven(), {ProblemKind::MarkerLookalike}},
        {"< d a t e >", proven(), {ProblemKind::MarkerLookalike}},
        {"<ddate>", proven(), {ProblemKind::MarkerLookalike}},
        {"<dddate>", proven(), {}},
        {"<end>", proven(), {ProblemKind::EndMarkerInText}},
        {"<par>と書く", proven(), {ProblemKind::MarkerWithText}},
        {"晴れ", blank, {ProblemKind::LeadingBlank}},
        {"晴れ", blankAfterComma, {}},
        {"", blank, {}},
        {"晴れ", quoteLeftOpen, {ProblemKind::QuoteLost}},
        {"晴れ", splitAtComma, {ProblemKind::SplitAtComma}},
    };
    for (const TextEncoding* encoding : {&cp932Encoding(), &utf8Encoding()}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(encoding->name()) + ": " + row.line);
            reporter.problems.clear();
            start(*encoding);
            checker->textField(encoding->fromUtf8(row.line), row.place);
            EXPECT_EQ(kinds(), row.kinds);
        }
    }
}

// Fields are fed by their role: a field right after "<date>" as a date, "<date>" itself as a
// marker and anything else as text.
TEST_F(Checker, ThePageIsNamedFromTheSecondField)
{
    struct Row {
        std::vector<std::string> fields;  // the first fields; "<date>" is a marker, a field after it a date
        std::vector<ProblemKind> kinds;
    } rows[] = {
        {{"<date>", "20261203木"}, {}},
        {{"", "<date>", "20261203木"}, {ProblemKind::SecondFieldNotADate}},
        {{"intro", "text"}, {ProblemKind::SecondFieldNotADate}},
        {{"<date>", "20/61203木"}, {ProblemKind::UnsafePageName, ProblemKind::NotADate}},
        // Only the second field names the page.
        {{"<date>", "20261203木", "<date>", "x"}, {ProblemKind::NotADate}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fields[0] + " " + row.fields[1]);
        CollectingReporter collected;
        // A fresh checker rather than the fixture's, since start would feed the first fields
        // itself.
        DiaryChecker fresh(cp932Encoding(), LinesSetting::Fields, "2026", "12", collected);
        bool afterDate = false;
        for (std::size_t i = 0; i < row.fields.size(); ++i) {
            const std::string field = sj(row.fields[i]);
            const FieldPlace place = at(static_cast<long>(i) + 1);
            if (afterDate)
                fresh.dateField(field, place);
            else if (field == "<date>")
                fresh.marker(field, place);
            else
                fresh.textField(field, place);
            // Only the field right after a "<date>" is a date; the !afterDate keeps a date field
            // that reads "<date>" from making the next field a date too.
            afterDate = !afterDate && field == "<date>";
        }
        std::vector<ProblemKind> found;
        for (const DiaryProblem& problem : collected.problems)
            found.push_back(problem.kind);
        EXPECT_EQ(found, row.kinds);
    }
}

// Rows with failsEveryRun set fail even a run that is not strict, while the other errors are kept
// in such a run; a strict run fails on all of them.
TEST(DiaryProblems, RunsFailOnPagesThatCannotBeMadeAndStrictRunsOnEveryError)
{
    struct Row {
        ProblemKind kind;
        FailureKind failure;  // how the run names it
        bool failsEveryRun;
    } rows[] = {
        {ProblemKind::DateMissing, FailureKind::ReadPastEnd, true},
        {ProblemKind::ParagraphBeforeDate, FailureKind::NotANumber, true},
        {ProblemKind::UnsafePageName, FailureKind::UnsafePageName, false},
        {ProblemKind::SecondFieldNotADate, FailureKind::NotADate, false},
        {ProblemKind::NotADate, FailureKind::NotADate, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.kind));
        const DiaryProblem problem(row.kind, 7, 1, "m");
        EXPECT_EQ(problem.severity, Severity::Error);
        for (bool strict : {false, true}) {
            FailingReporter reporter(strict);
            if (!row.failsEveryRun && !strict) {
                reporter.report(problem);
                EXPECT_EQ(reporter.takeKept().size(), 1u);
                continue;
            }
            // The failure must carry its own kind, the diary's file name and the problem's line.
            const auto error = thrownError([&] { reporter.report(problem); });
            ASSERT_TRUE(error);
            EXPECT_EQ(error->kind(), row.failure);
            EXPECT_EQ(error->file(), "mirelta.txt");
            EXPECT_EQ(error->line(), 7);
        }
    }
    // A warning never fails a run.
    FailingReporter strict(true);
    strict.report(DiaryProblem(ProblemKind::WrongWeekday, 3, 9, "m"));
    EXPECT_EQ(strict.takeKept().size(), 1u);
}

}  // namespace

// Past the run's limit of kept problems, warnings are only counted, without a message made for
// them; so are errors, which still have their message: a strict run fails on one with it.
TEST(ProblemLimit, ProblemsPastTheLimitAreCounted)
{
    // The number of problems past the limit, all warnings, before the closing date error.
    constexpr long kCounted = 234;
    for (const bool strict : {false, true}) {
        SCOPED_TRACE(strict ? "strict" : "not strict");
        FailingReporter reporter(strict, true);
        DiaryChecker checker(cp932Encoding(), LinesSetting::Fields, "2026", "12", reporter);
        checker.marker("<date>", at(1));
        checker.dateField(cp932Encoding().fromUtf8("20261203木"), at(2));
        long line = 3;
        // Each line from 3 on gives one SplitAtComma warning, from its first field, while its
        // second field is quiet. This yields kMaxKept + 234 warnings.
        for (; line < 3 + static_cast<long>(FailingReporter::kMaxKept) + kCounted; ++line) {
            // "a,b": the first field ends at the comma, the second is quiet.
            FieldPlace first = at(line);
            first.bytesProven = true;
            first.endedAtComma = true;
            first.commaColumn = 2;
            checker.textField("a", first);
            FieldPlace second = at(line, 3);
            second.bytesProven = true;
            checker.textField("b", second);
        }
        // A date field of only "2026" is an error, past the limit; a strict run must still fail on
        // it with its message.
        checker.marker("<date>", at(line));
        checker.dateField("2026", at(line + 1));

        std::vector<DiaryProblem> kept;
        if (strict) {
            try {
                reporter.throwIfFailed();
                ADD_FAILURE() << "a strict run fails on the date";
            } catch (const DiaryFailure& failure) {
                // The failure names the date's line and its text.
                EXPECT_EQ(failure.line(), line + 1);
                EXPECT_NE(std::string(failure.what()).find("2026"), std::string::npos) << failure.what();
                kept = failure.problems;
            }
        } else {
            EXPECT_NO_THROW(reporter.throwIfFailed());
            kept = reporter.takeKept();
        }
        // All kMaxKept kept problems, plus one MoreProblems entry for the rest.
        ASSERT_EQ(kept.size(), FailingReporter::kMaxKept + 1);
        const DiaryProblem& lastKept = kept[FailingReporter::kMaxKept - 1];
        EXPECT_EQ(lastKept.kind, ProblemKind::SplitAtComma);
        EXPECT_EQ(lastKept.line, static_cast<long>(FailingReporter::kMaxKept) + 2);
        EXPECT_FALSE(lastKept.message.empty());
        EXPECT_EQ(kept.back().kind, ProblemKind::MoreProblems);
        // The count covers the 234 extra warnings and the date error, hence kCounted + 1.
        EXPECT_NE(kept.back().message.find(std::to_string(kCounted + 1)), std::string::npos) << kept.back().message;
    }
}
