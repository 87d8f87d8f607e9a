/*
 * Decides whether a run without a window may go on, and records the agreement that lets it. The
 * decision compares what the folder's settings reach outside the folder with the agreements
 * written by `mirelta --allow`. reachingOf builds the settings to compare and covers matches them
 * against the store. agreementProblem joins the two. runAllowCommand builds the same kind of
 * settings from mirelta.toml alone and records them.
 */
#include "agreement_gate.h"

#include "failure_text.h"

#include <algorithm>
#include <iostream>

ReachingSettings reachingOf(const FolderStart& start, const RunOptions& options)
{
    // With --no-publish the command becomes an empty string, which lets covers accept an agreement
    // naming any command for the same folder and output.
    return reachingSettings(start.folder, options.publish ? start.settings.publish : std::string(), start.output);
}

bool covers(const AgreementStore& store, const ReachingSettings& reaching)
{
    if (store.agreed(reaching))
        return true;
    // The command was left out of this run, so only the folder and the output have to match.
    return reaching.publish.empty() &&
           std::any_of(store.entries().begin(), store.entries().end(), [&reaching](const ReachingSettings& entry) {
               return entry.folder == reaching.folder && entry.output == reaching.output;
           });
}

std::optional<std::string> agreementProblem(const FolderStart& start, const RunOptions& options,
                                            const std::string& folderAsGiven)
{
    const ReachingSettings reaching = reachingOf(start, options);
    // When nothing reaches outside, the agreement file is never loaded, so a missing or unreadable
    // one cannot fail such a run.
    if (!reaching.any() || covers(AgreementStore::load(agreementFile()), reaching))
        return std::nullopt;
    return agreementMessage(reaching, folderAsGiven);
}

int runAllowCommand(const std::filesystem::path& folder, bool withPublish)
{
    try {
        // Only the settings are read: a folder is agreed to before its diary is written.
        const FolderSettings settings = loadFolderSettings(folder);
        const ReachingSettings reaching =
            reachingSettings(folder, withPublish ? settings.publish : std::string(), settings.outputFolder(folder));
        // When nothing reaches outside, nothing is recorded, but the message is still printed and
        // the status is still 0.
        if (reaching.any())
            recordAgreement(reaching, agreementFile());
        std::cout << allowedMessage(reaching) << '\n' << std::flush;
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "mirelta: " << failureText(error) << '\n';
        return 1;
    }
}
