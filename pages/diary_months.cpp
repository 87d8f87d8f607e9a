/*
 * Splits the diary by month once it turns out to hold days that a MonthSplit moves out of the
 * run's month. Each pass feeds a file through a MonthSplit in 64 KiB pieces, which divides the
 * bytes between a kept sink and a later sink and reports the dates it moved. splitDiaryMonths
 * repeats the pass on each later file, at the earliest month it holds, so each part gets its own
 * temporary file and a function that maps its lines back through the chain of splits to diary
 * lines. A first pass into null sinks settles the common case where nothing moves.
 */
#include "diary_months.h"

#include "input_file.h"
#include "line_writer.h"
#include "month_split.h"
#include "run_context.h"

#include <algorithm>
#include <memory>

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kPiece = 64 * 1024;

// Passes the file at `path` through `split`, a byte order mark of a UTF-8 folder to `kept` only.
void feed(RunContext& context, const std::filesystem::path& path, const std::string& shown, MonthSplit& split,
          LineSink& kept)
{
    InputFile input(path, shown);
    const auto buffer = std::make_unique<char[]>(kPiece);
    bool first = true;
    // A read of 0 bytes ends the loop; `first` is cleared after the first piece, so only a mark at
    // the very start of the file is looked for.
    for (std::size_t got; (got = input.read(buffer.get(), kPiece)) > 0; first = false) {
        std::string_view bytes(buffer.get(), got);
        // The mark goes straight to `kept` and is cut from the piece, so the split never sees it;
        // a code page 932 folder passes those bytes on to the split.
        if (first && &context.text() == &utf8Encoding() && bytes.starts_with(kByteOrderMark)) {
            kept.write(kByteOrderMark);
            bytes.remove_prefix(kByteOrderMark.size());
        }
        split.add(bytes);
        // One event point per piece read, not per line.
        context.eventPoint();
    }
    split.finish();
}

int numberOf(PageMonth month)
{
    // For example 1999 and 12 give 199912, the number a MonthSplit is built with.
    return month.year * 100 + month.month;
}

// The month of a moved day's "YYYYMMDD".
PageMonth monthOfDate(const std::string& date)
{
    return {std::stoi(date.substr(0, 4)), std::stoi(date.substr(4, 2))};
}

}  // namespace

std::optional<PageMonth> diaryMonthOf(std::string_view year, std::string_view month)
{
    if (year.size() != 4 || month.size() != 2)
        return std::nullopt;
    int value = 0;
    for (const char c : std::string(year) + std::string(month)) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    // For "1999" and "12" the loop builds 199912: value % 100 is the month (12) and value / 100
    // the year (1999); month 00 or 13, or year 0000, gives no month.
    if (value % 100 < 1 || value % 100 > 12 || value / 100 < 1)
        return std::nullopt;
    return PageMonth{value / 100, value % 100};
}

bool daysOnOwnMonthPages(const RunContext& context)
{
    return context.settings.marks && diaryMonthOf(context.state.year, context.state.month).has_value();
}

std::set<PageMonth> diaryMonthsOf(RunContext& context, const std::filesystem::path& diary, const std::string& shown,
                                  PageMonth diaryMonth)
{
    NullSink kept;
    NullSink later;
    MonthSplit probe(numberOf(diaryMonth), kept, later);
    feed(context, diary, shown, probe, kept);
    // The run's own month is in the set even when the diary holds no day of it.
    std::set<PageMonth> months{diaryMonth};
    for (const std::string& date : probe.movedDates())
        months.insert(monthOfDate(date));
    return months;
}

std::vector<DiaryMonthPart> splitDiaryMonths(RunContext& context, const std::filesystem::path& diary,
                                             const std::string& shown, PageMonth diaryMonth,
                                             const std::filesystem::path& tempFolder)
{
    const auto sameLine = [](long line) { return line; };
    // Most runs find no later day: one reading that writes nothing tells.
    {
        NullSink kept;
        NullSink later;
        MonthSplit probe(numberOf(diaryMonth), kept, later);
        feed(context, diary, shown, probe, kept);
        // Nothing moved: the diary itself is the only part, its lines are the diary's own and no
        // temporary file is held.
        if (probe.movedDates().empty())
            return {DiaryMonthPart{diaryMonth, diary, sameLine, nullptr}};
    }

    std::vector<DiaryMonthPart> parts;
    std::filesystem::path rest = diary;
    std::function<long(long)> restLineOf = sameLine;
    PageMonth month = diaryMonth;
    // Each round writes to diary-<number>.txt and diary-later-<piece>.txt; the piece counter keeps
    // the later files' names apart across rounds.
    for (int piece = 0;; ++piece) {
        auto kept = std::make_shared<LineWriter>();
        kept->open(tempFolder, "diary-" + std::to_string(numberOf(month)) + ".txt");
        auto later = std::make_shared<LineWriter>();
        later->open(tempFolder, "diary-later-" + std::to_string(piece) + ".txt");
        auto split = std::make_shared<MonthSplit>(numberOf(month), *kept, *later);
        feed(context, rest, shown, *split, *kept);
        kept->close();
        later->close();
        // The lambda holds the split and the mapping so far, so a line of this kept file goes back
        // through every earlier split to its diary line.
        parts.push_back({month, kept->tempPath(),
                         [split, restLineOf](long line) { return restLineOf(split->diaryLineOf(line)); }, kept});
        if (split->movedDates().empty())
            break;
        // The later side is split again at the earliest month it holds.
        const auto& moved = split->movedDates();
        // The dates are compared as strings; for digit strings of one width that is date order, so
        // the earliest moved day's month is taken.
        month = monthOfDate(*std::min_element(moved.begin(), moved.end()));
        rest = later->tempPath();
        restLineOf = [split, restLineOf](long line) { return restLineOf(split->diaryLineOfLater(line)); };
        // The later file lives until the next round has read it: as long as this part.
        auto both = std::make_shared<std::pair<std::shared_ptr<LineWriter>, std::shared_ptr<LineWriter>>>(kept, later);
        // An aliasing pointer: it points at the kept writer but shares ownership of `both`, so the
        // later writer is released only with this part.
        parts.back().file = std::shared_ptr<LineWriter>(both, kept.get());
    }
    return parts;
}
