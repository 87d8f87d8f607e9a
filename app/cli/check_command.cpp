/*
 * Checks a folder's diary and prints each problem on standard output as FILE:LINE:COLUMN, then a
 * count of errors and warnings. checkDiary hands its problems to PrintingReporter, which prints
 * and counts them. A FileError that stops the check is printed the same way and counted as one
 * more error. The exit status follows the error count alone, so warnings alone never make it 1.
 */
#include "check_command.h"

#include "diary_check.h"
#include "file_error.h"
#include "message_catalogue.h"
#include "page_lines.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

namespace {

// Prints each problem as it is found and counts them.
class PrintingReporter final : public ProblemReporter {
public:
    explicit PrintingReporter(std::string fileName) : fileName_(std::move(fileName)) {}
    void report(const DiaryProblem& problem) override
    {
        std::cout << formatProblem(problem, fileName_) << '\n';
        // Picks the counter to increment: any severity other than Error counts as a warning.
        ++(problem.severity == Severity::Error ? errors : warnings);
    }

    long errors = 0;
    long warnings = 0;

private:
    std::string fileName_;
};

}  // namespace

int runCheckCommand(const std::filesystem::path& folder, bool named)
{
    // Named as the user reaches it, so that an editor finds the file from where it was started.
    const std::string fileName =
        named ? (folder / page::kDiarySource).lexically_normal().string() : std::string(page::kDiarySource);
    PrintingReporter printer(fileName);
    try {
        checkDiary(folder, printer);
    } catch (const FileError& failure) {
        const bool inDiary = failure.file() == page::kDiarySource;
        DiaryProblem problem{Severity::Error, failure.kind(), inDiary ? failure.line() : 0, 1, failure.what()};
        std::cout << formatProblem(problem, inDiary ? fileName : (folder / failure.file()).string()) << '\n';
        ++printer.errors;
    }
    std::cout << "mirelta: "
              << filled(translate("CheckCommand", "errors: %1, warnings: %2"),
                        {std::to_string(printer.errors), std::to_string(printer.warnings)})
              << '\n'
              << std::flush;
    // For example, 0 errors and 12 warnings give status 0, while one unreadable settings file
    // gives 1.
    return printer.errors > 0 ? 1 : 0;
}
