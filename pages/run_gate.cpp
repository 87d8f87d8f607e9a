#include "run_gate.h"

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
    if (!ask_ || !ask_(reaching))
        throw RunRefused("注意: フォルダの外に届く設定を許可しなかったので、何もしていません");
    recordAgreement(reaching, file);
}
