#include "month_page_writer.h"

#include "diary_converter.h"
#include "display_text.h"
#include "file_error.h"
#include "latest_days_records.h"
#include "line_writer.h"
#include "message_text.h"
#include "page_lines.h"
#include "page_trailer.h"
#include "run_context.h"
#include "status_messages.h"
#include "template_copy.h"
#include "template_marks.h"

#include <optional>

void MonthPageWriter::write()
{
    RunState& state = context_.state;
    state.monthFile = page::monthPageName(state.year, state.month);
    if (const auto problem = page::pageNameProblem(state.monthFile, context_.text()))
        throw FileError(FailureKind::UnsafePageName, std::string(page::kDiarySource), state.yearMonthLine,
                        page::filledMessage(MIRELTA_TR("FileError", "the page name \"%1\": %2"),
                                            {displayText(state.monthFile), *problem}));
    // The old pages stay until the run publishes the new ones at its end, so there is nothing
    // to look up or delete here; the messages tell the steps as they always were.
    context_.status(status::kSearchingPages);
    context_.status(status::kDeletedPages);
    context_.status(status::kReadingMonthHeader);
    std::optional<TemplateMarks> marks;
    if (context_.settings.marks)
        marks.emplace(context_, state.year, state.month);
    const MarkText headerMarks = marks ? marks->forTemplate(std::string(page::kMonthHeader)) : MarkText();
    const MarkText footerMarks = marks ? marks->forTemplate(std::string(page::kMonthFooter)) : MarkText();
    copyHeaderTemplate(context_.input, context_.folder, std::string(page::kMonthHeader), page_, context_.output,
                       state.monthFile, marks ? &headerMarks : nullptr);
    const TextEncoding::Pieces& pieces = context_.text().pieces();
    page_.write(context_.settings.pages.form == PageForm::Html5
                    ? page::html5MonthHeadingItem(pieces, state.year, state.month)
                    : page::monthHeadingItem(pieces, state.month) + std::string(page::kCrlf));
    context_.status(status::kConverting);
    // The html5 form's index takes its days from the diaries: this page's days are kept as they
    // are converted, unless a kept month diary can give them again.
    // The index of a page that is read back (the classic form's) reads it from the first day that
    // may matter: where its days stand is kept for that.
    ConvertedDays& convertedDays = context_.convertedDays;
    convertedDays = ConvertedDays();
    if (context_.settings.pages.form == PageForm::Html5 && context_.days.wantsRecording(context_, state.monthFile)) {
        DayRecordingSink recorded(page_, context_.days);
        context_.days.beginMonth(state.monthFile);
        DiaryConverter(context_, recorded, &context_.days).convert();
        context_.days.endMonth(page::endMarker(context_.settings.pages.form));
    } else {
        convertedDays.pageName = state.monthFile;
        DiaryConverter converter(context_, page_);
        converter.recordDays(convertedDays);
        converter.convert();
        convertedDays.complete = true;
    }
    context_.status(status::kConverted);
    writePageTrailer(context_, page_, true, {page::kMonthHeader, page::kMonthFooter});
    copyTemplate(context_.input, context_.folder, std::string(page::kMonthFooter), page_,
                 marks ? &footerMarks : nullptr);
    page_.close();
    context_.status(status::kMonthPageDone);
}
