#pragma once
// The start-up: what a working folder gives before any run, read as a run reads it. The window
// and the command line start from it, and the window's page actions ask it where the pages are.
// Failures throw FileError naming the file at fault (mirelta.toml, mirelta.txt) and the line.

#include "folder_settings.h"
#include "text_encoding.h"

#include <filesystem>
#include <string>

struct RunContext;

struct FolderStart {
    std::filesystem::path folder;                     // the working folder, as given
    FolderSettings settings;                          // read from mirelta.toml (the defaults without one)
    std::filesystem::path output;                     // the folder the pages go to and are opened from
    const TextEncoding* encoding = &cp932Encoding();  // the folder's text
    // The diary's year and month, characters 1-4 and 5-6 of the second field of mirelta.txt
    // (bytes in the folder's encoding), and the month page named from them.
    std::string year;
    std::string month;
    std::string monthPage;  // year + month + "_1.html"
    std::string message;    // the status message of the start-up (UTF-8), for the log

    std::filesystem::path monthPagePath() const { return output / monthPage; }
};

// Reads the folder's settings and the diary's year and month; the diary is closed again.
FolderStart startUp(const std::filesystem::path& folder);

// The same reading of year and month into a run, as each run starts: the diary is opened here
// and left open at its start, so that the conversion reads the very file the page was named from.
void readYearMonth(RunContext& context);
