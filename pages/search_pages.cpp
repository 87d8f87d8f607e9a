#include "search_pages.h"

#include "field_reader.h"
#include "generation_run.h"
#include "page_lines.h"
#include "run_context.h"
#include "search_index.h"

#include <chrono>
#include <set>

std::vector<SearchDay> diaryDaysOf(const DiaryReading& reading, const std::filesystem::path& path,
                                   const std::string& shown)
{
    FieldReader reader;
    reader.setRules(reading.rules);
    reader.open(path, shown);
    return readSearchDays(reader, *reading.text);
}

namespace {

// What the build takes from the run, all of it before the run goes on.
struct IndexInputs {
    DiaryReading reading;
    std::filesystem::path diary;
    std::optional<PageMonth> diaryMonth;
    std::filesystem::path output;
};

std::unique_ptr<SearchIndexWriter> makeIndex(const IndexInputs& in, const std::map<PageMonth, KeptMonthDiary>& kept,
                                             MonthDigests& digests, const std::atomic<bool>& stop)
{
    // The diary's days go to their own months, as the pages put them; a day without a month of
    // its own stays with the diary's.
    std::map<PageMonth, std::vector<SearchDay>> fromDiary;
    for (SearchDay& day : diaryDaysOf(in.reading, in.diary, std::string(page::kDiarySource))) {
        const std::optional<PageMonth> month = monthOfDay(day);
        if (month || in.diaryMonth)
            fromDiary[month ? *month : *in.diaryMonth].push_back(std::move(day));
    }
    std::set<PageMonth> months;
    for (const auto& entry : fromDiary)
        months.insert(entry.first);
    for (const auto& entry : kept)
        months.insert(entry.first);

    auto index = std::make_unique<SearchIndexWriter>(in.output);
    for (const PageMonth& month : months) {
        if (stop)
            return nullptr;
        if (const auto diary = fromDiary.find(month); diary != fromDiary.end())
            index->addMonth(month, diary->second);
        else
            index->addMonth(month, digests.searchDaysOf(in.reading, month, kept.at(month)));
    }
    index->finish();
    return index;
}

}  // namespace

SearchIndexBuild::SearchIndexBuild(FolderRun& run, const std::map<PageMonth, KeptMonthDiary>& kept)
{
    RunContext& context = run.context();
    IndexInputs in{diaryReadingOf(context), context.diaryPath(), diaryMonthOf(context.state.year, context.state.month),
                   context.output};
    MonthDigests& digests = context.digests;
    made_ = std::async(std::launch::async,
                       [in = std::move(in), &kept, &digests, this] { return makeIndex(in, kept, digests, stop_); });
}

SearchIndexBuild::~SearchIndexBuild()
{
    stop_ = true;
    if (made_.valid())
        made_.wait();
}

void SearchIndexBuild::addTo(FolderRun& run)
{
    RunContext& context = run.context();
    while (made_.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
        context.eventPoint();
    std::unique_ptr<SearchIndexWriter> index;
    try {
        index = made_.get();
    } catch (...) {
        context.digests.sayCacheFailure(context);
        throw;
    }
    context.digests.sayCacheFailure(context);
    index->handTo(run.pageSet());
}
