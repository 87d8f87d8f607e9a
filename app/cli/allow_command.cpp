#include "allow_command.h"

#include "failure_text.h"
#include "folder_agreement.h"
#include "folder_settings.h"

#include <iostream>

int runAllowCommand(const std::filesystem::path& folder, bool withPublish)
{
    try {
        // Only the settings are read: a folder is agreed to before its diary is written.
        const FolderSettings settings = loadFolderSettings(folder);
        const ReachingSettings reaching =
            reachingSettings(folder, withPublish ? settings.publish : std::string(), settings.outputFolder(folder));
        if (reaching.any())
            recordAgreement(reaching, agreementFile());
        std::cout << allowedMessage(reaching) << '\n' << std::flush;
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "mirelta: " << failureText(error) << '\n';
        return 1;
    }
}
