#pragma once
// Where the days of the month page a run converted stand in it, and what the lines of each day
// can be read back as: the latest days' read-back of the page may then begin at the first day
// that can matter instead of the page's first byte. Kept by the converter, used by the
// extractor; plain data, without files.

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct ConvertedDays {
    struct Day {
        std::uint64_t offset = 0;  // the page's byte where the day's lines begin
        long lines = 0;            // the page's lines before it, counted from the first day's
        std::string header;        // its day header line
        // The two-digit texts ("00"-"99") that a field of the day's lines may be read back as; with
        // `otherFields`, its lines may be read back as other short fields, of which nothing is known.
        std::bitset<100> twoDigitFields;
        bool otherFields = false;
    };

    std::string pageName;   // the month page; empty when none is recorded
    bool complete = false;  // the conversion ran to its end: every day is recorded
    std::vector<Day> days;
    std::uint64_t endOffset = 0;  // where the converted lines end (a day of its own, with no header)
    long endLines = 0;

    // Notes a text line of the last day as the page shows it. The read-back takes it as one field
    // as it stands unless `split` (a field that was quoted in the diary, read back by the field
    // rules, which may split it at a comma and drop blanks and quotes).
    // Inline: it runs for every text line.
    void noteLine(std::string_view line, bool split)
    {
        if (split || line.size() == 2)
            noteShortOrSplitLine(line, split);
    }

    // More days than a month page holds are not recorded: the read-back then reads the whole page.
    static constexpr std::size_t kMostDays = 1024;

private:
    void noteShortOrSplitLine(std::string_view line, bool split);
};
