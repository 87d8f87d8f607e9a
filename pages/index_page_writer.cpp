#include "index_page_writer.h"

#include "latest_days_extractor.h"
#include "line_writer.h"
#include "page_lines.h"
#include "page_time.h"
#include "run_context.h"
#include "status_messages.h"
#include "template_copy.h"

void IndexPageWriter::write()
{
    context_.status(status::kWritingIndex);
    copyHeaderTemplate(context_.input, context_.folder, std::string(page::kIndexHeader), page_, context_.output,
                       std::string(page::kIndexPage));
    LatestDaysExtractor(context_, monthPagePath_).collect();
    page_.write(page::kCrlf);
    context_.scratch.writeCollectedDays(page_);
    page_.write(page::kCrlf);
    copyTemplate(context_.input, context_.folder, std::string(page::kMonthList), page_);
    std::string trailer;
    trailer.append(page::kCrlf).append(page::kEndMarker).append(page::kCrlf).append(page::kLastModified);
    page_.writeLabelValueLine(trailer, pageTime());
    copyTemplate(context_.input, context_.folder, std::string(page::kIndexFooter), page_);
    page_.close();
    context_.status(status::kIndexDone);
}
