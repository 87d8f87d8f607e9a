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
#include "kept_month_diary.h"

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

class FolderRun;
struct RunContext;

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

// Which month pages a run over a diary whose days touch the months `written` makes from kept
// month diaries besides them, and which month pages whose marks change it leaves as they were
// (no kept diary): the one place this is decided, for the run and for the check.
struct SitePagesDecision {
    std::set<PageMonth> fromKept;             // made again from their kept month diaries
    std::vector<std::string> leftAsTheyWere;  // page names
    std::set<PageMonth> after;                // the month pages once the run is published
};
SitePagesDecision decideSitePages(RunContext& context, const SitePagesPlan& plan, const std::set<PageMonth>& written);

// The month pages a run over the context's diary (its year and month read) would leave as they
// were, by decideSitePages; none when the run does not publish days on their own month pages.
// Writes nothing. Throws FileError when the diary, a template or the output folder cannot be read.
std::vector<std::string> pagesLeftAsTheyWere(RunContext& context);
// Why a page is left as it was, in the words of the run and of the check.
std::string leftAsItWasReason();

// Adds the pages to `run` (not yet published). Falls back to the one page of the diary, as a
// folder without marks has it, when the diary's year and month are not a month. Throws FileError
// naming the diary (mirelta.txt, in its own lines, or the kept diary) that fails.
SitePagesResult addSitePages(FolderRun& run, const SitePagesPlan& plan);
