#include "month_page_writer.h"

#include "cp932.h"
#include "diary_converter.h"
#include "file_error.h"
#include "line_writer.h"
#include "page_lines.h"
#include "page_time.h"
#include "run_context.h"
#include "status_messages.h"
#include "template_copy.h"

#include <system_error>

namespace {

// The name as the folder holds it among ordinary, visible files, or empty text.
std::string findPage(const std::filesystem::path& folder, const std::string& name)
{
    std::error_code error;
    if (!name.empty() && name.front() != '.' && std::filesystem::is_regular_file(folder / name, error))
        return name;
    return {};
}

// The name comes from the diary, so it must not lead out of the working folder. A NUL byte
// ends a path wherever it stands, even after a lead byte, so it is looked for as a byte; a
// backslash only counts as a character of its own (表 ends in the byte of a backslash).
void checkPageName(const std::string& name)
{
    if (name.find('\0') != std::string::npos || cp932::containsChar(name, '/') || cp932::containsChar(name, '\\'))
        throw FileError(FailureKind::UnsafePageName, name, 0, "「/」「\\」NUL は使えません");
}

}  // namespace

void MonthPageWriter::write()
{
    RunState& state = context_.state;
    state.monthFile = page::monthPageName(state.year, state.month);
    checkPageName(state.monthFile);
    context_.status(status::kSearchingPages);
    // The old pages stay until the run publishes both new ones at its end; the lookups only
    // record what is there.
    state.existingName = findPage(context_.folder, state.monthFile);
    state.existingName = findPage(context_.folder, std::string(page::kIndexPage));
    context_.status(status::kDeletedPages);
    context_.status(status::kReadingMonthHeader);
    copyHeaderTemplate(context_.input, context_.folder, "header_tuki.txt", page_, state.monthFile);
    page_.writeLine(page::monthHeadingItem(state.month));
    context_.status(status::kConverting);
    DiaryConverter(context_, page_).convert();
    context_.status(status::kConverted);
    std::string trailer;
    trailer.append(page::kCrlf).append(page::kEndMarker).append(page::kCrlf).append(page::kRule);
    trailer.append(page::kCrlf).append(page::kLastModified);
    page_.writeLabelValueLine(trailer, pageTime());
    copyTemplate(context_.input, context_.folder, "footer_tuki.txt", page_);
    page_.close();
    context_.status(status::kMonthPageDone);
}
