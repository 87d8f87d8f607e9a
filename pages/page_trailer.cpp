/*
 * Writes the lines after a page's days, and works out the time the html5 form shows. The classic
 * form ends with "<end>", an optional rule and LAST MODIFIED with pageTime(). The html5 form takes
 * the newest modification time among the diary, the settings file and the page's templates. When
 * SOURCE_DATE_EPOCH is set, both forms use pageTime().
 */
#include "page_trailer.h"

#include "display_text.h"
#include "file_error.h"
#include "line_writer.h"
#include "message_text.h"
#include "page_lines.h"
#include "page_time.h"
#include "run_context.h"

#include <sys/stat.h>
#include <cstdlib>

namespace {

// The file's modification time, or 0 when it does not exist.
std::time_t modifiedTime(const std::filesystem::path& path, const std::string& shown)
{
    struct stat status {};
    // A missing file counts as 0, so it never wins the max against a file that exists.
    if (::stat(path.c_str(), &status) == 0)
        return status.st_mtime;
    if (errno == ENOENT)
        return 0;
    throw FileError(FailureKind::ReadFailed, shown, 0, MIRELTA_TR("FileError", "cannot read the time it was changed"));
}

}  // namespace

std::time_t newestInputTime(const RunContext& context, std::initializer_list<std::string_view> templates)
{
    // Only whether the variable is set is checked here; its value is left to pageTime().
    if (std::getenv("SOURCE_DATE_EPOCH"))
        return pageTime();
    std::time_t newest = modifiedTime(context.diaryPath(), displayText(context.diaryPath().filename().native()));
    const auto consider = [&](std::string_view name) {
        newest = std::max(newest, modifiedTime(context.folder / name, std::string(name)));
    };
    consider(kSettingsFileName);
    for (const std::string_view name : templates)
        consider(name);
    return newest;
}

void writePageTrailer(const RunContext& context, LineWriter& page, bool rule,
                      std::initializer_list<std::string_view> templates)
{
    const PageForm form = context.settings.pages.form;
    std::string trailer;
    // The leading CR LF ends the last day's line before the marker.
    trailer.append(page::kCrlf).append(page::endMarker(form)).append(page::kCrlf);
    if (rule)
        trailer.append(page::kRule).append(page::kCrlf);
    trailer.append(page::lastModifiedLabel(form, context.text()));
    if (form == PageForm::Classic) {
        // The classic form returns here, so `templates` play no part in its time.
        page.writeLabelValueLine(trailer, pageTime());
        return;
    }
    page.write(trailer);
    // The time and the closing </p> go out as one line.
    page.writeLine({formatPageTime(newestInputTime(context, templates)), page::kHtml5LastModifiedClose});
}
