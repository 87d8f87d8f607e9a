#pragma once
// Collects the latest five calendar days of the diary from the month pages, newest first,
// into the scratch text collectedDays: one block per day, from its day header up to the next
// day header or "<end>". When the first of the five days lies in the previous month, the
// tail of the previous month's page is collected first, then every day of this month's page.
// Each block is also kept as a day record, with the page it came from.

#include "latest_days_window.h"

#include <filesystem>
#include <string>
#include <string_view>

class FieldReader;
class ScratchTexts;
struct RunContext;

class LatestDaysExtractor {
public:
    // `monthPagePath` is where this run's month page (state.monthFile), written but not yet
    // published, can be read.
    LatestDaysExtractor(RunContext& context, std::filesystem::path monthPagePath)
        : context_(context), monthPagePath_(std::move(monthPagePath))
    {
    }

    // Throws FileError when the day is no number, the date is no date, a page cannot be read
    // or a collection finds no "<end>" before the page ends.
    void collect();

private:
    enum class StartRule { Day, Header };

    // Whether any block was collected.
    bool scan(const std::string& pageName, StartRule rule, std::string_view startText = {},
              LatestDaysWindow::DayRange range = {});
    bool passesDayRule(std::string_view field, std::string_view startText, LatestDaysWindow::DayRange range);
    void collectFrom(std::string_view startField, bool continues);
    static void appendRest(FieldReader& input, ScratchTexts& scratch);
    void closeCollection();

    RunContext& context_;
    std::filesystem::path monthPagePath_;
};
