#pragma once
// The local preview of an output folder: an HTTP server on 127.0.0.1 that serves the folder's files
// and adds a small reload script to each HTML page it sends (never to the file). After rebuilt() open
// pages reload and show the warnings of that rebuild, if any; after failed() they show the problems
// over their content until the next good rebuild. The two are headed differently, in the user's
// language (the program's message catalogue, which the preview module does not hold).
// Refused: paths leaving the folder (also encoded or through links), folder listings, hidden files,
// editor backups, the working folder's inputs (404), a Host other than localhost or 127.0.0.1 (403),
// and methods other than GET and HEAD (405).
// Every member may be called from any thread; the server answers on threads of its own.

#include <memory>
#include <string>

#include "preview_error.h"

class PreviewServer {
public:
    PreviewServer();
    ~PreviewServer();  // stops the server; never throws
    PreviewServer(const PreviewServer&) = delete;
    PreviewServer& operator=(const PreviewServer&) = delete;

    // Serves outputFolder on 127.0.0.1:firstPort; with tryNext, on the first free port of firstPort to
    // firstPort + 19 (firstPort 0: any free port). Files of workFolder that are inputs of a run are
    // never served when they lie inside outputFolder. Returns the address, "http://127.0.0.1:PORT/".
    // Throws PreviewServerError when a folder does not exist, no port can be bound, or it runs already.
    std::string start(const std::string& outputFolder, const std::string& workFolder, int firstPort = 8000,
                      bool tryNext = true);
    // Closes every connection and waits for the server's threads; the server may be started again.
    void stop();
    // The port served on, 0 when stopped.
    int port() const;

    // A good rebuild: open pages reload, the problems shown are cleared.
    // warningsText (UTF-8, one a line, as the check prints them; empty for none) stays shown until
    // the next rebuild.
    void rebuilt(const std::string& warningsText = {});
    // A failed rebuild: open pages, and pages opened from now on, show problemsText (UTF-8, one
    // problem a line, as the check prints them) until the next rebuilt().
    void failed(const std::string& problemsText);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
