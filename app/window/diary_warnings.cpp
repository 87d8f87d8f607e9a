/*
 * Turns diary problems into UTF-8 lines for the window's status log. warningLines caps the list at
 * ten problems and adds one line counting the rest. checkCountLine counts the errors and treats
 * every other severity as a warning.
 */
#include "diary_warnings.h"

#include "diary_check.h"
#include "message_catalogue.h"
#include "message_text.h"
#include "page_lines.h"

std::vector<std::string> warningLines(const std::vector<DiaryProblem>& warnings)
{
    constexpr std::size_t kShown = 10;
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < warnings.size() && i < kShown; ++i)
        lines.push_back("注意: " + formatProblem(warnings[i], page::kDiarySource));
    // With 13 warnings, for example, ten lines are listed, then a line saying 3 more.
    if (warnings.size() > kShown)
        lines.push_back(std::string(page::kNotePrefix) +
                        filled(translate("Window", "%1 more (mirelta --check shows them all)"),
                               {std::to_string(warnings.size() - kShown)}));
    return lines;
}

std::string checkCountLine(const std::vector<DiaryProblem>& problems)
{
    std::size_t errors = 0;
    for (const DiaryProblem& problem : problems)
        errors += problem.severity == Severity::Error ? 1 : 0;
    return std::string(page::kNotePrefix) + filled(translate("Window", "diary check: errors: %1, warnings: %2"),
                                                   {std::to_string(errors), std::to_string(problems.size() - errors)});
}
