/*
 * Writes a run's report to standard output. begin() clears the once-a-run flag and starts the
 * steady clock that written() reads for the elapsed time, so begin() comes first in each run.
 * reading() prints at most once until the next begin(), status() drops the window's fixed progress
 * lines, and quiet mode keeps only the paths that written() prints.
 */
#include "run_report.h"

#include "message_catalogue.h"
#include "status_messages.h"

#include <cstdio>
#include <ctime>
#include <iostream>

namespace {

// "HH:MM:SS " in local time.
std::string timeOfDayNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // "HH:MM:SS " needs nine characters plus the terminator, which fits in the sixteen here.
    char text[16];
    std::strftime(text, sizeof text, "%H:%M:%S ", &local);
    return text;
}

// The window's fixed progress lines, which the command line leaves out.
bool windowProgressLine(std::string_view message)
{
    // Only whole messages match, so a notice that merely contains one of these lines is still
    // printed.
    for (const char* line :
         {status::kStartUp, status::kSearchingPages, status::kDeletedPages, status::kReadingMonthHeader,
          status::kConverting, status::kConverted, status::kMonthPageDone, status::kWritingIndex,
          status::kCollectingDays, status::kIndexDone, status::kRunDone}) {
        if (message == line)
            return true;
    }
    return false;
}

}  // namespace

void RunReport::status(std::string_view message)
{
    if (!quiet_ && !windowProgressLine(message))
        std::cout << message << '\n' << std::flush;
}

void RunReport::begin()
{
    readingSaid_ = false;
    began_ = std::chrono::steady_clock::now();
}

void RunReport::reading(const std::filesystem::path& file)
{
    // Only begin() clears the flag, so a second call within the same run prints nothing.
    if (quiet_ || readingSaid_)
        return;
    readingSaid_ = true;
    const std::string prefix = timeOfDay_ ? timeOfDayNow() : std::string();
    std::cout << prefix << filled(translate("RunReport", "read %1"), {file.native()}) << '\n' << std::flush;
}

void RunReport::say(const std::string& line)
{
    if (!quiet_)
        std::cout << line << '\n' << std::flush;
}

void RunReport::written(const std::vector<std::filesystem::path>& pages)
{
    // Quiet output is the bare native paths, with no translated words, count or timing.
    if (quiet_) {
        for (const std::filesystem::path& page : pages)
            std::cout << page.native() << '\n';
        std::cout << std::flush;
        return;
    }
    for (const std::filesystem::path& page : pages)
        std::cout << filled(translate("RunReport", "wrote %1"), {page.native()}) << '\n';
    // The elapsed time is taken in seconds as a double and printed to two places, so 1.237 s shows
    // as 1.24.
    const auto took = std::chrono::duration<double>(std::chrono::steady_clock::now() - began_);
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f", took.count());
    std::cout << filled(translate("RunReport", "done: %1 files in %2 s"), {std::to_string(pages.size()), seconds})
              << '\n'
              << std::flush;
}
