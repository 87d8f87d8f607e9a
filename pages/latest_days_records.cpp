#include "latest_days_records.h"

#include "calendar_text.h"
#include "diary_converter.h"
#include "diary_months.h"
#include "display_text.h"
#include "file_error.h"
#include "latest_days_window.h"
#include "page_lines.h"
#include "run_context.h"
#include "run_setup.h"
#include "scratch_texts.h"
#include "start_up.h"
#include "status_messages.h"

#include <algorithm>
#include <set>

namespace {

constexpr std::string_view kLineEnd = "\r\n";

std::string pageNameOf(PageMonth month)
{
    return page::monthPageName(std::to_string(10000 + month.year).substr(1),
                               std::to_string(100 + month.month).substr(1));
}

// A kept diary converted for its days fails only where a run over it would; what the check
// warns about is for the run that makes its page.
class FailuresOnly final : public ProblemReporter {
public:
    void report(const DiaryProblem& problem) override
    {
        if (failsRun(problem, false))
            failing_.report(problem);
    }
    bool wantsMessage(Severity severity) const override { return severity == Severity::Error; }
    void reportWithoutMessage(ProblemKind kind, long line, long column) override
    {
        if (severityOf(kind) == Severity::Error)
            report(DiaryProblem(kind, line, column, std::string()));
    }

private:
    FailingReporter failing_;
};

}  // namespace

void LatestDaysRecords::setKept(std::map<PageMonth, KeptMonthDiary> kept)
{
    kept_ = std::move(kept);
}

const std::map<PageMonth, KeptMonthDiary>& LatestDaysRecords::kept(const RunContext& context)
{
    if (!kept_) {
        kept_.emplace();
        for (const std::string& name : page::keptMonthDiaries(context.folder))
            if (const auto month =
                    diaryMonthOf(std::string_view(name).substr(0, 4), std::string_view(name).substr(4, 2)))
                (*kept_)[*month] = KeptMonthDiary{context.folder / "archive" / name, "archive/" + name, {}};
    }
    return *kept_;
}

bool LatestDaysRecords::wantsRecording(const RunContext& context, const std::string& pageName)
{
    const std::optional<PageMonth> month = monthOfPageName(pageName);
    if (!month)
        return true;
    const auto& diaries = kept(context);
    const auto at = diaries.find(*month);
    return at == diaries.end() || at->second.path != context.diaryPath();
}

void LatestDaysRecords::beginMonth(const std::string& pageName)
{
    recording_ = &(months_[pageName] = Month{});
    inDay_ = false;
}

void LatestDaysRecords::beginDay(std::optional<std::chrono::sys_days> date)
{
    if (!recording_)
        return;
    // The line end before the next day's header is no part of the day before it.
    if (inDay_ && recording_->days.back().size >= kLineEnd.size())
        recording_->days.back().size -= kLineEnd.size();
    recording_->days.push_back({date, spool_.size(), 0});
    inDay_ = true;
}

void LatestDaysRecords::add(std::string_view bytes)
{
    if (!inDay_)
        return;
    spool_.append(bytes);
    recording_->days.back().size += bytes.size();
}

void LatestDaysRecords::endMonth(std::string_view endMarker)
{
    // The page's trailer starts with an empty line and the end marker: the last day runs to it.
    if (inDay_) {
        add(kLineEnd);
        add(endMarker);
    }
    recording_ = nullptr;
    inDay_ = false;
}

const LatestDaysRecords::Month& LatestDaysRecords::monthOf(RunContext& context, const std::string& pageName)
{
    if (const auto at = months_.find(pageName); at != months_.end())
        return at->second;
    static const Month none;
    const std::optional<PageMonth> month = monthOfPageName(pageName);
    if (!month)
        return none;
    const auto& diaries = kept(context);
    const auto diary = diaries.find(*month);
    if (diary == diaries.end())
        return none;
    convertKept(context, pageName, diary->second);
    return months_.at(pageName);
}

void LatestDaysRecords::convertKept(RunContext& context, const std::string& pageName, const KeptMonthDiary& diary)
{
    // A context of its own, so that the run's state (the last date above all) stays as it is.
    RunState state;
    state.encoding = context.state.encoding;
    RunContext side(context.folder, state, context.host, context.scratch);
    side.settings = context.settings;
    side.output = context.output;
    side.diaryFile = diary.path;
    side.diary.setRules(inputRules(side));
    FailuresOnly problems;
    side.problems = &problems;
    try {
        readYearMonth(side);
        NullSink nothing;
        DayRecordingSink sink(nothing, *this);
        beginMonth(pageName);
        DiaryConverter(side, sink, this).convert();
        endMonth(page::endMarker(side.settings.pages.form));
    } catch (const FileError& failure) {
        months_.erase(pageName);
        recording_ = nullptr;
        inDay_ = false;
        if (failure.file() != page::kDiarySource)
            throw;
        const long line = failure.line() > 0 && diary.lineOf ? diary.lineOf(failure.line()) : failure.line();
        throw FileError(failure.kind(), diary.shown, line, failure.detail());
    }
}

void LatestDaysRecords::collect(RunContext& context)
{
    const IndexSettings& index = context.settings.index;
    const DiaryDate& last = context.state.lastDate;
    lastDayNumber(last);  // a day that is no number fails before the message
    context.status(status::kCollectingDays);
    const LatestDayBounds bounds = latestDayBounds(index, last);
    const auto& firstDay = bounds.firstDay;
    const auto& lastDay = bounds.lastDay;

    // The index's own month page, then the earlier months recorded or kept, newest first.
    const std::string& own = context.state.monthFile;
    std::vector<std::string> pages{own};
    if (const auto ownMonth = monthOfPageName(own)) {
        std::set<std::string> earlier;
        for (const auto& [name, month] : months_)
            if (const auto recorded = monthOfPageName(name); recorded && *recorded < *ownMonth)
                earlier.insert(name);
        for (const auto& [month, diary] : kept(context))
            if (month < *ownMonth)
                earlier.insert(pageNameOf(month));
        pages.insert(pages.end(), earlier.rbegin(), earlier.rend());
    }

    // Which days of each month are wanted, newest month first; then they go into the scratch texts
    // oldest month first, as each collected block goes in front of the ones before it.
    std::vector<std::vector<bool>> wanted;
    int missing = index.latest;
    for (const std::string& pageName : pages) {
        if (firstDay) {
            const auto month = monthOfPageName(pageName);
            const std::chrono::year_month_day first(*firstDay);
            if (pageName != own && month &&
                std::chrono::year(month->year) / std::chrono::month(month->month) < first.year() / first.month())
                break;  // the month lies before the first day
        } else if (missing == 0) {
            break;
        }
        const Month& month = monthOf(context, pageName);
        std::vector<bool> take(month.days.size(), false);
        for (std::size_t i = month.days.size(); i-- > 0;) {
            const Day& day = month.days[i];
            if (firstDay)
                take[i] = day.date && *day.date >= *firstDay && *day.date <= *lastDay;
            else if (missing > 0) {
                take[i] = true;
                --missing;
            }
        }
        wanted.push_back(std::move(take));
    }
    for (std::size_t i = wanted.size(); i-- > 0;)
        if (std::find(wanted[i].begin(), wanted[i].end(), true) != wanted[i].end())
            putIntoScratch(context, pages[i], wanted[i]);
}

void LatestDaysRecords::putIntoScratch(RunContext& context, const std::string& pageName,
                                       const std::vector<bool>& wanted)
{
    ScratchTexts& scratch = context.scratch;
    scratch.setSourcePage(pageName);
    const Month& month = months_.at(pageName);
    for (std::size_t i = 0; i < month.days.size(); ++i) {
        if (!wanted[i])
            continue;
        context.eventPoint();
        scratch.setDayBlock({});
        spool_.visit(month.days[i].offset, month.days[i].size,
                     [&scratch](std::string_view piece) { scratch.appendToDayBlock(piece); });
        if (i + 1 < month.days.size())
            scratch.collectDayBlock();
    }
    // The closing goes to the month's last day, as a page read back has it; when that day is not
    // wanted, the closing stands as a block of its own.
    if (!wanted.back())
        scratch.setDayBlock({});
    std::string closing;
    closing.append(page::kCrlf).append(page::kCrlf).append(page::kCrlf).append(page::kRule);
    scratch.appendToDayBlock(closing);
    scratch.collectDayBlock();
}

void DayRecordingSink::write(std::string_view bytes)
{
    page_.write(bytes);
    records_.add(bytes);
}

void DayRecordingSink::writeLineOutOfRoom(std::string_view item)
{
    page_.writeLine(item);
    records_.add(item);
    records_.add(kLineEnd);
}

void DayRecordingSink::writeLine(std::initializer_list<std::string_view> parts)
{
    page_.writeLine(parts);
    for (const std::string_view part : parts)
        records_.add(part);
    records_.add(kLineEnd);
}
