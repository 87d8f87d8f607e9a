#include "new_month.h"

#include "calendar_text.h"
#include "copy_files.h"
#include "file_error.h"
#include "input_file.h"
#include "line_writer.h"
#include "message_text.h"
#include "month_split.h"
#include "new_files.h"
#include "page_lines.h"
#include "page_time.h"
#include "run_context.h"
#include "site_pages.h"
#include "start_up.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <system_error>

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kPiece = 64 * 1024;

// YYYYMM of a year of four and a month of two ASCII digits (01-12), or none.
std::optional<int> yearMonthNumber(const std::string& year, const std::string& month)
{
    if (year.size() != 4 || month.size() != 2)
        return std::nullopt;
    int value = 0;
    for (const char c : year + month) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value % 100 < 1 || value % 100 > 12)
        return std::nullopt;
    return value;
}

// Two digits for a month or a day in the English messages ("2027-01"); the Japanese write "1月".
std::string twoDigits(unsigned number)
{
    return (number < 10 ? "0" : "") + std::to_string(number);
}

// The month as the messages show it: %1 the year, %2 the month, %3 the month in two digits.
std::string monthText(int yearMonth)
{
    const auto month = static_cast<unsigned>(yearMonth % 100);
    return page::filledMessage(MIRELTA_TR("NewMonth", "%1-%3"),
                               {std::to_string(yearMonth / 100), std::to_string(month), twoDigits(month)});
}

// The kept days' lines are the diary's lines only where no later day came between them.
FileError withDiaryLine(const FileError& error, const MonthSplit& split)
{
    if (error.file() != page::kDiarySource || error.line() <= 0)
        return error;
    return FileError(error.kind(), error.file(), split.diaryLineOf(error.line()), error.detail());
}

}  // namespace

NewMonthResult startNewMonth(const std::filesystem::path& folder, RunState& state, RunHost& host, ScratchTexts& scratch,
                             RunOptions options)
{
    options.publish = false;  // the pages of a finished month are not published by a command here
    FolderRun run(folder, state, host, scratch, options);
    RunContext& context = run.context();
    readYearMonth(context);
    context.diary.close();
    const std::optional<int> diaryMonth = yearMonthNumber(state.year, state.month);
    if (!diaryMonth)
        throw FileError(FailureKind::NotADate, std::string(page::kDiarySource), state.yearMonthLine,
                        MIRELTA_TR("NewMonth", "the first date gives no year and month; a new month cannot start"));
    const std::optional<std::chrono::sys_days> today = pageDay();
    if (!today)
        throw FileError(FailureKind::ClockFailed, std::string(page::kDiarySource));
    const std::chrono::year_month_day day(*today);
    const int todayMonth = static_cast<int>(day.year()) * 100 + static_cast<int>(static_cast<unsigned>(day.month()));
    char todayDigits[16];
    std::snprintf(todayDigits, sizeof todayDigits, "%04d%02u%02u", static_cast<int>(day.year()),
                  static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));

    // A new diary renamed over a link would end it, and an editor on what it names would then
    // write into a file no longer read.
    std::error_code linkError;
    if (std::filesystem::symlink_status(context.diaryPath(), linkError).type() == std::filesystem::file_type::symlink)
        throw MonthRefused(MIRELTA_TR("NewMonth",
                                      "mirelta.txt is a link, which a new mirelta.txt would end, so no "
                                      "new month is started. Nothing was changed"));
    // The kept diary goes into archive/, which may not lead out of the folder.
    const std::filesystem::path archiveFolder = folder / "archive";
    const InputFolder archiveKind = inputFolder(archiveFolder);
    if (archiveKind == InputFolder::LeadsOut)
        throw MonthRefused(
            MIRELTA_TR("NewMonth", "archive is a link that leads out of the folder. Nothing was changed"));
    if (archiveKind == InputFolder::NotFolder)
        throw MonthRefused(MIRELTA_TR("NewMonth", "archive is not a folder. Nothing was changed"));

    NewMonthResult result;
    const std::string archiveName = state.year + state.month + ".txt";
    result.archive = "archive/" + archiveName;

    // Both new files are written in full, as temporaries, before anything is put in place.
    LineWriter kept;
    kept.open(folder, archiveName);
    LineWriter diary;
    diary.open(folder, std::string(page::kDiarySource));
    MonthSplit split(*diaryMonth, kept, diary);
    {
        InputFile input(context.diaryPath(), std::string(page::kDiarySource));
        // Both files are as private as the diary was, before a byte is written into them.
        for (const LineWriter* file : {&kept, &diary})
            if (std::filesystem::permissions(file->tempPath(), input.permissions(), linkError); linkError)
                throw systemError(FailureKind::WriteFailed,
                                  file == &kept ? "archive/" + archiveName : std::string(page::kDiarySource),
                                  linkError.value());
        const auto buffer = std::make_unique<char[]>(kPiece);
        bool first = true;
        for (std::size_t got; (got = input.read(buffer.get(), kPiece)) > 0; first = false) {
            std::string_view bytes(buffer.get(), got);
            if (first && &context.text() == &utf8Encoding() && bytes.starts_with(kByteOrderMark)) {
                kept.write(kByteOrderMark);
                diary.write(kByteOrderMark);
                bytes.remove_prefix(kByteOrderMark.size());
            }
            split.add(bytes);
            context.eventPoint();
        }
        split.finish();
    }
    result.movedDays = split.movedDates().size();
    if (result.movedDays == 0 && *diaryMonth >= todayMonth)
        throw MonthRefused(page::filledMessage(
            MIRELTA_TR("NewMonth",
                       "It is not a new month yet: mirelta.txt is the diary of %1, and today is "
                       "%2-%5-%6. Nothing was changed"),
            {monthText(*diaryMonth), std::to_string(static_cast<int>(day.year())),
             std::to_string(static_cast<unsigned>(day.month())), std::to_string(static_cast<unsigned>(day.day())),
             twoDigits(static_cast<unsigned>(day.month())), twoDigits(static_cast<unsigned>(day.day()))}));

    // Today's day opens the new diary, after any days moved there, unless one of them is today.
    const auto& moved = split.movedDates();
    if (std::find(moved.begin(), moved.end(), todayDigits) == moved.end()) {
        const std::string lineEnd =
            !split.lineEnd().empty() ? split.lineEnd() : (&context.text() == &utf8Encoding() ? "\n" : "\r\n");
        if (!split.laterEndsLine())
            diary.write(lineEnd);
        diary.write(std::string(page::kDateMarker) + lineEnd + todayDigits +
                    context.text().fromUtf8(japaneseWeekday(*today)) + lineEnd + std::string(page::kParagraphMarker) +
                    lineEnd + lineEnd);
        result.todayAdded = true;
    }
    kept.close();
    diary.close();

    // A kept month diary already there must be this one, byte for byte.
    const std::filesystem::path archivePath = archiveFolder / archiveName;
    std::error_code error;
    const std::filesystem::file_type archiveType = std::filesystem::symlink_status(archivePath, error).type();
    if (archiveType != std::filesystem::file_type::not_found) {
        if (archiveType != std::filesystem::file_type::regular ||
            !sameBytes(archivePath, result.archive, kept.tempPath(), result.archive))
            throw MonthRefused(page::filledMessage(
                MIRELTA_TR("NewMonth", "%1 is there already with other content. Nothing was changed"),
                {result.archive}));
        result.archiveKept = true;
    }

    // The finished month's pages come from the days it keeps.
    std::vector<DiaryProblem> warnings;
    if (context.settings.marks) {
        // The site as the files now are: the finished month from the days it keeps, the new
        // diary's months, and the months whose links change with them; the index and the feed.
        // Messages name the old diary's lines, which are still where they were.
        SitePagesPlan plan;
        plan.diary = diary.tempPath();
        plan.diaryLineOf = [&split](long line) { return split.diaryLineOfLater(line); };
        plan.kept = keptMonthDiariesOf(folder);
        const PageMonth finished{*diaryMonth / 100, *diaryMonth % 100};
        plan.kept[finished] = KeptMonthDiary{kept.tempPath(), std::string(page::kDiarySource),
                                             [&split](long line) { return split.diaryLineOf(line); }};
        plan.alwaysWrite.insert(finished);
        SitePagesResult site = addSitePages(run, plan);
        warnings = std::move(site.warnings);
        for (auto& [shown, warning] : site.keptWarnings) {
            if (shown != page::kDiarySource)
                warning.file = shown;
            warnings.push_back(std::move(warning));
        }
        result.pagesLeft = std::move(site.leftAsTheyWere);
    } else {
        try {
            warnings = run.addDiary(kept.tempPath(), true);
        } catch (const FileError& failure) {
            throw withDiaryLine(failure, split);
        }
        for (DiaryProblem& warning : warnings)
            if (warning.line > 0)
                warning.line = split.diaryLineOf(warning.line);
    }

    // The kept diary first, then the pages, then the new diary over the old one.
    bool folderMade = false;
    if (!result.archiveKept) {
        if (archiveKind == InputFolder::Missing) {
            if (!std::filesystem::create_directory(archiveFolder, error) && error)
                throw systemError(FailureKind::WriteFailed, "archive", error.value());
            folderMade = true;
        }
        if (const int failure = linkNewName(kept.stage(), archivePath)) {
            if (folderMade)
                std::filesystem::remove(archiveFolder, error);
            if (failure == EEXIST)
                throw MonthRefused(page::filledMessage(
                    MIRELTA_TR("NewMonth", "%1 is there already with other content. Nothing was changed"),
                    {result.archive}));
            throw systemError(FailureKind::WriteFailed, result.archive, failure);
        }
    }
    try {
        result.run = run.publish(std::move(warnings));
    } catch (...) {
        if (!result.archiveKept)
            std::filesystem::remove(archivePath, error);
        if (folderMade)
            std::filesystem::remove(archiveFolder, error);
        throw;
    }
    diary.publish();
    syncFolder(folder);
    context.status(page::filledMessage(result.archiveKept ? MIRELTA_TR("NewMonth",
                                                                       "Moved the diary of %2 to %1 (one with the same "
                                                                       "content was there already)")
                                                          : MIRELTA_TR("NewMonth", "Moved the diary of %2 to %1"),
                                       {result.archive, monthText(*diaryMonth)}));
    if (result.movedDays > 0)
        context.status(
            page::filledMessage(MIRELTA_TR("NewMonth", "Moved %1 days of later months to the new mirelta.txt"),
                                {std::to_string(result.movedDays)}));
    context.status(result.todayAdded
                       ? page::filledMessage(MIRELTA_TR("NewMonth", "Started a new mirelta.txt: %1"), {todayDigits})
                       : MIRELTA_TR("NewMonth", "Started a new mirelta.txt"));
    if (context.settings.marks)
        context.status(page::filledMessage(MIRELTA_TR("NewMonth",
                                                      "Brought the pages in line with the files now: %1 "
                                                      "files (without waiting for the next run, no link "
                                                      "is broken)"),
                                           {std::to_string(result.run.pages.size())}));
    return result;
}
