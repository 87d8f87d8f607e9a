#pragma once
// The check before a run without a window (--batch, --watch, --serve) that the folder's settings
// reaching outside it (a publish command, an output folder outside the folder) were agreed to with
// `mirelta --allow`, and that agreement itself. Failures to read the agreement file or to examine
// a path throw FileError naming it.

#include "folder_agreement.h"
#include "generation_run.h"
#include "start_up.h"

#include <filesystem>
#include <optional>
#include <string>

// What of `start` reaches outside for a run with `options`: with --no-publish the command does not.
ReachingSettings reachingOf(const FolderStart& start, const RunOptions& options);

// Whether `store` covers `reaching`. A run without its command (empty `reaching.publish`) is
// covered by an agreement to the same folder and output whatever command it names.
bool covers(const AgreementStore& store, const ReachingSettings& reaching);

// Empty when the run may go on; else the refusal to print (UTF-8, naming `mirelta --allow DIR`,
// DIR being `folderAsGiven`, empty for the current folder). Reads agreementFile() only when
// something reaches outside.
std::optional<std::string> agreementProblem(const FolderStart& start, const RunOptions& options,
                                            const std::string& folderAsGiven);

// mirelta --allow [DIR]: prints what reaches outside and records the agreement to it (without the
// command when `withPublish` is false). Exit status 0, or 1 with the message on standard error when
// mirelta.toml or the agreement file cannot be read or written.
int runAllowCommand(const std::filesystem::path& folder, bool withPublish);
