#include "live_events.h"

#include <microhttpd.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "json_text.h"

namespace {

// Each open page holds one stream; a stream costs a connection and a little memory, no thread.
constexpr size_t kMaxStreams = 64;
// An idle stream sends a comment this often, so that neither end takes it for dead.
constexpr auto kPingEvery = std::chrono::seconds(15);

}  // namespace

struct LiveEvents::Stream {
    Stream(LiveEvents* streamOwner, MHD_Connection* streamConnection, int socket)
        : owner(streamOwner), connection(streamConnection), fd(socket)
    {
    }
    LiveEvents* owner;
    MHD_Connection* connection;
    int fd;  // the connection's socket, watched for the page going away while suspended
    bool opened = false;
    bool suspended = false;
    bool gone = false;  // the page went away
    unsigned long long build = 0;
    unsigned long long change = 0;
    std::chrono::steady_clock::time_point lastSent{};
    std::string pending;  // the rest of an event the engine had no room for
};

LiveEvents::LiveEvents()
{
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0)
        throw std::system_error(errno, std::generic_category(), "eventfd");
    watcher_ = std::thread([this] { watch(); });
}

LiveEvents::~LiveEvents()
{
    {
        std::lock_guard guard(lock_);
        quit_ = true;
    }
    wake();
    watcher_.join();
    ::close(wakeFd_);
}

void LiveEvents::wake()
{
    const uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wakeFd_, &one, sizeof one);  // full: it is awake anyway
}

void LiveEvents::resumeAll()
{
    for (Stream* stream : streams_)
        if (stream->suspended) {
            stream->suspended = false;
            MHD_resume_connection(stream->connection);
        }
}

void LiveEvents::rebuilt(std::string warningsText)
{
    std::lock_guard guard(lock_);
    ++build_;
    ++change_;
    problems_.reset();
    if (!warningsText.empty())
        problems_ = std::move(warningsText);
    lastFailed_ = false;
    resumeAll();
}

void LiveEvents::failed(std::string problemsText)
{
    std::lock_guard guard(lock_);
    ++change_;
    problems_ = std::move(problemsText);
    lastFailed_ = true;
    resumeAll();
}

unsigned long long LiveEvents::build() const
{
    std::lock_guard guard(lock_);
    return build_;
}

std::string LiveEvents::stateJson() const
{
    std::lock_guard guard(lock_);
    return stateLocked();
}

std::string LiveEvents::stateLocked() const
{
    return "{\"build\":" + std::to_string(build_) + ",\"problems\":" + (problems_ ? jsonString(*problems_) : "null") +
           ",\"failed\":" + (lastFailed_ ? "true" : "false") + "}";
}

MHD_Response* LiveEvents::openStream(MHD_Connection* connection)
{
    const auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    std::lock_guard guard(lock_);
    if (streams_.size() >= kMaxStreams || ending_ || info == nullptr)
        return nullptr;
    auto* stream = new Stream(this, connection, info->connect_fd);
    MHD_Response* response =
        MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, 4096, &LiveEvents::read, stream, &LiveEvents::close);
    if (response == nullptr) {
        delete stream;
        return nullptr;
    }
    streams_.push_back(stream);
    return response;
}

void LiveEvents::endStreams()
{
    std::lock_guard guard(lock_);
    ending_ = true;
    resumeAll();
}

void LiveEvents::reopen()
{
    std::lock_guard guard(lock_);
    ending_ = false;
}

// On the engine's thread: the next bytes of a stream, or 0 after suspending it until a change.
ssize_t LiveEvents::read(void* cls, uint64_t, char* buffer, size_t size)
{
    auto* stream = static_cast<Stream*>(cls);
    LiveEvents& self = *stream->owner;
    std::unique_lock guard(self.lock_);
    if (stream->pending.empty()) {
        if (stream->gone)
            return MHD_CONTENT_READER_END_WITH_ERROR;
        if (self.ending_)
            return MHD_CONTENT_READER_END_OF_STREAM;
        const auto now = std::chrono::steady_clock::now();
        if (!stream->opened) {
            // The state first: a page opened after a failure shows its problems at once.
            stream->opened = true;
            stream->pending = "retry: 1000\nevent: state\ndata: ";
        } else if (self.build_ != stream->build) {
            stream->pending = "event: reload\ndata: ";
        } else if (self.change_ != stream->change) {
            stream->pending = "event: problems\ndata: ";
        } else if (now - stream->lastSent >= kPingEvery) {
            stream->pending = ": ping\n\n";
        } else {
            stream->suspended = true;
            MHD_suspend_connection(stream->connection);
            guard.unlock();
            self.wake();  // to watch its socket
            return 0;
        }
        if (!stream->pending.starts_with(':'))
            stream->pending += self.stateLocked() + "\n\n";
        stream->build = self.build_;
        stream->change = self.change_;
        stream->lastSent = now;
    }
    const size_t length = std::min(size, stream->pending.size());
    std::memcpy(buffer, stream->pending.data(), length);
    stream->pending.erase(0, length);
    return static_cast<ssize_t>(length);
}

// On the engine's thread, when the stream's connection is done with it: its slot is free again.
void LiveEvents::close(void* cls)
{
    auto* stream = static_cast<Stream*>(cls);
    LiveEvents& self = *stream->owner;
    {
        std::lock_guard guard(self.lock_);
        std::erase(self.streams_, stream);
    }
    delete stream;
}

// The watcher: polls the sockets of the suspended streams for their page going away, and resumes
// every stream when a comment is due.
void LiveEvents::watch()
{
    std::vector<pollfd> watched;
    std::vector<Stream*> owners;
    auto nextPing = std::chrono::steady_clock::now() + kPingEvery;
    for (;;) {
        watched.assign(1, pollfd{wakeFd_, POLLIN, 0});
        owners.assign(1, nullptr);
        {
            std::lock_guard guard(lock_);
            if (quit_)
                return;
            for (Stream* stream : streams_)
                if (stream->suspended) {
                    watched.push_back(pollfd{stream->fd, POLLRDHUP, 0});
                    owners.push_back(stream);
                }
        }
        const auto wait =
            std::chrono::duration_cast<std::chrono::milliseconds>(nextPing - std::chrono::steady_clock::now());
        const int ready = ::poll(watched.data(), watched.size(), static_cast<int>(std::max<long>(wait.count(), 0) + 1));
        if (ready < 0 && errno != EINTR)
            return;
        std::lock_guard guard(lock_);
        if (std::chrono::steady_clock::now() >= nextPing) {
            nextPing = std::chrono::steady_clock::now() + kPingEvery;
            resumeAll();
            continue;
        }
        if (ready <= 0)
            continue;
        if (watched[0].revents != 0) {
            uint64_t count;
            [[maybe_unused]] const auto got = ::read(wakeFd_, &count, sizeof count);
        }
        for (size_t i = 1; i < watched.size(); ++i) {
            Stream* stream = owners[i];
            // Only streams still suspended are known to be alive: a resumed one may be freed already.
            if (watched[i].revents == 0 || std::find(streams_.begin(), streams_.end(), stream) == streams_.end() ||
                !stream->suspended || stream->fd != watched[i].fd)
                continue;
            stream->gone = true;
            stream->suspended = false;
            MHD_resume_connection(stream->connection);
        }
    }
}
