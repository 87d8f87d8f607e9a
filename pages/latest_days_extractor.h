#pragma once
// Collects the latest five calendar days of the diary from the month pages, newest first,
// into the scratch text collectedDays: one block per day, from its day header up to the next
// day header or "<end>". When the first of the five days lies in the previous month, the
// tail of the previous month's page is collected first, then every day of this month's page.

#include <string>
#include <string_view>

class LineWriter;
struct RunContext;

class LatestDaysExtractor {
public:
    // `monthPage` is this run's month page, written but not yet published: it is read from its
    // temporary file.
    LatestDaysExtractor(RunContext& context, const LineWriter& monthPage) : context_(context), monthPage_(monthPage) {}

    // Throws FileError when the day is no number, the date is no date, a page cannot be read
    // or a collection finds no "<end>" before the page ends.
    void collect();

private:
    enum class StartRule { Day, Header };
    // Day headers within this range pass the day rule too.
    struct DayRange {
        double first;
        double last;
    };

    void scan(const std::string& pageName, StartRule rule, std::string_view startText = {},
              DayRange range = {0, -1});
    bool passesDayRule(std::string_view field, std::string_view startText, DayRange range);
    void collectFrom(std::string_view startField);
    void closeCollection();

    RunContext& context_;
    const LineWriter& monthPage_;
};
