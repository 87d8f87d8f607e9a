#pragma once
// Everything one step of a run works on: the working folder and its settings, the folder the
// pages go to, the run state (which holds the folder's encoding), the host, the scratch texts,
// the diary (opened once per run) and the input slot for templates and month pages.

#include "converted_days.h"
#include "diary_problems.h"
#include "field_reader.h"
#include "folder_settings.h"
#include "latest_days_records.h"
#include "month_digests.h"
#include "page_lines.h"
#include "run_host.h"
#include "run_state.h"
#include "text_encoding.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

struct RunContext {
    std::filesystem::path folder;  // the working folder: the diary and the templates
    FolderSettings settings;       // defaults until a run reads mirelta.toml
    std::filesystem::path output;  // where the pages go and earlier pages are read from
    RunState& state;
    RunHost& host;
    ScratchTexts& scratch;
    ProblemReporter* problems = &failOnError;
    FieldReader diary;  // mirelta.txt, or the diary file a run was given (diaryFile)
    // The diary the run reads when it is not the folder's mirelta.txt (a kept month diary).
    std::filesystem::path diaryFile;
    FieldReader input;  // templates and month pages, one at a time
    // Every month page ("YYYYMM_1.html") of the site once this run is published: those in the
    // output folder and those the run writes. The month list and the links to the months around a
    // page name them all, even before they are written; when it is set, the marks need not list
    // the output folder again. Set by a run over the site before its first page; empty otherwise.
    std::vector<std::string> runMonthPages;
    // The month pages written so far and not yet published, by name: where they can be read.
    std::map<std::string, std::filesystem::path> pendingMonthPages;
    // The texts of marks that a run works out from the diaries before its pages (UTF-8), by name:
    // "tags", "onthisday", and "tag" while a tag page is written. A mark not here is empty.
    std::map<std::string, std::string> preparedMarks;
    // The days of the month pages this run made (html5 form): where its index takes them from.
    LatestDaysRecords days;
    // Where the days of the month page this run converted last stand in it (the classic form, whose
    // index reads the page back).
    ConvertedDays convertedDays;
    // What the tag pages and the search index take from the kept month diaries, read once.
    MonthDigests digests;

    RunContext(std::filesystem::path workFolder, RunState& runState, RunHost& runHost, ScratchTexts& texts)
        : folder(std::move(workFolder)), output(folder), state(runState), host(runHost), scratch(texts)
    {
    }
    RunContext(const RunContext&) = delete;
    RunContext& operator=(const RunContext&) = delete;

    // The folder's encoding, as the run state keeps it for the steps and the host.
    const TextEncoding& text() const { return *state.encoding; }
    std::filesystem::path diaryPath() const { return diaryFile.empty() ? folder / page::kDiarySource : diaryFile; }
    void status(std::string_view message) { host.appendStatus(message); }
    void eventPoint() { host.eventPoint(scratch); }
    // `count` event points of a loop that passes one for each field or line it reads: the host is
    // called at every host.fieldsPerEventPoint()-th of them.
    void fieldEventPoints(std::size_t count = 1)
    {
        while (count >= fieldPointsLeft_) {
            count -= fieldPointsLeft_;
            fieldPointsLeft_ = std::max(host.fieldsPerEventPoint(), 1U);
            eventPoint();
        }
        fieldPointsLeft_ -= count;
    }
    void report(const DiaryProblem& problem) { problems->report(problem); }

private:
    FailingReporter failOnError;
    std::size_t fieldPointsLeft_ = 1;  // field event points until the host's next call
};
