/*
 * Both gates first load the agreements from agreementFile() and let the run pass when they cover
 * `reaching`. The asking gate then asks the user and records a yes before returning, so the next
 * run passes without asking.
 */
#include "run_gate.h"

#include "message_text.h"

void AgreementFileGate::admit(const ReachingSettings& reaching)
{
    if (!AgreementStore::load(agreementFile()).covers(reaching))
        throw RunRefused(agreementMessage(reaching, folderShown_));
}

void AskingGate::admit(const ReachingSettings& reaching)
{
    const std::filesystem::path file = agreementFile();
    if (AgreementStore::load(file).covers(reaching))
        return;
    // An empty ask function counts as a no.
    if (!ask_ || !ask_(reaching))
        throw RunRefused(std::string(page::kNotePrefix) +
                         MIRELTA_TR("Agreement",
                                    "the settings that reach outside the folder were not allowed, so "
                                    "nothing was done"));
    recordAgreement(reaching, file);
}
