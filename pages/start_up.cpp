#include "start_up.h"

#include "cp932.h"
#include "page_lines.h"
#include "run_context.h"
#include "status_messages.h"

void readYearMonth(RunContext& context)
{
    RunState& state = context.state;
    state.crlf = page::kCrlf;
    FieldReader& input = context.input;
    input.open(context.folder / page::kDiarySource, std::string(page::kDiarySource));
    state.key = input.readField();
    state.key = input.readField();
    // Characters 1-4 are the year, 5-6 the month (as many of them as there are).
    state.year = cp932::firstChars(state.key, 4);
    state.month = cp932::firstChars(state.key, 6).substr(state.year.size());
    input.close();
}

void startUp(RunContext& context)
{
    readYearMonth(context);
    context.status(status::kStartUp);
}
