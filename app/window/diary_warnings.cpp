#include "diary_warnings.h"

#include "diary_check.h"
#include "page_lines.h"

std::vector<std::string> warningLines(const std::vector<DiaryProblem>& warnings)
{
    constexpr std::size_t kShown = 10;
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < warnings.size() && i < kShown; ++i)
        lines.push_back("注意: " + formatProblem(warnings[i], page::kDiarySource));
    if (warnings.size() > kShown)
        lines.push_back("注意: ほかに" + std::to_string(warnings.size() - kShown) +
                        "件あります (mirelta --check ですべて見られます)");
    return lines;
}

std::string checkCountLine(const std::vector<DiaryProblem>& problems)
{
    std::size_t errors = 0;
    for (const DiaryProblem& problem : problems)
        errors += problem.severity == Severity::Error ? 1 : 0;
    return "注意: 日記の確認: エラー" + std::to_string(errors) + "件、警告" + std::to_string(problems.size() - errors) +
           "件";
}
