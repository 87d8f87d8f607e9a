#pragma once
// The search index of a run with `[search] on = true`: every day of the diary and of every kept
// month diary (the diary's own months taken from the diary), added to the run's page set.

#include "site_pages.h"

#include <map>
#include <vector>

class FolderRun;

struct RunContext;
struct SearchDay;

// The days of the diary at `path` (messages name it `shown`), read by the run's rules and encoding.
// Throws FileError naming `shown` when it cannot be read.
std::vector<SearchDay> diaryDaysOf(const RunContext& context, const std::filesystem::path& path,
                                   const std::string& shown);

// Adds the index and its script to `run`'s pages. Reads the run's diary and the kept month
// diaries of months the diary has no days of. Throws FileError naming the diary that cannot be
// read (mirelta.txt or archive/YYYYMM.txt) or the page that cannot be written.
void addSearchPages(FolderRun& run, const std::map<PageMonth, KeptMonthDiary>& kept);
