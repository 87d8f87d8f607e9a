#pragma once
// One preview server's life: its listening socket on 127.0.0.1, the engine (libmicrohttpd, one
// thread polling every connection with epoll) started on it and stopped, and what open pages are told.
// Bounds: each connection holds at most kConnectionMemory bytes (a request's headers must fit, or it
// gets 431), at most kConnections connections are served at once, and one quiet for kIdleSeconds is
// closed; no connection holds a thread, so slow or idle clients delay no other request, and stop()
// ends every connection at once.

#include <microhttpd.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "live_events.h"
#include "preview_routes.h"

inline constexpr size_t kConnectionMemory = 32 * 1024;
inline constexpr unsigned kConnections = 256;
inline constexpr unsigned kIdleSeconds = 10;

class PreviewEngine {
public:
    PreviewEngine() = default;
    ~PreviewEngine();  // stops it
    PreviewEngine(const PreviewEngine&) = delete;
    PreviewEngine& operator=(const PreviewEngine&) = delete;

    // Serves outputFolder on 127.0.0.1:firstPort, or the first free one of the next kPortTries with
    // tryNext (firstPort 0: any free port); pages show `texts`. Returns the port; throws
    // std::runtime_error naming the folder or the port and the cause.
    int start(const std::string& outputFolder, const std::string& workFolder, std::vector<std::string> inputs,
              PageTexts texts, int firstPort, bool tryNext);
    // Ends every connection and the engine's thread; it may start again.
    void stop();
    int port() const;

    LiveEvents& events() { return events_; }

private:
    mutable std::mutex lifecycle_;  // start() and stop() one at a time
    LiveEvents events_;
    PreviewRoutes routes_{{}, &events_, {}};
    MHD_Daemon* daemon_ = nullptr;
    int listener_ = -1;
    int port_ = 0;
};
