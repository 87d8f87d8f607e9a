// The preview's problems after a failed run: the run's message and the check's problems, each once.

#include "serve_runner.h"

#include <gtest/gtest.h>

namespace {

const std::string kBadDate = "日付「2027020X火」が正しくありません: 8文字目の「X」は数字ではありません";

TEST(ServeProblems, EachProblemIsListedOnce)
{
    const DiaryProblem badDate(ProblemKind::NotADate, 10, 8, kBadDate);
    const DiaryProblem otherLine(ProblemKind::NotADate, 14, 8, kBadDate);
    // The run's form names the place as "mirelta.txt 10行目", which matches badDate's file and line,
    // and it contains badDate's words.
    const std::string runFailure = "日付に変換できません: mirelta.txt 10行目 (" + kBadDate + ")";
    // This is the check's form, file:line:column, which is how each listed problem is printed.
    const std::string checkLine = "mirelta.txt:10:8: error: " + kBadDate + "\n";
    const struct Case {
        const char* name;
        std::string failure;
        std::vector<DiaryProblem> problems;
        std::string expected;
    } cases[] = {
        {"the run stopped at the check's problem", runFailure, {badDate}, checkLine},
        {"the run's message already in the check's form",
         "mirelta.txt:10:1: error: " + runFailure + "\n",
         {badDate},
         checkLine},
        {"the same words on another line are another problem",
         runFailure,
         {badDate, otherLine},
         checkLine + "mirelta.txt:14:8: error: " + kBadDate + "\n"},
        {"a message that names none of them comes first",
         "日付に変換できません: mirelta.txt 3行目 (" + kBadDate + ")",
         {badDate},
         "日付に変換できません: mirelta.txt 3行目 (" + kBadDate + ")\n" + checkLine},
        {"a problem the check finds twice",
         "テンプレートを読めません: footer_tuki.txt",
         {badDate, badDate},
         "テンプレートを読めません: footer_tuki.txt\n" + checkLine},
    };
    // In the last case the doubled problem is shown once, because its line is already in the text.
    // The failure stays, since it names neither the place nor the words.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(withDiaryProblems(c.failure, c.problems), c.expected);
    }
}

}  // namespace
