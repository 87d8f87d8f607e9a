#include "start_up.h"

#include "page_lines.h"
#include "run_context.h"
#include "run_setup.h"
#include "status_messages.h"

void readYearMonth(RunContext& context)
{
    RunState& state = context.state;
    FieldReader& diary = context.diary;
    diary.open(context.folder / page::kDiarySource, std::string(page::kDiarySource));
    diary.readField();
    const std::string key(diary.readWholeField());
    state.yearMonthLine = diary.line();
    // Characters 1-4 are the year, 5-6 the month (as many of them as there are).
    state.year = context.text().firstChars(key, 4);
    state.month = context.text().firstChars(key, 6).substr(state.year.size());
    diary.rewind();
}

void startUp(RunContext& context)
{
    applyFolderSettings(context);
    readYearMonth(context);
    context.diary.close();
    context.status(status::kStartUp);
}
