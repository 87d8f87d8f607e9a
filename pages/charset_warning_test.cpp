// The charsets the header templates declare, against the encoding the pages are written in: the
// check and every run warn at the template's line, and a declaration that decides an ASCII
// diary's folder leaves nothing to warn about.

#include "diary_check.h"
#include "file_error.h"
#include "folder_encoding.h"
#include "run_folder.h"
#include "run_setup.h"
#include "utf8.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using Files = std::map<std::string, std::string>;  // name -> bytes

// ASCII only: no weekday, which the check warns about in mirelta.txt (left out below).
const std::string kAsciiDiary = "<date>\r\n20261201\r\n<par>\r\nhello\r\n";
// The short form of the declaration; where a template uses it, the warnings suggest the fix in the
// same form, such as <meta charset="Shift_JIS">.
const std::string kUtf8Meta = "<meta charset=\"utf-8\">\r\n";
// The http-equiv form; warnings about a template written this way suggest content="text/html;
// charset=..." instead, and the declared name shows lower-cased in them, as charset=shift_jis.
const std::string kSjisContentType = "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">\r\n";

// Both helpers read folder_ as the row left it, keep only problems that name a file of their own
// (the templates), and format them as named beside mirelta.txt, so the check's output and the
// run's compare line for line.
class CharsetWarnings : public RunFolder {
protected:
    // What --check prints about the templates, with a file it cannot read as its last line.
    std::vector<std::string> check()
    {
        CollectingReporter reporter;
        std::vector<std::string> lines;
        // checkDiary throws FileError for a template it cannot read; catching it lets the check's
        // output end with that failure instead of failing the test.
        try {
            checkDiary(folder_, reporter);
        } catch (const FileError& failure) {
            reporter.report(DiaryProblem(Severity::Error, failure.kind(), 0, 1, failure.what()));
            reporter.problems.back().file = failure.file();
        }
        // Problems with an empty file are about mirelta.txt itself and are dropped, so each row
        // lists template lines only.
        for (const DiaryProblem& problem : reporter.problems)
            if (!problem.file.empty())
                lines.push_back(formatProblem(problem, "mirelta.txt"));
        return lines;
    }

    // The run's warnings about the templates as batch prints them, or its failure.
    std::vector<std::string> runWarnings()
    {
        std::vector<std::string> lines;
        try {
            // The fixture's state is passed so that after a run that does not throw, the test can
            // read the encoding it settled on.
            for (const DiaryProblem& problem : runGeneration(folder_, state, host, scratch).warnings)
                if (!problem.file.empty())
                    lines.push_back(formatProblem(problem, "mirelta.txt"));
        } catch (const FileError& failure) {
            // Once the run throws, the warnings it gathered are not returned, only this line,
            // which is why failing rows compare just the check's last line.
            lines.push_back(failure.file() + ": error: " + failure.what());
        }
        return lines;
    }
};

// Each row is a whole folder: the check's lines are compared in full, the run's warnings must
// equal them unless the run fails, and the run's chosen encoding must match the row.
TEST_F(CharsetWarnings, DeclaredCharsetsAgainstThePages)
{
    // Half-width katakana in code page 932 that happen to be valid UTF-8 (C3 A8).
    const std::string kanaDiary = sj("<date>\r\n20261201\r\n<par>\r\nﾃｨ\r\n");
    // The rows using this diary rest on it reading as UTF-8: with no setting, the third row
    // expects the run to choose utf-8 for it.
    ASSERT_TRUE(utf8::isValid(kanaDiary));
    struct Row {
        const char* what;
        Files files;  // over one-line ASCII templates
        const char* encoding;
        std::vector<std::string> check;  // every line the check prints
        bool runFails = false;           // else the run warns as the check does
    } rows[] = {
        {"ASCII diary and ASCII templates declaring utf-8: UTF-8 pages, nothing to warn about",
         {{"mirelta.txt", kAsciiDiary}, {"header_tuki.txt", "<head>\r\n" + kUtf8Meta}, {"header_index.txt", kUtf8Meta}},
         "utf-8",
         {}},
        {"code page 932 diary, templates declaring utf-8",
         {{"mirelta.txt", sj("<date>\r\n20261201火\r\n<par>\r\n雨\r\n")},
          {"header_tuki.txt", "<head>\r\n" + kUtf8Meta},
          {"header_index.txt", kUtf8Meta}},
         "cp932",
         {"header_tuki.txt:2:1: warning: header_tuki.txt は charset=utf-8 と書いていますが、ページは Shift_JIS "
          "で書かれます: <meta charset=\"Shift_JIS\"> にしてください。ページを UTF-8 にするなら、mirelta.txt "
          "とテンプレートを UTF-8 で保存してください",
          "header_index.txt:1:1: warning: header_index.txt は charset=utf-8 と書いていますが、ページは Shift_JIS "
          "で書かれます: <meta charset=\"Shift_JIS\"> にしてください。ページを UTF-8 にするなら、mirelta.txt "
          "とテンプレートを UTF-8 で保存してください"}},
        {"code page 932 diary of half-width katakana that is valid UTF-8, Shift_JIS templates",
         {{"mirelta.txt", kanaDiary}, {"header_tuki.txt", kSjisContentType}, {"header_index.txt", kSjisContentType}},
         "utf-8",
         {"header_tuki.txt:1:1: warning: header_tuki.txt は charset=shift_jis と書いていますが、ページは UTF-8 "
          "で書かれます: content=\"text/html; charset=UTF-8\" にしてください。mirelta.txt が Shift_JIS "
          "で書かれているなら、mirelta.toml に encoding = \"cp932\" と書いてください",
          "header_index.txt:1:1: warning: header_index.txt は charset=shift_jis と書いていますが、ページは UTF-8 "
          "で書かれます: content=\"text/html; charset=UTF-8\" にしてください。mirelta.txt が Shift_JIS "
          "で書かれているなら、mirelta.toml に encoding = \"cp932\" と書いてください"}},
        {"the same diary with encoding = \"cp932\": nothing to warn about",
         {{"mirelta.txt", kanaDiary},
          {"mirelta.toml", "encoding = \"cp932\"\n"},
          {"header_tuki.txt", kSjisContentType},
          {"header_index.txt", kSjisContentType}},
         "cp932",
         {}},
        {"the same diary in Japanese Shift_JIS templates: the warning tells why the run fails",
         {{"mirelta.txt", kanaDiary},
          {"header_tuki.txt", sj("<title>あいう</title>" + kSjisContentType)},
          {"header_index.txt", kSjisContentType}},
         "utf-8",
         {"header_tuki.txt:1:19: warning: header_tuki.txt は charset=shift_jis と書いていますが、ページは UTF-8 "
          "で書かれます: content=\"text/html; charset=UTF-8\" にしてください。mirelta.txt が Shift_JIS "
          "で書かれているなら、mirelta.toml に encoding = \"cp932\" と書いてください",
          "header_index.txt:1:1: warning: header_index.txt は charset=shift_jis と書いていますが、ページは UTF-8 "
          "で書かれます: content=\"text/html; charset=UTF-8\" にしてください。mirelta.txt が Shift_JIS "
          "で書かれているなら、mirelta.toml に encoding = \"cp932\" と書いてください",
          "header_tuki.txt: error: UTF-8 として正しくないバイトがあります: header_tuki.txt 1行目"},
         true},
        {"templates that disagree: the second is warned even where it matches the pages",
         {{"mirelta.txt", kAsciiDiary}, {"header_tuki.txt", kUtf8Meta}, {"header_index.txt", kSjisContentType}},
         "cp932",
         {"header_tuki.txt:1:1: warning: header_tuki.txt は charset=utf-8 と書いていますが、ページは Shift_JIS "
          "で書かれます: <meta charset=\"Shift_JIS\"> にしてください。ページを UTF-8 にするなら、mirelta.txt "
          "とテンプレートを UTF-8 で保存してください",
          "header_index.txt:1:1: warning: header_index.txt は charset=shift_jis と書いていますが、header_tuki.txt "
          "の1行目は charset=utf-8 と書いています: ページは Shift_JIS で書かれます。どちらも content=\"text/html; "
          "charset=Shift_JIS\" にしてください"}},
        {"an unknown charset beside utf-8, after Japanese text on its line",
         {{"mirelta.txt", kAsciiDiary},
          {"header_tuki.txt", kUtf8Meta},
          {"header_index.txt", "<p>\r\n<title>日記</title><meta charset=\"EUC-JP\">\r\n"}},
         "utf-8",
         {"header_index.txt:2:18: warning: header_index.txt は charset=euc-jp と書いていますが、header_tuki.txt "
          "の1行目は charset=utf-8 と書いています: ページは UTF-8 で書かれます。どちらも <meta charset=\"UTF-8\"> "
          "にしてください"}},
        {"both templates declaring a charset the program does not know",
         {{"mirelta.txt", kAsciiDiary},
          {"header_tuki.txt", "<meta charset=\"EUC-JP\">\r\n"},
          {"header_index.txt", "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=EUC-JP\">\r\n"}},
         "cp932",
         {"header_tuki.txt:1:1: warning: header_tuki.txt は charset=euc-jp と書いていますが、ページは Shift_JIS "
          "で書かれます: <meta charset=\"Shift_JIS\"> にしてください",
          "header_index.txt:1:1: warning: header_index.txt は charset=euc-jp と書いていますが、ページは Shift_JIS "
          "で書かれます: content=\"text/html; charset=Shift_JIS\" にしてください"}},
        {"a set encoding is not second-guessed",
         {{"mirelta.txt", kAsciiDiary},
          {"mirelta.toml", "encoding = \"utf-8\"\n"},
          {"header_tuki.txt", kSjisContentType}},
         "utf-8",
         {"header_tuki.txt:1:1: warning: header_tuki.txt は charset=shift_jis と書いていますが、ページは UTF-8 "
          "で書かれます: content=\"text/html; charset=UTF-8\" にしてください"}},
        {"two names of code page 932 agree",
         {{"mirelta.txt", kAsciiDiary},
          {"header_tuki.txt", kSjisContentType},
          {"header_index.txt", "<meta charset=\"Windows-31J\">"}},
         "cp932",
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row starts from an empty folder, so the fourth row's mirelta.toml with encoding =
        // "cp932" cannot reach the fifth, whose warnings say the pages are written in UTF-8.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        // Default templates first, then the row's files over them: a row's header_tuki.txt
        // replaces the default, and templates it does not name stay.
        putTemplates();
        for (const auto& [name, bytes] : row.files)
            put(name, bytes);
        // Columns count characters, not bytes: in the fifth row <title>あいう</title> is 18
        // characters, so the meta after it is at 1:19; likewise <title>日記</title> puts the EUC-JP
        // meta at 2:18.
        EXPECT_EQ(check(), row.check);
        std::vector<std::string> expected = row.check;
        // A failing run yields one line, its error, which the check gives as its last line; the
        // encoding is not compared for such a row.
        if (row.runFails) {
            EXPECT_EQ(runWarnings(), std::vector<std::string>{expected.back()});
            continue;
        }
        EXPECT_EQ(runWarnings(), expected);
        // For example cp932 for the code page 932 diary whose templates declare utf-8: the pages
        // follow the diary, and the templates are warned about.
        EXPECT_EQ(state.encoding->name(), row.encoding);
    }
}

// The pages of a folder whose templates declare UTF-8 are UTF-8 throughout, the Japanese
// pieces a run writes included, next to last month's UTF-8 page.
TEST_F(CharsetWarnings, AsciiFolderDeclaringUtf8WritesUtf8Pages)
{
    putTemplates();
    put("header_tuki.txt", kUtf8Meta);
    put("header_index.txt", kUtf8Meta);
    put("mirelta.txt", kAsciiDiary);
    put("202611_1.html", "<p>先月の日記</p>\r\n");
    EXPECT_TRUE(runWarnings().empty());
    const std::string page = get("202612_1.html");
    // The diary is ASCII, so this Japanese heading does not come from it; the whole page being
    // valid UTF-8 shows the run wrote such pieces in UTF-8.
    EXPECT_NE(page.find("12月の日記</h3>"), std::string::npos);
    EXPECT_TRUE(utf8::isValid(page));
    EXPECT_TRUE(utf8::isValid(get("index.html")));
}

// Named as the diary is, so that an editor started where the user gave the folder finds it.
TEST(CharsetWarningPlace, ATemplateIsNamedBesideTheDiary)
{
    DiaryProblem problem(ProblemKind::CharsetDiffers, 3, 5, "m");
    problem.file = "header_tuki.txt";
    // The parent of site/mirelta.txt is site, so the template is named site/header_tuki.txt.
    EXPECT_EQ(formatProblem(problem, "site/mirelta.txt"), "site/header_tuki.txt:3:5: warning: m");
    // A bare diary name has an empty parent, leaving the template's own name.
    EXPECT_EQ(formatProblem(problem, "mirelta.txt"), "header_tuki.txt:3:5: warning: m");
    problem.file.clear();
    EXPECT_EQ(formatProblem(problem, "site/mirelta.txt"), "site/mirelta.txt:3:5: warning: m");
}

TEST(CharsetWarningSamples, TheSampleFoldersWarnAboutNothing)
{
    // String literal concatenation forms the second folder's name; a FileError from either folder
    // escapes and fails the test.
    for (const char* folder : {MIRELTA_EXAMPLES, MIRELTA_EXAMPLES "-utf8"}) {
        SCOPED_TRACE(folder);
        CollectingReporter reporter;
        checkDiary(folder, reporter);
        EXPECT_TRUE(reporter.problems.empty());
    }
}

}  // namespace
