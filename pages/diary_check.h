#pragma once
// The diary check: mirelta.txt read exactly as a run reads it (the same settings, the same
// converter), into no page, with every problem reported in file order and in the form editors
// jump to. Writes nothing.

#include "diary_problems.h"

#include <filesystem>
#include <string>
#include <string_view>

struct RunContext;

// Checks `folder`'s mirelta.txt: reads mirelta.toml, warns where the header templates declare
// another charset than the pages', reads the year and month, then the whole diary, reporting
// each problem to `reporter`, then reads the templates as a run does. Throws FileError
// when the settings, the diary or a template cannot be read (a template not UTF-8 in a UTF-8
// folder among them), or the diary holds fewer than two fields: each would fail a run.
void checkDiary(const std::filesystem::path& folder, ProblemReporter& reporter);

// For a run with strict = true: checks the context's diary (open at its start) and throws
// FileError naming the first error's line (reading on: DiaryFailure with every problem, once the
// whole diary is read); else leaves the diary at its start again.
void failOnDiaryErrors(RunContext& context, bool readOn = false);

// "FILE:LINE:COLUMN: error|warning: message"; without a line, "FILE: warning: message". FILE
// is `fileName` (the diary as the user names it), or the problem's own file in the same folder.
std::string formatProblem(const DiaryProblem& problem, std::string_view fileName);
