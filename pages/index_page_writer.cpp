/*
 * Writes the index page through `page_` in a fixed order: the index header template, the latest
 * days collected into the scratch texts and framed by blank lines, the month list template, the
 * trailer, then the index footer template, and closes the page. Template marks are built only when
 * the settings ask for them, and each template then gets its own mark text.
 */
#include "index_page_writer.h"

#include "latest_days_extractor.h"
#include "line_writer.h"
#include "page_lines.h"
#include "page_trailer.h"
#include "run_context.h"
#include "status_messages.h"
#include "template_copy.h"
#include "template_marks.h"

#include <optional>

void IndexPageWriter::write()
{
    context_.status(status::kWritingIndex);
    // The index's month is that of the newest day.
    std::optional<TemplateMarks> marks;
    if (context_.settings.marks)
        marks.emplace(context_, context_.state.lastDate.year, context_.state.lastDate.month);
    // Gives an empty MarkText when marks are off; the copies below then get a null pointer, so
    // that empty text is never passed on.
    const auto marksOf = [&marks](std::string_view templateName) {
        return marks ? marks->forTemplate(std::string(templateName)) : MarkText();
    };
    const MarkText headerMarks = marksOf(page::kIndexHeader);
    const MarkText listMarks = marksOf(page::kMonthList);
    const MarkText footerMarks = marksOf(page::kIndexFooter);
    copyHeaderTemplate(context_.input, context_.folder, std::string(page::kIndexHeader), page_, context_.output,
                       std::string(page::kIndexPage), marks ? &headerMarks : nullptr);
    // The html5 form takes the days from the diaries; the classic form reads them back from the
    // month pages, as it always did.
    if (context_.settings.pages.form == PageForm::Html5)
        context_.days.collect(context_);
    else
        LatestDaysExtractor(context_, monthPagePath_).collect();
    page_.write(page::kCrlf);
    // The collection above only filled the scratch texts; nothing of the days reaches the page
    // until this line.
    context_.scratch.writeCollectedDays(page_);
    page_.write(page::kCrlf);
    copyTemplate(context_.input, context_.folder, std::string(page::kMonthList), page_, marks ? &listMarks : nullptr);
    // The trailer is told the three templates this page is built from.
    writePageTrailer(context_, page_, false, {page::kIndexHeader, page::kMonthList, page::kIndexFooter});
    copyTemplate(context_.input, context_.folder, std::string(page::kIndexFooter), page_,
                 marks ? &footerMarks : nullptr);
    page_.close();
    context_.status(status::kIndexDone);
}
