/*
 * Drives checkDiary over folders built in a work folder and compares each formatted diagnostic
 * with the exact text a user would see. The DiaryCheck fixture writes the default templates and a
 * diary, then formats every collected problem as named beside mirelta.txt. Most tests are tables
 * of rows, each row a diary and the lines it must produce. Other tests pin the column of a
 * problem, the order of several, what mirelta.toml settings silence or change, and the month pages
 * a run would leave alone. CheckAndRun checks, folder by folder, that the check reports an error
 * exactly when runGeneration throws.
 */
#include "diary_check.h"

#include "file_error.h"
#include "generation_run.h"
#include "run_state.h"
#include "scratch_texts.h"
#include "test_folder.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// check() does not catch FileError, so a diary the check cannot read fails the test except under
// EXPECT_THROW; unlike the charset fixture it keeps every problem, the diary's own included.
class DiaryCheck : public WorkFolder {
protected:
    // The diagnostics for mirelta.txt holding `diary` (bytes), as --check prints them.
    std::vector<std::string> check(const std::string& diary)
    {
        // Templates are written on every call, so a mirelta.toml put beforehand stays in place, as
        // the verbatim and marks tests rely on.
        putTemplates();
        put("mirelta.txt", diary);
        CollectingReporter reporter;
        checkDiary(folder_, reporter);
        std::vector<std::string> lines;
        for (const DiaryProblem& problem : reporter.problems)
            lines.push_back(formatProblem(problem, "mirelta.txt"));
        return lines;
    }
};

// The shared advice ending the comma and leading-blank warnings; the quote warning ends
// differently, suggesting &quot; first.
constexpr const char* kQuoteOrVerbatim = "行全体を\"\"で囲むか、mirelta.toml に lines = \"verbatim\" と書いてください";

// One row per fault, each diary alone in mirelta.txt, so a row's expected lines are the check's
// whole output.
TEST_F(DiaryCheck, EachProblemWithItsPlace)
{
    // second holds a further line for the same fault: "20/61203木" yields the page-name error at
    // column 1 before the date error at column 3, where the '/' stands.
    struct Row {
        std::vector<std::string> diary;  // UTF-8 lines
        std::string diagnostic;
        std::string second = {};  // a further diagnostic of the same fault, if any
    } rows[] = {
        // Errors
        {{"<par>", "20261203木", "<date>", "20261203木"},
         "mirelta.txt:1:1: error: 段落番号がありません: "
         "最初の<date>より前の<par>です。前に「<date>」と日付を書いてください"},
        {{"<date>", "20261203木", "<date>"},
         "mirelta.txt:3:1: error: 「<date>」の後に日付がありません: 次の行に日付 (例: 20261203水) を書いてください"},
        {{"<date>", "2026122水"},
         "mirelta.txt:2:8: error: 日付「2026122水」が正しくありません: 1-8文字目は年月日の数字8桁です (例: "
         "20261203水)。8文字目の「水」は数字ではありません"},
        {{"<date>", "2026112８日"},
         "mirelta.txt:2:8: error: 日付「2026112８日」が正しくありません: 1-8文字目は年月日の数字8桁です (例: "
         "20261203水)。8文字目の全角数字「８」を半角「8」にしてください"},
        {{"<date>", "２0261203木"},
         "mirelta.txt:2:1: error: 日付「２0261203木」が正しくありません: 1-8文字目は年月日の数字8桁です (例: "
         "20261203水)。1文字目の全角数字「２」を半角「2」にしてください"},
        {{"<date>", "202612"},
         "mirelta.txt:2:7: error: 日付「202612」が正しくありません: 1-8文字目は年月日の数字8桁です (例: "
         "20261203水)。7文字目がありません: 数字が6桁しかありません"},
        {{"<date>", "20271341水"},
         "mirelta.txt:2:5: error: 日付「20271341水」が正しくありません: 月「13」はありません: 01-12にしてください"},
        {{"<date>", "20270141水"},
         "mirelta.txt:2:7: error: 日付「20270141水」が正しくありません: 2027年01月に41日はありません: "
         "01-31にしてください"},
        {{"<date>", "20250229土"},
         "mirelta.txt:2:7: error: 日付「20250229土」が正しくありません: 2025年02月に29日はありません: "
         "01-28にしてください"},
        {{"<date>", "00001201水"},
         "mirelta.txt:2:1: error: 日付「00001201水」が正しくありません: 年「0000」はありません: "
         "0001-9999にしてください"},
        {{"<date>", "20/61203木"},
         "mirelta.txt:2:1: error: ページ名「20/612_1.html」は使えません (「/」「\\」NUL は使えません): 2行目に日付 "
         "(例: "
         "20261203水) を書いてください",
         "mirelta.txt:2:3: error: 日付「20/61203木」が正しくありません: 1-8文字目は年月日の数字8桁です (例: "
         "20261203水)。3文字目の「/」は数字ではありません"},
        {{"", "<date>", "20261203木"},
         "mirelta.txt:2:1: error: "
         "2番目のフィールド「<date>」は日付ではありませんが、ページ名「<date>_1.html」はここから"
         "作られます: 1行目に「<date>」、2行目に日付 (例: 20261203水) を書いてください"},
        // Warnings about dates
        {{"<date>", "20270111火"},
         "mirelta.txt:2:9: warning: 曜日「火」が日付と合いません: 2027年01月11日は「月」です"},
        {{"<date>", "20270111"}, "mirelta.txt:2:9: warning: 曜日がありません: 日付の後に「月」を書いてください"},
        {{"<date>", "20270111Mon"},
         "mirelta.txt:2:11: warning: 曜日「Mon」が日付と合いません: 2027年01月11日は「月」です。曜日は漢字一文字「月」"
         "で書いてください (全角で、英字や半角カナではなく)"},
        {{"<date>", "20270111ｹﾞﾂ"},
         "mirelta.txt:2:11: warning: 曜日「ｹﾞﾂ」が日付と合いません: 2027年01月11日は「月」です。曜日は漢字一文字「月」"
         "で書いてください (全角で、英字や半角カナではなく)"},
        {{"<date>", "20261203木", "<date>", "20261202水"},
         "mirelta.txt:4:1: warning: 前の日 (2026年12月03日, 2行目) より前の日です: 日は古い順に書いてください"},
        {{"<date>", "20261203木", "<date>", "20261203木"},
         "mirelta.txt:4:1: warning: 同じ日が2行目にもあります: 一日は一つの「<date>」にまとめてください"},
        {{"<date>", "20261231木", "<date>", "20270101金"},
         "mirelta.txt:4:1: warning: 2027年01月の日ですが、ページは202612_1.htmlです: この日へのリンクは 202701_1.html "
         "を指します。月が変わったら mirelta --new-month で新しい mirelta.txt を始めてください"},
        // Lines that look like markers
        {{"<date>", "20261203木", "＜ｄａｔｅ＞"},
         "mirelta.txt:3:1: warning: 「＜ｄａｔｅ＞」は<date>に似ていますが、印ではなく本文になります: 印は「<date>」"
         "(半角小文字、空白なし) だけの行です"},
        {{"<date>", "20261203木", "<DATE>"},
         "mirelta.txt:3:1: warning: 「<DATE>」は<date>に似ていますが、印ではなく本文になります: 印は「<date>」"
         "(半角小文字、空白なし) だけの行です"},
        {{"<date>", "20261203木", "< par>"},
         "mirelta.txt:3:1: warning: 「< par>」は<par>に似ていますが、印ではなく本文になります: 印は「<par>」"
         "(半角小文字、空白なし) だけの行です"},
        {{"<date>", "20261203木", "<date >"},
         "mirelta.txt:3:1: warning: 「<date >」は<date>に似ていますが、印ではなく本文になります: 印は「<date>」"
         "(半角小文字、空白なし) だけの行です"},
        {{"<date>", "20261203木", "<pat>"},
         "mirelta.txt:3:1: warning: 「<pat>」は<par>に似ていますが、印ではなく本文になります: 印は「<par>」"
         "(半角小文字、空白なし) だけの行です"},
        {{"<date>", "20261203木", "<date>20261204金"},
         "mirelta.txt:3:1: warning: 「<date>」の後に同じ行で続きがあるので、印ではなく本文になります: "
         "「<date>」だけの行に"
         "して、続きは次の行に書いてください"},
        // Content lines the field rules change
        {{"<date>", "20261203木", "<par>", "朝から雨,午後は晴れ"},
         std::string("mirelta.txt:4:5: warning: この行はページではカンマで分かれます: ") + kQuoteOrVerbatim},
        {{"<date>", "20261203木", "<par>", "  字下げ"},
         std::string("mirelta.txt:4:1: warning: 行頭の空白はページでは取り除かれます: ") + kQuoteOrVerbatim},
        {{"<date>", "20261203木", "<par>", "\"はい\"と言った"},
         "mirelta.txt:4:1: warning: 引用符「\"」はページでは取り除かれます: 「&quot;」と書くか、mirelta.toml に lines "
         "= "
         "\"verbatim\" と書いてください"},
        // Content lines that shape the index
        {{"<date>", "20261203木", "<end>"},
         "mirelta.txt:3:1: warning: 本文の行「<end>」は index.html に載せる日の取り出しをここで止めます: "
         "「&lt;end&gt;」と"
         "書いてください"},
        {{"<date>", "20261203木", "<h4>見出し"},
         "mirelta.txt:3:1: warning: 「<h4>」で始まる本文の行は index.html では日の見出しとして扱われます: "
         "「<H4>」と大文字で"
         "書いてください"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.diagnostic);
        // Expected lines in report order: a second diagnostic must follow the first, since the
        // vectors compare in order.
        std::vector<std::string> expected = {row.diagnostic};
        if (!row.second.empty())
            expected.push_back(row.second);
        EXPECT_EQ(check(sjLines(row.diary)), expected);
    }
}

// The third line is 雨, a, then byte 0xFF: columns count characters, so 雨 (two bytes in code page
// 932) is column 1 and 0xFF column 3; here it is a warning, where the UTF-8 rows of CheckAndRun
// expect an error.
TEST_F(DiaryCheck, BytesOutsideTheEncodingAreFoundByColumn)
{
    EXPECT_EQ(
        check(sjLines({"<date>", "20261203木"}) + sj("雨") + "a\xFF\r\n"),
        std::vector<std::string>{"mirelta.txt:3:3: warning: cp932の文字でないバイト 0xFF があります: mirelta.txt を "
                                 "cp932 で保存し直してください"});
}

// In "雨,雪",  <pat> the comma inside the quotes (column 3) does not split the line, the one after
// the closing quote does, at column 6, and <pat> follows two blanks at column 9.
TEST_F(DiaryCheck, ColumnsCountCharactersAcrossFieldsOfALine)
{
    // The second field of the line starts after a quoted field with a comma in it, and the
    // marker look-alike after it is found at its own column.
    EXPECT_EQ(check(sjLines({"<date>", "20261203木", "\"雨,雪\",  <pat>"})),
              (std::vector<std::string>{
                  std::string("mirelta.txt:3:6: warning: この行はページではカンマで分かれます: ") + kQuoteOrVerbatim,
                  "mirelta.txt:3:9: warning: 「<pat>」は<par>に似ていますが、印ではなく本文になります: 印は「<par>」"
                  "(半角小文字、空白なし) だけの行です"}));
}

TEST_F(DiaryCheck, SeveralProblemsInFileOrder)
{
    const auto lines = check(sjLines({"<date>", "20270111火", "<par>", "＜ｐａｒ＞", "<date>", "20270141水", "<par>",
                                      "a,b", "<end>", "<date>", "20270212木"}));
    std::vector<std::string> places;
    for (const std::string& line : lines)
        places.push_back(line.substr(0, line.find(": ", line.find(": ") + 1)));
    // The diary's eleventh line carries two warnings, column 1 before column 9: problems come in
    // line order and within a line by column, and the error at 6:7 (day 41) sits among the
    // warnings rather than first.
    EXPECT_EQ(places, (std::vector<std::string>{"mirelta.txt:2:9: warning", "mirelta.txt:4:1: warning",
                                                "mirelta.txt:6:7: error", "mirelta.txt:8:2: warning",
                                                "mirelta.txt:9:1: warning", "mirelta.txt:11:1: warning",
                                                "mirelta.txt:11:9: warning"}));
}

TEST_F(DiaryCheck, FieldRuleWarningsGoWithVerbatimLines)
{
    // The setting stays for check(), which writes templates and the diary only; with it the comma,
    // indentation and quote lines draw no warning.
    put("mirelta.toml", "lines = \"verbatim\"\n");
    EXPECT_TRUE(check(sjLines({"<date>", "20261203木", "<par>", "a,b", "  indented", "\"quoted\" text"})).empty());
}

TEST_F(DiaryCheck, CleanDiariesReportNothing)
{
    putTemplates();
    // putDiary takes date and text pairs; the third text is quoted whole, so its comma stays
    // inside one field and draws no warning.
    putDiary({{"20261201火", "晴れ。"}, {"20261202水", "<a href=\"x.html\">リンク</a>"}, {"20261231木", "\"a,b\""}});
    CollectingReporter reporter;
    checkDiary(folder_, reporter);
    EXPECT_TRUE(reporter.problems.empty());
}

// A day of another month is a problem only where the run leaves it on the diary's page: in a folder
// with marks a later month's day goes on its own month's page, and only an earlier month's day is
// warned about (beginning a new month would not fix that).
TEST_F(DiaryCheck, OtherMonthWarningsFollowWhereTheRunPublishesTheDay)
{
    // Shared pieces of the other-month warning; the new-month advice is expected only in the row
    // without marks.
    const std::string otherMonth = "の日ですが、ページは202612_1.htmlです: この日へのリンクは ";
    const std::string newMonth = "。月が変わったら mirelta --new-month で新しい mirelta.txt を始めてください";
    struct Row {
        const char* name;
        bool marks;
        std::vector<std::string> diary;  // UTF-8 lines
        std::vector<std::string> diagnostics;
    } rows[] = {
        {"a later month, no marks",
         false,
         {"<date>", "20261203木", "<date>", "20270101金"},
         {"mirelta.txt:4:1: warning: 2027年01月" + otherMonth + "202701_1.html を指します" + newMonth}},
        {"a later month, marks", true, {"<date>", "20261203木", "<date>", "20270101金"}, {}},
        {"two later months, marks", true, {"<date>", "20261203木", "<date>", "20270101金", "<date>", "20270201月"}, {}},
        {"an earlier month, marks",
         true,
         {"<date>", "20261201火", "<date>", "20261130月"},
         {"mirelta.txt:4:1: warning: 前の日 (2026年12月01日, 2行目) より前の日です: 日は古い順に書いてください",
          "mirelta.txt:4:1: warning: 2026年11月" + otherMonth + "202611_1.html を指します"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Written as empty rather than removed, so a previous row's marks = true is overwritten
        // before each check.
        put("mirelta.toml", row.marks ? "marks = true\n" : "");
        EXPECT_EQ(check(sjLines(row.diary)), row.diagnostics);
    }
}

// When the diary brings a new month page and the month templates list the months, a month page
// without a kept diary keeps its old list: the check names it, as the run does, and a kept diary
// for that month takes the warning away.
TEST_F(DiaryCheck, NamesTheMonthPagesARunWouldLeaveAsTheyWere)
{
    putTemplates();
    put("mirelta.toml", "marks = true\n");
    put("header_tuki.txt", "<ul>\r\n<!-- mirelta:months -->\r\n</ul>\r\n");
    // Three old month pages; October has a kept diary in archive and December is the diary's own
    // page, so only November can be named.
    put("202610_1.html", "old\r\n");
    put("202611_1.html", "old\r\n");
    put("202612_1.html", "old\r\n");
    std::filesystem::create_directories(folder_ / "archive");
    put("archive/202610.txt", sjLines(diaryLines({{"20261001木", "十月。"}})));
    const std::vector<std::string> december = {"<date>", "20261230水", "<date>", "20261231木"};
    std::vector<std::string> intoJanuary = december;
    // A 2027-01 day brings a new month page, the case in which the check names pages.
    intoJanuary.insert(intoJanuary.end(), {"<date>", "20270101金"});
    const std::string left =
        "mirelta.txt: warning: 実行しても 202611_1.html はそのままです "
        "(前後の月が変わりましたが、この月の日記は archive にありません)";
    struct Row {
        const char* name;
        std::vector<std::string> diary;
        bool novemberKept;
        std::vector<std::string> diagnostics;
    } rows[] = {
        {"no new month", december, false, {}},
        {"a new month, November not kept", intoJanuary, false, {left}},
        {"a new month, November kept", intoJanuary, true, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // November's kept diary is removed before every row so the kept row's file does not reach
        // later rows or the run below.
        std::filesystem::remove(folder_ / "archive/202611.txt");
        if (row.novemberKept)
            put("archive/202611.txt", sjLines(diaryLines({{"20261101日", "十一月。"}})));
        put("mirelta.txt", sjLines(row.diary));
        CollectingReporter reporter;
        checkDiary(folder_, reporter);
        std::vector<std::string> lines;
        for (const DiaryProblem& problem : reporter.problems)
            lines.push_back(formatProblem(problem, "mirelta.txt"));
        EXPECT_EQ(lines, row.diagnostics);
    }

    // The run leaves the page the check named, and then the month is there: nothing more to name.
    std::filesystem::remove(folder_ / "archive/202611.txt");
    put("mirelta.txt", sjLines(intoJanuary));
    RunState state;
    FakeHost host;
    ScratchTexts scratch;
    // A fresh state, host and scratch: the run shares nothing with the checks above.
    const RunResult result = runGeneration(folder_, state, host, scratch);
    // The run keeps exactly the page the check named, and its bytes stay "old\r\n".
    EXPECT_EQ(result.keptPages, std::vector<std::string>{"202611_1.html"});
    EXPECT_EQ(get("202611_1.html"), "old\r\n");
    CollectingReporter after;
    checkDiary(folder_, after);
    EXPECT_TRUE(after.problems.empty());
}

TEST_F(DiaryCheck, TheSampleReportsNothing)
{
    CollectingReporter reporter;
    checkDiary(MIRELTA_EXAMPLES, reporter);
    EXPECT_TRUE(reporter.problems.empty());
}

// The check and a run agree on each folder: the check reports an error exactly when the run fails.
class CheckAndRun : public WorkFolder {
protected:
    using Files = std::map<std::string, std::string>;  // name -> bytes

    // The first error as --check prints it (a file it cannot read as "FILE: error: ..."), or the
    // first warning when there is no error, or empty.
    std::string check()
    {
        // Errors outrank a FileError, which outranks warnings: the first Error problem returns at
        // once, else the FileError text, else the first warning, else empty.
        CollectingReporter reporter;
        std::string unreadable;
        try {
            checkDiary(folder_, reporter);
        } catch (const FileError& failure) {
            // Built as "FILE: error: message", so the missing-template row expects "tuki.txt:
            // error: " as the start.
            unreadable = failure.file() + ": error: " + failure.what();
        }
        std::string warning;
        for (const DiaryProblem& problem : reporter.problems) {
            if (problem.severity == Severity::Error)
                return formatProblem(problem, "mirelta.txt");
            if (warning.empty())
                warning = formatProblem(problem, "mirelta.txt");
        }
        return unreadable.empty() ? warning : unreadable;
    }
    // The run's failure, or empty when it succeeds.
    std::string run()
    {
        RunState state;
        FakeHost host;
        ScratchTexts scratch;
        try {
            runGeneration(folder_, state, host, scratch);
        } catch (const FileError& failure) {
            // Only what() is returned, without the file; rows look at nothing but whether it is
            // empty.
            return failure.what();
        }
        return {};
    }
};

TEST_F(CheckAndRun, TheCheckReportsAsAnErrorWhatFailsARun)
{
    // The UTF-8 byte order mark; the first row's diary begins with it and is reported with utf-8
    // errors with no setting in the folder.
    const std::string bom = "\xEF\xBB\xBF";
    const Files utf8Templates = {{"header_tuki.txt", "<html><title>月の日記</title>\r\n"},
                                 {"footer_tuki.txt", "<p>おわり</p></html>\r\n"},
                                 {"header_index.txt", "<html><title>最新の日記</title>\r\n"},
                                 {"footer_index.txt", "<p>おわり</p></html>\r\n"},
                                 {"tuki.txt", "<a href=\"202611_1.html\">先月</a>\r\n"}};
    // The same templates converted by sj for code page 932 folders; a row's utf8 flag picks which
    // set the folder gets.
    Files cp932Templates;
    for (const auto& [name, text] : utf8Templates)
        cp932Templates[name] = sj(text);
    // UTF-8 text; rows of code page 932 folders pass it through sj.
    const std::string diary = "<date>\r\n20261201火\r\n<par>\r\n雨のち晴れ\r\n";
    // Fields longer than a reader holds at once (1 MiB) come in parts that may cut a character.
    const std::string longUtf8 = std::string(700000, 'x') + [] {
        std::string text;
        for (int i = 0; i < 300000; ++i)
            text += "あ";
        return text;
    }();
    // One 'a' then 600000 two-byte characters, 1,200,001 bytes, so the parts may end inside a
    // character.
    const std::string longCp932 = "a" + [] {
        std::string text;
        for (int i = 0; i < 600000; ++i)
            text += "\x82\xA0";  // あ
        return text;
    }();

    // missing names a template erased after the row's files are laid over; an empty name erases
    // nothing.
    struct Row {
        const char* what;
        Files files;               // over the templates of the folder's encoding
        bool utf8;                 // the templates in UTF-8, else in code page 932
        std::string checkStart;    // how the check's first error (or else warning) starts
        bool error;                // the check finds an error; the run fails exactly then
        std::string missing = {};  // a template left out
    } rows[] = {
        {"a UTF-8 diary with one byte that is not UTF-8",
         {{"mirelta.txt", bom + "<date>\r\n20261201火\r\n<par>\r\n雨\xFF\r\n"}},
         true,
         "mirelta.txt:4:2: error: utf-8の文字でないバイト 0xFF",
         true},
        {"the same in a folder set to UTF-8",
         {{"mirelta.txt", "<date>\r\n20261201火\r\n<par>\r\n雨\xFF\r\n"}, {"mirelta.toml", "encoding = \"utf-8\"\n"}},
         true,
         "mirelta.txt:4:2: error: utf-8の文字でないバイト 0xFF",
         true},
        {"a code page 932 diary behind a UTF-8 byte order mark",
         {{"mirelta.txt", bom + sj(diary)}},
         false,
         "mirelta.txt:2:9: error: utf-8の文字でないバイト 0x89",
         true},
        {"a code page 932 folder with a byte that is none of its characters",
         {{"mirelta.txt", sj(diary) + "a\xFF\r\n"}},
         false,
         "mirelta.txt:5:2: warning: cp932の文字でないバイト 0xFF",
         false},
        {"a UTF-8 template with a byte that is not UTF-8",
         {{"mirelta.txt", diary}, {"footer_index.txt", "<p>おわり\xFF</p>\r\n"}},
         true,
         "footer_index.txt: error: ",
         true},
        {"a missing template", {{"mirelta.txt", diary}}, true, "tuki.txt: error: ", true, "tuki.txt"},
        {"a UTF-16 diary", {{"mirelta.txt", "\xFF\xFE<\0d\0"}}, true, "mirelta.txt: error: ", true},
        {"a setting refused",
         {{"mirelta.txt", diary}, {"mirelta.toml", "lines = \"poetry\"\n"}},
         true,
         "mirelta.toml: error: ",
         true},
        {"a page name refused",
         {{"mirelta.txt", "<date>\r\n20/61203木\r\n"}},
         true,
         "mirelta.txt:2:1: error: ページ名「20/612_1.html」は使えません",
         true},
        {"a diary without a date marker",
         {{"mirelta.txt", "晴れ\r\n20261201火\r\n"}},
         true,
         "mirelta.txt: error: 「<date>」がひとつもありません",
         true},
        {"a date field over 1 MiB",
         {{"mirelta.txt", "<date>\r\n20261201" + std::string((1 << 20) + 1, 'x') + "\r\n"}},
         true,
         "mirelta.txt: error: ",
         true},
        {"an error of the check in a folder that asks for strict runs",
         {{"mirelta.txt", "<date>\r\n20261301火\r\n"}, {"mirelta.toml", "strict = true\n"}},
         true,
         "mirelta.txt:2:5: error: 日付「20261301火」が正しくありません",
         true},
        {"a long UTF-8 line, a character cut by the reader's parts",
         {{"mirelta.txt", diary + longUtf8 + "\r\n"}},
         true,
         "",
         false},
        {"a long UTF-8 line with a byte that is not UTF-8 after its first part",
         {{"mirelta.txt", bom + diary + longUtf8 + "\xFF\r\n"}},
         true,
         "mirelta.txt:5:1000001: error: utf-8の文字でないバイト 0xFF",
         true},
        {"a long code page 932 line, a character cut by the reader's parts",
         {{"mirelta.txt", sj(diary) + longCp932 + "\r\n"}},
         false,
         "",
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row starts from an empty folder, so a mirelta.toml from one row, such as strict =
        // true, cannot reach the next.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        Files files = row.utf8 ? utf8Templates : cp932Templates;
        for (const auto& [name, bytes] : row.files)
            files[name] = bytes;
        files.erase(row.missing);
        for (const auto& [name, bytes] : files)
            put(name, bytes);
        const std::string found = check();
        // An empty checkStart compares two empty strings, so the long-line rows only require that
        // the check finds no error.
        EXPECT_EQ(found.substr(0, row.checkStart.size()), row.checkStart);
        // An error is any output holding ": error: ", whether a reported problem or a file the
        // check could not read.
        const bool checkError = found.find(": error: ") != std::string::npos;
        EXPECT_EQ(checkError, row.error) << found;
        const std::string failure = run();
        // The run must fail exactly where the check found an error; the cp932 row with byte 0xFF
        // is the case where the check only warns and the run succeeds.
        EXPECT_EQ(!failure.empty(), row.error) << failure;
    }
}

TEST_F(DiaryCheck, UnreadableDiaryFails)
{
    CollectingReporter reporter;
    // The work folder holds no mirelta.txt yet.
    EXPECT_THROW(checkDiary(folder_, reporter), FileError);
    // A diary of one field, fewer than the two fields checkDiary needs, fails as well.
    put("mirelta.txt", "<date>\r\n");
    EXPECT_THROW(checkDiary(folder_, reporter), FileError);
}

}  // namespace
