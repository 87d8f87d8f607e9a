#include "search_pages.h"

#include "field_reader.h"
#include "generation_run.h"
#include "page_lines.h"
#include "run_context.h"
#include "search_index.h"

#include <set>

std::vector<SearchDay> diaryDaysOf(const RunContext& context, const std::filesystem::path& path,
                                   const std::string& shown)
{
    FieldReader reader;
    FieldReader::Rules rules = context.diary.rules();
    rules.requireUtf8 = false;  // the pages took the diary as it is; so does the search
    reader.setRules(rules);
    reader.open(path, shown);
    return readSearchDays(reader, context.text());
}

void addSearchPages(FolderRun& run, const std::map<PageMonth, KeptMonthDiary>& kept)
{
    RunContext& context = run.context();
    // The diary's days go to their own months, as the pages put them; a day without a month of
    // its own stays with the diary's.
    const std::optional<PageMonth> diaryMonth = diaryMonthOf(context.state.year, context.state.month);
    std::map<PageMonth, std::vector<SearchDay>> fromDiary;
    for (SearchDay& day : diaryDaysOf(context, context.diaryPath(), std::string(page::kDiarySource))) {
        const std::optional<PageMonth> month = monthOfDay(day);
        if (month || diaryMonth)
            fromDiary[month ? *month : *diaryMonth].push_back(std::move(day));
    }
    std::set<PageMonth> months;
    for (const auto& entry : fromDiary)
        months.insert(entry.first);
    for (const auto& entry : kept)
        months.insert(entry.first);

    SearchIndexWriter index(run.pageSet(), context.output);
    for (const PageMonth& month : months) {
        context.eventPoint();
        if (const auto diary = fromDiary.find(month); diary != fromDiary.end()) {
            index.addMonth(month, diary->second);
            continue;
        }
        const KeptMonthDiary& diary = kept.at(month);
        index.addMonth(month, context.digests.searchDaysOf(context, month, diary));
    }
    index.finish();
}
