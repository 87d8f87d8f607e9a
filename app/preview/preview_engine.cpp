/*
 * Serves one preview: binds a loopback listening socket itself, then hands it to libmicrohttpd
 * with the connection bounds from the header and a percent-decoder of its own, so that requests
 * reach answerRequest with routes_ as their context. start() and stop() run under lifecycle_, so
 * daemon_, listener_ and port_ change together; start() fills routes_ before the daemon exists,
 * because the engine's thread reads them without a lock. stop() ends the event streams before
 * stopping the daemon and leaves the engine ready to start again.
 */
#include "preview_engine.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>

namespace {

// With tryNext, ports firstPort to firstPort + 19 are tried, never past 65535: 8000 tries 8000 to
// 8019, while 65530 tries only 65530 to 65535.
constexpr int kPortTries = 20;

// Resolves links, "." and ".." to an absolute path; nullopt, with errno left by realpath, when the
// path cannot be resolved, for example when it does not exist.
std::optional<std::string> realPath(const std::string& path)
{
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr)
        return std::nullopt;
    return std::string(resolved);
}

// A socket listening on 127.0.0.1:port (0: any free port), or -1 when the port is taken or refused.
// Only SO_REUSEADDR, never SO_REUSEPORT, which would let a second preview share a port in use.
int listenOn(int port)
{
    // SOCK_CLOEXEC keeps the listening socket out of any program this process executes.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // A port of 0 lets the kernel pick one; boundPort() reads back which.
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The port the socket really holds, which differs from the one asked for when that was 0; 0 when
// it cannot be read.
int boundPort(int fd)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    return ntohs(address.sin_port);
}

// Percent-decodes a request's path in place; a %00 empties it, so that no route or file matches.
size_t unescape(void*, MHD_Connection*, char* text)
{
    auto hex = [](char c) {
        return c >= '0' && c <= '9'   ? c - '0'
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                      : -1;
    };
    char* out = text;
    for (const char* in = text; *in != '\0'; ++in) {
        // hex(in[1]) is tested first, so a '%' just before the end never reads past the NUL; a '%'
        // without two hex digits, as in "%zz", is copied unchanged. "/%2e%2E" becomes "/..".
        if (*in == '%' && hex(in[1]) >= 0 && hex(in[2]) >= 0) {
            const char byte = static_cast<char>(hex(in[1]) * 16 + hex(in[2]));
            // Emptying the whole path, rather than cutting it at the NUL, keeps
            // "/index.html%00.png" from matching "/index.html".
            if (byte == '\0') {
                text[0] = '\0';
                return 0;
            }
            *out++ = byte;
            in += 2;
        } else {
            *out++ = *in;
        }
    }
    *out = '\0';
    // Each escape shrinks three bytes to one, so the output never outruns the input it overwrites.
    return static_cast<size_t>(out - text);
}

}  // namespace

PreviewEngine::~PreviewEngine()
{
    stop();
}

int PreviewEngine::start(const std::string& outputFolder, const std::string& workFolder,
                         std::vector<std::string> inputs, PageTexts texts, int firstPort, bool tryNext)
{
    // Held for the whole start, so another thread's stop() or start() sees either no daemon or a
    // finished one.
    std::lock_guard guard(lifecycle_);
    if (daemon_ != nullptr)
        throw std::runtime_error("cannot serve " + outputFolder + ": the preview is running already");
    const auto output = realPath(outputFolder);
    struct stat info {};
    if (!output || ::stat(output->c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        throw std::runtime_error("cannot serve " + outputFolder + ": " +
                                 (output ? "not a folder" : std::strerror(errno)));
    const auto work = realPath(workFolder);
    if (!work)
        throw std::runtime_error("cannot serve " + outputFolder + ": the working folder " + workFolder + ": " +
                                 std::strerror(errno));

    int listener = -1;
    if (firstPort == 0) {
        listener = listenOn(0);
        if (listener < 0)
            throw std::runtime_error("cannot serve on 127.0.0.1: no free port");
    } else {
        // Without tryNext only firstPort itself is tried.
        const int tries = tryNext ? kPortTries : 1;
        for (int candidate = firstPort; candidate < firstPort + tries && candidate <= 65535 && listener < 0;
             ++candidate)
            listener = listenOn(candidate);
        // The range in the message is clipped the same way as the loop: firstPort 8000 names 8000
        // to 8019.
        if (listener < 0)
            throw std::runtime_error(
                tryNext
                    ? "cannot serve on 127.0.0.1: ports " + std::to_string(firstPort) + " to " +
                          std::to_string(std::min(firstPort + kPortTries - 1, 65535)) + " are all in use"
                    : "cannot serve on 127.0.0.1:" + std::to_string(firstPort) + ": the port is in use or not allowed");
    }
    // Set before the daemon starts, since answerRequest reads routes_ from the engine's thread
    // without taking lifecycle_.
    routes_.folder = ServedFolder{*output, *work, std::move(inputs)};
    routes_.texts = std::move(texts);
    events_.reopen();
    // Port 0 here because the bound socket given by MHD_OPTION_LISTEN_SOCKET decides the address;
    // unescape replaces the engine's own decoding of the path.
    daemon_ = MHD_start_daemon(MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME, 0, nullptr,
                               nullptr, answerRequest, &routes_, MHD_OPTION_LISTEN_SOCKET, listener,
                               MHD_OPTION_CONNECTION_MEMORY_LIMIT, kConnectionMemory, MHD_OPTION_CONNECTION_LIMIT,
                               kConnections, MHD_OPTION_CONNECTION_TIMEOUT, kIdleSeconds, MHD_OPTION_UNESCAPE_CALLBACK,
                               unescape, nullptr, MHD_OPTION_END);
    if (daemon_ == nullptr) {
        ::close(listener);
        throw std::runtime_error("cannot serve " + outputFolder + ": the HTTP engine did not start");
    }
    listener_ = listener;
    port_ = boundPort(listener);
    return port_;
}

void PreviewEngine::stop()
{
    std::lock_guard guard(lifecycle_);
    if (daemon_ == nullptr)
        return;
    events_.endStreams();  // no stream stays suspended: the engine closes them all
    MHD_stop_daemon(daemon_);
    ::close(listener_);
    daemon_ = nullptr;
    listener_ = -1;
    // port() reports 0 from now on until the next start.
    port_ = 0;
}

int PreviewEngine::port() const
{
    std::lock_guard guard(lifecycle_);
    return port_;
}
