#pragma once
// A diary split at its months, as a folder with marks publishes it: the days of the diary's own
// month (and everything MonthSplit keeps with them) and, for each later month its days name, that
// month's days, each in the diary's bytes and order. A diary without days of a later month is one
// part, the diary itself, and nothing is copied; otherwise each part is a temporary file in the
// output folder, removed when the parts go.

#include "template_marks.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class LineWriter;
struct RunContext;

struct DiaryMonthPart {
    PageMonth month;
    std::filesystem::path path;        // the diary itself or a temporary file
    std::function<long(long)> lineOf;  // the diary's line of a line of the part
    std::shared_ptr<LineWriter> file;  // the temporary file, when the part is one
};

// The diary's month from its year and month texts (four and two ASCII digits, month 01-12).
std::optional<PageMonth> diaryMonthOf(std::string_view year, std::string_view month);

// Whether a run publishes each day of the context's diary on its own month's page: in a folder
// with marks whose diary names a month (its year and month as diaryMonthOf reads them).
bool daysOnOwnMonthPages(const RunContext& context);

// The months whose pages a run writes for the diary at `diary` of `diaryMonth`: its own and
// those of its later days, read without writing anything. Throws as splitDiaryMonths.
std::set<PageMonth> diaryMonthsOf(RunContext& context, const std::filesystem::path& diary, const std::string& shown,
                                  PageMonth diaryMonth);

// The parts of the diary at `diary`, oldest month first, for a diary of `diaryMonth`. The
// temporaries go to `tempFolder`. Throws FileError naming `shown` when the diary cannot be read,
// or a temporary cannot be written; RunEnded from the context's event points.
std::vector<DiaryMonthPart> splitDiaryMonths(RunContext& context, const std::filesystem::path& diary,
                                             const std::string& shown, PageMonth diaryMonth,
                                             const std::filesystem::path& tempFolder);
