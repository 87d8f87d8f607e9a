#pragma once
// The search index of a run with `[search] on = true`: every day of the diary and of every kept
// month diary (the diary's own months taken from the diary). The index is made on two threads of
// its own while the run writes its month pages (one reads the months' days, a few months ahead,
// the other builds the index from them; a machine with a second core runs them beside the pages);
// its files join the run's page set when the pages are done.

#include "month_digest.h"
#include "site_pages.h"

#include <atomic>
#include <future>
#include <map>
#include <vector>

class FolderRun;
class SearchIndexWriter;

struct RunContext;
struct SearchDay;

// The days of the diary at `path` (messages name it `shown`), read by `reading`'s rules and
// encoding. Throws FileError naming `shown` when it cannot be read.
std::vector<SearchDay> diaryDaysOf(const DiaryReading& reading, const std::filesystem::path& path,
                                   const std::string& shown);

class SearchIndexBuild {
public:
    // Starts making the index of `run`'s diary and of the kept month diaries in `kept` (which
    // must outlive the build). Until addTo(), the run may not use its month digests: the build
    // reads and writes them.
    SearchIndexBuild(FolderRun& run, const std::map<PageMonth, KeptMonthDiary>& kept);
    // A build that was not added (the run failed) stops after the month it is at.
    ~SearchIndexBuild();
    SearchIndexBuild(const SearchIndexBuild&) = delete;
    SearchIndexBuild& operator=(const SearchIndexBuild&) = delete;

    // Waits for the index (letting the run's host handle its events) and adds its files to the
    // run's pages. Throws FileError naming the diary that could not be read (mirelta.txt or
    // archive/YYYYMM.txt) or the file that could not be written.
    void addTo(FolderRun& run);

private:
    std::atomic<bool> stop_{false};
    std::future<std::unique_ptr<SearchIndexWriter>> made_;
};
