#pragma once
// The script the preview adds to each page it sends (page_script.js, embedded at build time).

#include <string>

// The words the script shows over a page (UTF-8), in the user's language: given by the program
// that starts the preview, which holds the message catalogue.
struct PageTexts {
    std::string failed;  // the heading over the problems of a failed rebuild
    std::string warned;  // the heading over the warnings of a good one
    std::string fold;    // the heading's hint: it shows and hides the list
    std::string close;   // the close button's name
};

// The script in its <script> element, knowing the build the page is served from: a stream that
// opens on a later build reloads the page, so a rebuild between the page's request and the
// stream's is not missed. ASCII only (the texts as \u escapes), so that it reads the same in a
// code page 932 page and in a UTF-8 one.
std::string reloadScript(unsigned long long build, const PageTexts& texts);
