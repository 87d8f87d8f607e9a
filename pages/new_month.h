#pragma once
// The new month: the finished month's pages are made from its days (in a folder with marks, the
// whole site as the tidied files make it: see site_pages.h), its diary is kept as
// archive/YYYYMM.txt (YYYYMM from its first date), and a new mirelta.txt begins with today's date
// (SOURCE_DATE_EPOCH when set), in the diary's encoding and line ends. Days of later months move
// to the new diary (see MonthSplit). All or nothing: the kept diary and the new diary are written
// as temporaries and put in place only after the pages; a failure leaves the old diary in place.
// Both keep the diary's permissions (a private diary stays private).

#include "generation_run.h"

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

// The folder is not ready for a new month; nothing was changed. what() says why (UTF-8).
class MonthRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct NewMonthResult {
    RunResult run;              // the finished month's pages (never a publish command)
    std::string archive;        // "archive/YYYYMM.txt"
    bool archiveKept = false;   // that file held the same bytes already and was left as it was
    std::size_t movedDays = 0;  // days of later months moved to the new diary
    bool todayAdded = false;    // today's date was written into the new diary
    // With marks: month pages whose links changed but whose diary is not kept, left as they were.
    std::vector<std::string> pagesLeft;
};

// Throws MonthRefused when the diary's month is not before today's month and it holds no days
// of a later month, archive/YYYYMM.txt holds other bytes, archive is not a folder or is a link out
// of the folder, or mirelta.txt is a link (which a new diary would replace); FileError (naming the file and
// line) when the diary or the pages fail; RunEnded when the host ends the run.
NewMonthResult startNewMonth(const std::filesystem::path& folder, RunState& state, RunHost& host, ScratchTexts& scratch,
                             RunOptions options = {});
