#pragma once
// Collects the latest five calendar days of the diary from the month pages, newest first,
// into the scratch text collectedDays: one block per day, from its day header up to the next
// day header or "<end>". When the first of the five days lies in the previous month, the
// tail of the previous month's page is collected first, then every day of this month's page.
// Each block is also kept as a day record, with the page it came from. A page of the previous
// month is read in its own encoding, and its blocks are converted to the folder's.
// Other counts than the five calendar days (`[index] latest` and `by`) take the dated day
// headers of this month's page and of as many earlier month pages in the output folder as
// needed: the latest N calendar days, or the latest N days that have an entry.

#include "field_reader.h"
#include "latest_days_window.h"
#include "text_encoding.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
    // From the start of the first day of this run's page (byte `from`) straight to byte `to`, a
    // day's start `lines` lines on.
    struct DayJump {
        std::uint64_t from = 0;
        std::uint64_t to = 0;
        long lines = 0;
    };

    void collectFiveDays();
    void collectLatest();
    // The dated day headers of a page up to its "<end>", in file order (their dates).
    std::vector<std::chrono::sys_days> dayHeaders(const std::string& pageName);
    // Collects the blocks of the page's dated day headers whose place in `wanted` is true.
    void scanSelected(const std::string& pageName, const std::vector<bool>& wanted);
    void openPage(const std::string& pageName);
    void closePage();

    // Whether any block was collected.
    bool scan(const std::string& pageName, StartRule rule, std::string_view startText = {},
              LatestDaysWindow::DayRange range = {});
    bool passesDayRule(std::string_view field, std::string_view startText, LatestDaysWindow::DayRange range);
    // Where the scan of `pageName` for the day rule may leave out days that cannot pass, if it may.
    std::optional<DayJump> dayJump(const std::string& pageName, std::string_view startText,
                                   LatestDaysWindow::DayRange range);
    void collectFrom(std::string_view startField, bool continues);
    void appendRest(FieldReader& input, ScratchTexts& scratch);
    void closeCollection();
    // The next field of the page being scanned, in the run's encoding.
    std::string_view readField();
    std::string_view readFieldPart();
    std::string_view converted(std::string_view piece, bool continues);

    RunContext& context_;
    std::filesystem::path monthPagePath_;
    const TextEncoding* convertFrom_ = nullptr;  // the page's encoding, when it is not the run's
    std::string converted_;
    std::string heldBack_;           // the last characters of a part, converted with the next part
    FieldReader::Rules inputRules_;  // of the input reader before a page was opened
};
