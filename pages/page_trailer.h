#pragma once
// The lines after a page's days: the end marker the latest-days extraction stops at and the time
// line. The classic form writes "<end>", a rule and LAST MODIFIED with the run's clock; the html5
// form writes a comment and 最終更新 with the time of the newest input the page is made from, so
// a page made again from the same inputs has the same bytes.

#include <ctime>
#include <filesystem>
#include <initializer_list>
#include <string_view>

class LineWriter;
struct RunContext;

// The newest modification time among the run's diary, mirelta.toml and `templates` of the working
// folder (files that are missing count for nothing), or pageTime() when SOURCE_DATE_EPOCH pins the
// time. Throws FileError (ReadFailed) when a file's time cannot be read for another reason.
std::time_t newestInputTime(const RunContext& context, std::initializer_list<std::string_view> templates);

// Writes the trailer; `rule` adds the classic form's <hr> between the marker and the time (the
// month page has one, the index none). `templates` are the page's own templates.
void writePageTrailer(const RunContext& context, LineWriter& page, bool rule,
                      std::initializer_list<std::string_view> templates);
