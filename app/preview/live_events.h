#pragma once
// What open pages are told: the build their files come from and the problems to show, and the
// event streams (/__mirelta/events) that carry each change to them.
// A stream waits suspended, holding no thread: the engine's thread sends its next event when a
// change resumes it. A watcher thread resumes a stream at once when its page goes away, so that its
// slot is freed, and every 15 s for a comment that keeps it alive.

#include <sys/types.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct MHD_Connection;
struct MHD_Response;

class LiveEvents {
public:
    LiveEvents();
    ~LiveEvents();  // stops the watcher; every stream must have ended (the engine stopped)
    LiveEvents(const LiveEvents&) = delete;
    LiveEvents& operator=(const LiveEvents&) = delete;

    // A good rebuild: open pages reload; its warnings (empty for none) are shown after.
    void rebuilt(std::string warningsText);
    // A failed rebuild: open pages show the problems until the next good rebuild.
    void failed(std::string problemsText);

    unsigned long long build() const;
    // {"build":N,"problems":"..." or null,"failed":true/false}
    std::string stateJson() const;

    // The response of a new stream on connection; null when too many pages are open.
    MHD_Response* openStream(MHD_Connection* connection);
    // Before the engine stops: every stream ends, none waits any more.
    void endStreams();
    // After the engine started again.
    void reopen();

    struct Stream;

private:
    static ssize_t read(void* stream, uint64_t position, char* buffer, size_t size);
    static void close(void* stream);
    void watch();
    void wake();
    void resumeAll();                 // under lock_
    std::string stateLocked() const;  // under lock_

    mutable std::mutex lock_;
    unsigned long long build_ = 0;   // good rebuilds so far
    unsigned long long change_ = 0;  // every rebuilt() and failed()
    std::optional<std::string> problems_;
    bool lastFailed_ = false;  // the problems are those of a failed rebuild, not warnings
    bool ending_ = false;
    bool quit_ = false;
    std::vector<Stream*> streams_;
    int wakeFd_ = -1;  // an eventfd the watcher polls beside the suspended streams
    std::thread watcher_;
};
