/*
 * Reads what a folder gives before any run: its settings, then the year and month from the diary's
 * second field, returned in a FolderStart with the month page named from them.
 */
#include "start_up.h"

#include "page_lines.h"
#include "run_context.h"
#include "run_setup.h"
#include "status_messages.h"

void readYearMonth(RunContext& context)
{
    RunState& state = context.state;
    FieldReader& diary = context.diary;
    diary.open(context.diaryPath(), std::string(page::kDiarySource));
    diary.readField();
    // The first field is passed over; the second, read whole, names the month.
    const std::string key(diary.readWholeField());
    state.yearMonthLine = diary.line();
    // Characters 1-4 are the year, 5-6 the month (as many of them as there are).
    state.year = context.text().firstChars(key, 4);
    // firstChars(key, 6) starts with the year's bytes, so dropping them leaves characters 5-6:
    // "19991" gives "1999" and "1".
    state.month = context.text().firstChars(key, 6).substr(state.year.size());
    diary.rewind();
}

FolderStart startUp(const std::filesystem::path& folder)
{
    RunState state;
    QuietHost host;
    ScratchTexts scratch;
    RunContext context(folder, state, host, scratch);
    applyFolderSettings(context);
    readYearMonth(context);
    context.diary.close();

    FolderStart start;
    start.folder = folder;
    start.settings = std::move(context.settings);
    start.output = std::move(context.output);
    start.encoding = &context.text();
    start.year = std::move(state.year);
    start.month = std::move(state.month);
    start.monthPage = page::monthPageName(start.year, start.month);
    start.message = status::kStartUp;
    return start;
}
