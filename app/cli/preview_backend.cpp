#include "preview_backend.h"

#include <fcntl.h>
#include <httplib.h>
#include <limits.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

constexpr int kPortTries = 20;
// Each open page holds one event stream, and with it one of the server's threads; the rest of the
// threads answer file requests.
constexpr int kMaxEventStreams = 32;
constexpr int kThreads = kMaxEventStreams + 16;
// An event stream sends a comment this often, so that a page gone away is noticed and its thread freed.
constexpr auto kPingEvery = std::chrono::seconds(15);
constexpr size_t kChunk = 64 * 1024;

// Names in the working folder that a run reads; "archive" holds the kept month diaries.
constexpr std::string_view kInputs[] = {"mirelta.txt",      "mirelta.toml",     "header_tuki.txt", "footer_tuki.txt",
                                        "header_index.txt", "footer_index.txt", "tuki.txt",        "archive"};

std::string lower(std::string_view text)
{
    std::string out(text);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// A JSON string of UTF-8 text in ASCII only: every other character as \uXXXX, so that the stream
// reads the same whatever a page declares as its encoding. Bytes that are not UTF-8 become U+FFFD.
std::string jsonString(std::string_view text)
{
    std::string out = "\"";
    auto unit = [&out](unsigned value) {
        static const char* hex = "0123456789abcdef";
        out += "\\u";
        for (int shift = 12; shift >= 0; shift -= 4)
            out += hex[(value >> shift) & 0xf];
    };
    for (size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            if (byte == '"' || byte == '\\')
                out += {'\\', static_cast<char>(byte)};
            else if (byte == '\n')
                out += "\\n";
            else if (byte < 0x20 || byte == 0x7f || byte == '<' || byte == '>' || byte == '&')
                unit(byte);
            else
                out += static_cast<char>(byte);
            ++i;
            continue;
        }
        int length = byte >= 0xf0 && byte <= 0xf4 ? 4 : byte >= 0xe0 ? 3 : byte >= 0xc2 && byte <= 0xdf ? 2 : 0;
        if (byte >= 0xf5)
            length = 0;
        unsigned code = length == 2 ? byte & 0x1f : length == 3 ? byte & 0x0f : byte & 0x07;
        bool good = length != 0 && i + length <= text.size();
        for (int k = 1; good && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            good = (next & 0xc0) == 0x80;
            code = (code << 6) | (next & 0x3f);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8 either.
        if (good && ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10ffff)) ||
                     (code >= 0xd800 && code <= 0xdfff)))
            good = false;
        if (!good) {
            unit(0xfffd);
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            code -= 0x10000;
            unit(0xd800 + (code >> 10));
            unit(0xdc00 + (code & 0x3ff));
        } else {
            unit(code);
        }
        i += length;
    }
    return out + "\"";
}

// "failed": whether the problems are those of a failed rebuild (not the warnings of a good one).
std::string stateJson(unsigned long long build, const std::optional<std::string>& problems, bool failed)
{
    return "{\"build\":" + std::to_string(build) + ",\"problems\":" + (problems ? jsonString(*problems) : "null") +
           ",\"failed\":" + (failed ? "true" : "false") + "}";
}

// ASCII only, so that it reads the same in a code page 932 page and in a UTF-8 one. The page learns
// the build it was served from; a stream that opens on a later build reloads it, so a rebuild between
// the page's request and the stream's is not missed.
std::string reloadScript(unsigned long long build)
{
    return "<script>/* mirelta preview: reloads after a rebuild, shows its warnings or the problems of a failed "
           "one */\n"
           "(function () {\n"
           "  var served = " +
           std::to_string(build) +
           ";\n"
           "  if (!window.EventSource) return;\n"
           "  var id = 'mirelta-problems';\n"
           "  function clear() { var old = document.getElementById(id); if (old) old.parentNode.removeChild(old); }\n"
           "  function show(state) {\n"
           "    clear();\n"
           "    var text = state.problems;\n"
           "    if (!text) return;\n"
           "    var failed = state.failed !== false;\n"
           "    var box = document.createElement('div');\n"
           "    box.id = id;\n"
           "    box.setAttribute('style', 'position:fixed;left:0;right:0;top:0;max-height:80%;overflow:auto;"
           "z-index:2147483647;margin:0;padding:12px 16px;background:' + (failed ? '#fff4f4' : '#fffbe6') + "
           "';color:#111;border-bottom:4px solid ' + (failed ? '#c00' : '#b58100') + ';font:14px/1.5 monospace;"
           "text-align:left;box-shadow:0 2px 8px rgba(0,0,0,.3);');\n"
           "    var title = document.createElement('div');\n"
           "    title.setAttribute('style', 'font-weight:bold;margin-bottom:6px;color:' + (failed ? '#a00' : "
           "'#6b4c00'));\n"
           "    title.textContent = failed ? 'mirelta: the last rebuild failed; this page is from the run before.'\n"
           "                               : 'mirelta: the last rebuild succeeded with problems; this page is up to "
           "date.';\n"
           "    var list = document.createElement('pre');\n"
           "    list.setAttribute('style', 'margin:0;white-space:pre-wrap;font:inherit;color:inherit;"
           "background:none;border:0;');\n"
           "    list.textContent = text;\n"
           "    box.appendChild(title);\n"
           "    box.appendChild(list);\n"
           "    (document.body || document.documentElement).appendChild(box);\n"
           "  }\n"
           "  function read(e) { try { return JSON.parse(e.data); } catch (x) { return {}; } }\n"
           "  var events = new EventSource('/__mirelta/events');\n"
           "  events.addEventListener('state', function (e) {\n"
           "    var state = read(e);\n"
           "    if (state.build !== served) { events.close(); location.reload(); return; }\n"
           "    show(state);\n"
           "  });\n"
           "  events.addEventListener('problems', function (e) { show(read(e)); });\n"
           "  events.addEventListener('reload', function () { clear(); events.close(); location.reload(); });\n"
           "})();\n"
           "</script>\n";
}

std::string contentType(const std::string& path)
{
    const auto dot = path.rfind('.');
    const auto slash = path.rfind('/');
    const std::string extension = dot == std::string::npos || (slash != std::string::npos && dot < slash)
                                      ? std::string()
                                      : lower(std::string_view(path).substr(dot + 1));
    // No charset for pages: their own meta decides, and code page 932 pages declare Shift_JIS.
    static const std::pair<const char*, const char*> types[] = {
        {"html", "text/html"},      {"htm", "text/html"},     {"css", "text/css"},    {"js", "text/javascript"},
        {"xml", "application/xml"}, {"png", "image/png"},     {"jpg", "image/jpeg"},  {"jpeg", "image/jpeg"},
        {"gif", "image/gif"},       {"svg", "image/svg+xml"}, {"webp", "image/webp"}, {"ico", "image/x-icon"},
        {"txt", "text/plain"},
    };
    for (const auto& [name, type] : types)
        if (extension == name)
            return type;
    return "application/octet-stream";
}

bool isHtml(const std::string& path)
{
    return contentType(path) == "text/html";
}

// An open file, closed with the last response that reads it.
struct OpenFile {
    explicit OpenFile(int descriptor) : fd(descriptor) {}
    ~OpenFile() { ::close(fd); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int fd;
};

// Offset of the last "</body" (any case) of the file, or its size when there is none. '<' is never a
// second byte of a code page 932 character, so a match is a real tag in either encoding.
std::optional<off_t> lastBodyEnd(int fd, off_t size)
{
    static constexpr std::string_view tag = "</body";
    std::string buffer;
    std::string carry;
    off_t position = 0;
    off_t found = size;
    std::vector<char> chunk(kChunk);
    while (position < size) {
        const ssize_t got = ::pread(fd, chunk.data(), chunk.size(), position);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return std::nullopt;
        buffer = carry + lower(std::string_view(chunk.data(), static_cast<size_t>(got)));
        const off_t bufferStart = position - static_cast<off_t>(carry.size());
        const auto at = buffer.rfind(tag);
        if (at != std::string::npos)
            found = bufferStart + static_cast<off_t>(at);
        carry = buffer.substr(buffer.size() - std::min(buffer.size(), tag.size() - 1));
        position += got;
    }
    return found;
}

bool hostAllowed(const std::string& host)
{
    std::string name = lower(host);
    const auto colon = name.rfind(':');
    if (colon != std::string::npos) {
        const auto port = name.substr(colon + 1);
        if (port.empty() || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        name.resize(colon);
    }
    return name == "localhost" || name == "127.0.0.1";
}

std::optional<std::string> realPath(const std::string& path)
{
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr)
        return std::nullopt;
    return std::string(resolved);
}

// The part of path below folder (both resolved), or nothing when path is not inside it.
std::optional<std::string> below(const std::string& path, const std::string& folder)
{
    if (path == folder)
        return std::string();
    const std::string prefix = folder.ends_with('/') ? folder : folder + "/";
    if (!path.starts_with(prefix))
        return std::nullopt;
    return path.substr(prefix.size());
}

bool anyHidden(std::string_view relative)
{
    size_t start = 0;
    while (start <= relative.size()) {
        const auto end = std::min(relative.find('/', start), relative.size());
        if (end > start && relative[start] == '.')
            return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

struct MireltaPreview {
    // Lifetime: start() and stop() one at a time.
    mutable std::mutex lifecycle;
    std::unique_ptr<httplib::Server> server;
    std::thread listener;
    std::atomic<bool> listenEnded{false};
    int port = 0;
    std::string output;  // resolved
    std::string work;    // resolved

    // What open pages are told, under state.
    std::mutex state;
    std::condition_variable changed;
    unsigned long long build = 0;   // good rebuilds so far
    unsigned long long change = 0;  // every rebuilt() and failed()
    std::optional<std::string> problems;
    bool lastFailed = false;  // the problems are those of a failed rebuild, not warnings
    bool stopping = false;
    int streams = 0;

    // The file a request path names, resolved, or nothing when it must not be served.
    std::optional<std::string> resolve(const std::string& requestPath) const;
    void serveFile(const httplib::Request& request, httplib::Response& response);
    void serveEvents(httplib::Response& response);

    // The port served on; throws std::runtime_error naming the cause when it cannot start.
    int start(const std::string& outputFolder, const std::string& workFolder, int firstPort, bool tryNext);
    void stop();
    void rebuilt(std::string warningsText);
    void failed(std::string problemsText);
};

std::optional<std::string> MireltaPreview::resolve(const std::string& requestPath) const
{
    // The path arrives percent-decoded; its bytes are the file name's bytes.
    if (!requestPath.starts_with('/') || requestPath.find('\0') != std::string::npos)
        return std::nullopt;
    const std::string_view relative = std::string_view(requestPath).substr(1);
    size_t start = 0;
    while (start < relative.size()) {
        const auto end = std::min(relative.find('/', start), relative.size());
        const auto part = relative.substr(start, end - start);
        // An empty part ("//x", "a//b") would let a later part start from the root.
        if (part.empty() || part == "." || part == ".." || part.starts_with('.'))
            return std::nullopt;
        start = end + 1;
    }
    auto path = realPath(relative.empty() ? output : output + "/" + std::string(relative));
    if (!path || !below(*path, output))
        return std::nullopt;
    struct stat info {};
    if (::stat(path->c_str(), &info) != 0)
        return std::nullopt;
    if (S_ISDIR(info.st_mode)) {
        path = realPath(*path + "/index.html");
        if (!path || !below(*path, output) || ::stat(path->c_str(), &info) != 0)
            return std::nullopt;
    }
    if (!S_ISREG(info.st_mode))
        return std::nullopt;
    // Checked on the resolved path, so that a link to an input or a hidden file is refused too.
    if (anyHidden(*below(*path, output)))
        return std::nullopt;
    if (const auto inWork = below(*path, work)) {
        const auto first = inWork->substr(0, inWork->find('/'));
        if (anyHidden(*inWork) || std::find(std::begin(kInputs), std::end(kInputs), first) != std::end(kInputs))
            return std::nullopt;
    }
    return path;
}

void MireltaPreview::serveFile(const httplib::Request& request, httplib::Response& response)
{
    auto notFound = [&response] {
        response.status = 404;
        response.set_content("404 Not Found\n", "text/plain");
    };
    const auto path = resolve(request.path);
    if (!path)
        return notFound();
    const int fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return notFound();
    auto file = std::make_shared<OpenFile>(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return notFound();
    const off_t size = info.st_size;

    // A page gets the script before its last </body>; the file itself is read as it is, in chunks.
    std::string script;
    off_t split = size;
    if (isHtml(*path)) {
        const auto at = lastBodyEnd(fd, size);
        if (!at)
            return notFound();
        split = *at;
        std::lock_guard lock(state);
        script = reloadScript(build);
    }
    const auto total = static_cast<size_t>(size) + script.size();
    response.set_content_provider(
        total, contentType(*path), [file, split, script](size_t offset, size_t length, httplib::DataSink& sink) {
            const auto at = static_cast<off_t>(offset);
            if (at >= split && offset < static_cast<size_t>(split) + script.size()) {
                const auto from = offset - static_cast<size_t>(split);
                return sink.write(script.data() + from, std::min(length, script.size() - from));
            }
            const off_t fileOffset = at < split ? at : at - static_cast<off_t>(script.size());
            const off_t limit = at < split ? split : std::numeric_limits<off_t>::max();
            std::vector<char> buffer(std::min<size_t>({kChunk, length, static_cast<size_t>(limit - fileOffset)}));
            ssize_t got;
            do {
                got = ::pread(file->fd, buffer.data(), buffer.size(), fileOffset);
            } while (got < 0 && errno == EINTR);
            // A file cut short while being sent ends the connection rather than sending a wrong length.
            if (got <= 0)
                return false;
            return sink.write(buffer.data(), static_cast<size_t>(got));
        });
}

void MireltaPreview::serveEvents(httplib::Response& response)
{
    {
        std::lock_guard lock(state);
        if (streams >= kMaxEventStreams) {
            response.status = 503;
            response.set_content("too many open pages\n", "text/plain");
            return;
        }
        ++streams;
    }
    struct Stream {
        bool opened = false;
        unsigned long long build = 0;
        unsigned long long change = 0;
    };
    auto seen = std::make_shared<Stream>();
    response.set_chunked_content_provider(
        "text/event-stream",
        [this, seen](size_t, httplib::DataSink& sink) {
            std::unique_lock lock(state);
            if (!seen->opened) {
                // The state first: a page opened after a failure shows its problems at once.
                seen->opened = true;
                seen->build = build;
                seen->change = change;
                const auto text = "retry: 1000\nevent: state\ndata: " + stateJson(build, problems, lastFailed) + "\n\n";
                lock.unlock();
                return sink.write(text.data(), text.size());
            }
            const bool woken = changed.wait_for(lock, kPingEvery, [&] { return stopping || change != seen->change; });
            if (stopping) {
                lock.unlock();
                sink.done();
                return true;
            }
            std::string text;
            if (!woken) {
                text = ": ping\n\n";
            } else if (build != seen->build) {
                text = "event: reload\ndata: " + stateJson(build, problems, lastFailed) + "\n\n";
            } else {
                text = "event: problems\ndata: " + stateJson(build, problems, lastFailed) + "\n\n";
            }
            seen->build = build;
            seen->change = change;
            lock.unlock();
            return sink.write(text.data(), text.size());
        },
        [this](bool) {
            std::lock_guard lock(state);
            --streams;
        });
}

int MireltaPreview::start(const std::string& outputFolder, const std::string& workFolder, int firstPort, bool tryNext)
{
    std::lock_guard lock(lifecycle);
    if (server)
        throw std::runtime_error("cannot serve " + outputFolder + ": the preview is running already");
    const auto resolvedOutput = realPath(outputFolder);
    struct stat info {};
    if (!resolvedOutput || ::stat(resolvedOutput->c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        throw std::runtime_error("cannot serve " + outputFolder + ": " +
                                 (resolvedOutput ? "not a folder" : std::strerror(errno)));
    const auto resolvedWork = realPath(workFolder);
    if (!resolvedWork)
        throw std::runtime_error("cannot serve " + outputFolder + ": the working folder " + workFolder + ": " +
                                 std::strerror(errno));
    output = *resolvedOutput;
    work = *resolvedWork;

    auto created = std::make_unique<httplib::Server>();
    // Only SO_REUSEADDR: httplib's default also sets SO_REUSEPORT, which would let a second preview
    // share a port that is in use instead of moving on to the next one.
    created->set_socket_options([](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
    created->new_task_queue = [] { return new httplib::ThreadPool(kThreads); };
    created->set_keep_alive_timeout(2);
    created->set_default_headers({{"Cache-Control", "no-store"}, {"X-Content-Type-Options", "nosniff"}});
    MireltaPreview* impl = this;
    // A page of some other site that names this address (DNS rebinding) sends its own Host.
    created->set_pre_routing_handler([](const httplib::Request& request, httplib::Response& response) {
        if (hostAllowed(request.get_header_value("Host")))
            return httplib::Server::HandlerResponse::Unhandled;
        response.status = 403;
        response.set_content("403 Forbidden: only localhost and 127.0.0.1 are served\n", "text/plain");
        return httplib::Server::HandlerResponse::Handled;
    });
    created->Get("/__mirelta/events",
                 [impl](const httplib::Request&, httplib::Response& response) { impl->serveEvents(response); });
    created->Get("/__mirelta/state", [impl](const httplib::Request&, httplib::Response& response) {
        std::lock_guard lock(impl->state);
        response.set_content(stateJson(impl->build, impl->problems, impl->lastFailed),
                             "application/json; charset=utf-8");
    });
    created->Get("/__mirelta/.*", [](const httplib::Request&, httplib::Response& response) {
        response.status = 404;
        response.set_content("404 Not Found\n", "text/plain");
    });
    created->Get(".*", [impl](const httplib::Request& request, httplib::Response& response) {
        impl->serveFile(request, response);
    });

    int bound = 0;
    if (firstPort == 0) {
        bound = created->bind_to_any_port("127.0.0.1");
        if (bound <= 0)
            throw std::runtime_error("cannot serve on 127.0.0.1: no free port");
    } else {
        const int tries = tryNext ? kPortTries : 1;
        for (int candidate = firstPort; candidate < firstPort + tries && candidate <= 65535; ++candidate) {
            if (created->bind_to_port("127.0.0.1", candidate)) {
                bound = candidate;
                break;
            }
        }
        if (bound == 0)
            throw std::runtime_error(
                tryNext
                    ? "cannot serve on 127.0.0.1: ports " + std::to_string(firstPort) + " to " +
                          std::to_string(std::min(firstPort + kPortTries - 1, 65535)) + " are all in use"
                    : "cannot serve on 127.0.0.1:" + std::to_string(firstPort) + ": the port is in use or not allowed");
    }
    {
        std::lock_guard guard(state);
        stopping = false;
    }
    listenEnded = false;
    server = std::move(created);
    listener = std::thread([impl] {
        impl->server->listen_after_bind();
        impl->listenEnded = true;
    });
    // The socket listens already; waiting until the loop runs lets stop() end it at any moment.
    while (!server->is_running() && !listenEnded)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    port = bound;
    return bound;
}

void MireltaPreview::stop()
{
    std::lock_guard lock(lifecycle);
    if (!server)
        return;
    {
        std::lock_guard guard(state);
        stopping = true;
    }
    changed.notify_all();
    server->stop();
    listener.join();
    server.reset();
    port = 0;
}

void MireltaPreview::rebuilt(std::string warningsText)
{
    {
        std::lock_guard lock(state);
        ++build;
        ++change;
        problems.reset();
        if (!warningsText.empty())
            problems = std::move(warningsText);
        lastFailed = false;
    }
    changed.notify_all();
}

void MireltaPreview::failed(std::string problemsText)
{
    {
        std::lock_guard lock(state);
        ++change;
        problems = std::move(problemsText);
        lastFailed = true;
    }
    changed.notify_all();
}

// The C side: every exception stops here, as a failed start's text or as nothing done.

namespace {

char* copyText(const std::string& text)
{
    auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy != nullptr)
        std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

MireltaPreview* create()
{
    try {
        return new MireltaPreview;
    } catch (...) {
        return nullptr;
    }
}

void destroy(MireltaPreview* server)
{
    if (server == nullptr)
        return;
    try {
        server->stop();
    } catch (...) {
    }
    delete server;
}

int start(MireltaPreview* server, const char* outputFolder, const char* workFolder, int firstPort, int tryNext,
          char** error)
{
    try {
        return server->start(outputFolder, workFolder, firstPort, tryNext != 0);
    } catch (const std::exception& failure) {
        *error = copyText(failure.what());
    } catch (...) {
        *error = copyText(std::string("cannot serve ") + outputFolder + ": an unknown failure");
    }
    return 0;
}

// The mutexes and std::thread::join throw only when the system refuses; nothing more can be done then.
void stop(MireltaPreview* server)
{
    try {
        server->stop();
    } catch (...) {
    }
}

int port(const MireltaPreview* server)
{
    try {
        std::lock_guard lock(server->lifecycle);
        return server->port;
    } catch (...) {
        return 0;
    }
}

void rebuilt(MireltaPreview* server, const char* warnings, size_t length)
{
    try {
        server->rebuilt(std::string(warnings, length));
    } catch (...) {
        // Out of memory: the pages reload without the warnings.
        try {
            server->rebuilt({});
        } catch (...) {
        }
    }
}

void failed(MireltaPreview* server, const char* problems, size_t length)
{
    try {
        server->failed(std::string(problems, length));
    } catch (...) {
        // Out of memory: the pages keep what they show now.
    }
}

void freeText(char* text)
{
    std::free(text);
}

constexpr MireltaPreviewBackend kBackend = {
    MIRELTA_PREVIEW_ABI, create, destroy, start, stop, port, rebuilt, failed, freeText};

}  // namespace

const MireltaPreviewBackend* mirelta_preview_backend(void)
{
    return &kBackend;
}
