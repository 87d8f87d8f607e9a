#pragma once
// The script the preview adds to each page it sends (page_script.js, embedded at build time).

#include <string>

// The script in its <script> element, knowing the build the page is served from: a stream that
// opens on a later build reloads the page, so a rebuild between the page's request and the
// stream's is not missed. ASCII only, so that it reads the same in a code page 932 page and in a
// UTF-8 one.
std::string reloadScript(unsigned long long build);
