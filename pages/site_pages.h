#pragma once
// The pages of a folder with marks, written so that the site stays whole: the diary is split at
// its months and each day goes on its own month's page; when the run brings a month page that the
// output folder did not hold, the month pages whose marks change with it (every one when the
// month templates list the months, else the nearest ones around it) are made again from their
// kept month diaries (archive/YYYYMM.txt) in the same page set. A month page whose marks change
// and whose diary is not kept is left as it is and named. The index and the feed are made from
// the newest month's page last, so that they take the newest days across all of them.

#include "diary_months.h"
#include "diary_problems.h"

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

class FolderRun;

// A kept month diary: where it is read from, how messages name it and, when it is a part of
// another file, the lines of that file.
struct KeptMonthDiary {
    std::filesystem::path path;
    std::string shown;                 // "archive/YYYYMM.txt"
    std::function<long(long)> lineOf;  // empty: its own lines
};

struct SitePagesPlan {
    std::filesystem::path diary;               // the diary to publish; empty: mirelta.txt
    std::function<long(long)> diaryLineOf;     // the lines messages name for the diary's; empty: its own
    std::map<PageMonth, KeptMonthDiary> kept;  // every kept month diary, by month
    std::set<PageMonth> alwaysWrite;           // kept months whose pages are written in any case
};

struct SitePagesResult {
    std::vector<DiaryProblem> warnings;                              // the diary's, in its lines
    std::vector<std::pair<std::string, DiaryProblem>> keptWarnings;  // each kept diary's, named
    std::vector<std::string> diaries;                                // the kept diaries read, as named
    std::vector<std::string> leftAsTheyWere;                         // month pages whose marks changed, not made
    std::vector<std::string> months;                                 // the month pages made, oldest first
};

// The kept month diaries of the folder (archive/YYYYMM.txt with a month 01-12), by month.
std::map<PageMonth, KeptMonthDiary> keptMonthDiariesOf(const std::filesystem::path& folder);

// Adds the pages to `run` (not yet published). Falls back to the one page of the diary, as a
// folder without marks has it, when the diary's year and month are not a month. Throws FileError
// naming the diary (mirelta.txt, in its own lines, or the kept diary) that fails.
SitePagesResult addSitePages(FolderRun& run, const SitePagesPlan& plan);
