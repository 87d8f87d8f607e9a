#pragma once
// The preview's answers, one per request, given as soon as its headers are in (no request body is
// ever read):
//   GET or HEAD only (405 otherwise); at most kMaxHeaders header lines (431);
//   a Host of localhost or 127.0.0.1 only (403), so that a page of some other site that names this
//   address (DNS rebinding) gets nothing;
//   /__mirelta/events: the event stream; /__mirelta/state: the state as JSON; other /__mirelta/
//   paths: 404; any other path: the file it names, or 404.
// Every response says Cache-Control: no-store and X-Content-Type-Options: nosniff; none offers ranges.

#include <microhttpd.h>

#include <string_view>

#include "live_events.h"
#include "page_script.h"
#include "served_path.h"

struct PreviewRoutes {
    ServedFolder folder;
    LiveEvents* events;
    PageTexts texts;  // the page script's words
};

inline constexpr int kMaxHeaders = 64;

bool hostAllowed(std::string_view host);

// The engine's access handler; cls is the PreviewRoutes.
MHD_Result answerRequest(void* cls, MHD_Connection* connection, const char* url, const char* method,
                         const char* version, const char* uploadData, size_t* uploadSize, void** requestState);
