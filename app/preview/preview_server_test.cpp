#include "preview_server.h"

#include <dlfcn.h>
#include <sys/resource.h>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "http_probe.h"
#include "message_text.h"
#include "preview_backend.h"
#include "preview_module.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

const std::string kScriptStart = "<script>/* mirelta preview";

struct Reply {
    int status = 0;
    std::string body;
    std::string type;
    std::string cache;
};

Reply fetchFrom(int port, const std::string& path, const std::string& host = "")
{
    const auto reply = http_probe::request(port, "GET", path, host.empty() ? "" : "Host: " + host + "\r\n");
    return {reply.status, reply.body, reply.header("content-type"), reply.header("cache-control")};
}

// A working folder that is also the output folder, beside a folder that must stay out of reach.
class PreviewServerTest : public ScratchFolder {
protected:
    PreviewServerTest()
    {
        usePreviewBackend(mirelta_preview_backend());
        site_ = folder_ / "site";
        fs::create_directories(site_ / "sub");
        fs::create_directories(site_ / "withindex");
        fs::create_directories(site_ / "a");
        fs::create_directories(site_ / "archive");
        fs::create_directories(folder_ / "outside");
        put("outside/secret.html", "<html><body>secret</body></html>");
        put("site/index.html", kIndex);
        put("site/style.css", "body { color: black; }\n");
        put("site/feed.xml", "<?xml version=\"1.0\"?><feed/>");
        put("site/sub/page.txt", "a file in a folder without index.html");
        put("site/withindex/index.html", "<html><body>inner</body></html>");
        put("site/a/b.html", "<html><body>b</body></html>");
        for (const char* input : {"mirelta.txt", "mirelta.toml", "header_tuki.txt", "footer_tuki.txt",
                                  "header_index.txt", "footer_index.txt", "tuki.txt", "archive/202611.txt", ".hidden"})
            put(std::string("site/") + input, "input");
        fs::create_symlink("index.html", site_ / "alias.html");
        fs::create_symlink("../outside/secret.html", site_ / "secret-link.html");
        fs::create_symlink("../outside", site_ / "link-out");
        fs::create_symlink("mirelta.txt", site_ / "diary-link.html");
        fs::create_symlink("/etc", site_ / "etc");
    }

    std::string serve(const fs::path& output, const fs::path& work) { return server_.start(output, work, 0); }

    // The path goes out exactly as written.
    Reply fetch(const std::string& path, const std::string& host = "") { return fetchFrom(server_.port(), path, host); }

    static constexpr const char* kIndex = "<html><head></head><BODY><p>index</p></Body></html>\n";
    fs::path site_;
    PreviewServer server_;
};

TEST_F(PreviewServerTest, ServesPagesWithTheScriptAndLeavesTheFilesAlone)
{
    const std::string big = "<html><body>" + std::string(65536 - 12 - 3, 'x') + "</BODY></html>";
    struct Row {
        const char* name;
        std::string bytes;
        size_t scriptAt;  // where the script goes; npos: none
        const char* type;
    } rows[] = {
        {"page.html", kIndex, std::string(kIndex).find("</Body>"), "text/html"},
        {"two.htm", "<body><!-- </body> --></body>tail", 22, "text/html"},  // before the last one
        {"nobody.html", "<p>no end tag", 13, "text/html"},
        {"boundary.html", big, big.find("</BODY>"), "text/html"},  // the tag straddles the read chunks
        {"style.css", "p { color: red; }", std::string::npos, "text/css"},
        {"feed.xml", "<feed></feed>", std::string::npos, "application/xml"},
        {"photo.JPG", "\xff\xd8\xff", std::string::npos, "image/jpeg"},
        {"data.bin", std::string("a\0b", 3), std::string::npos, "application/octet-stream"},
    };
    for (const auto& row : rows)
        put(std::string("site/") + row.name, row.bytes);
    serve(site_, site_);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto reply = fetch(std::string("/") + row.name);
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.type, row.type);
        EXPECT_EQ(reply.cache, "no-store");
        EXPECT_EQ(ScratchFolder::get(std::string("site/") + row.name), row.bytes);
        if (row.scriptAt == std::string::npos) {
            EXPECT_EQ(reply.body, row.bytes);
            continue;
        }
        ASSERT_GT(reply.body.size(), row.bytes.size());
        const auto scriptLength = reply.body.size() - row.bytes.size();
        EXPECT_EQ(reply.body.find(kScriptStart), row.scriptAt);
        EXPECT_EQ(reply.body.substr(0, row.scriptAt), row.bytes.substr(0, row.scriptAt));
        EXPECT_EQ(reply.body.substr(row.scriptAt + scriptLength), row.bytes.substr(row.scriptAt));
        const auto script = reply.body.substr(row.scriptAt, scriptLength);
        EXPECT_TRUE(std::all_of(script.begin(), script.end(), [](char c) { return c > 0 && c < 0x7f; }));
        EXPECT_NE(script.find("/__mirelta/events"), std::string::npos);
    }
}

TEST_F(PreviewServerTest, ServesOnlyTheOutputFolderAndNeverItsInputs)
{
    struct Row {
        std::string path;
        int status;
    } rows[] = {
        {"/", 200},
        {"/index.html", 200},
        {"/index.html?x=1", 200},
        {"/withindex/", 200},
        {"/withindex", 200},
        {"/a/b.html", 200},
        {"/alias.html", 200},  // a link that stays inside
        {"/../outside/secret.html", 404},
        {"/%2e%2e/outside/secret.html", 404},
        {"/%2E%2E%2Foutside%2Fsecret.html", 404},
        {"/%2E%2e%2foutside/secret.html", 404},
        {"/..%2foutside/secret.html", 404},
        {"/a/../../outside/secret.html", 404},
        {"/a/%2e%2e/%2e%2e/outside/secret.html", 404},
        {"/a/./b.html", 404},
        {"//etc/passwd", 404},
        {"/%2fetc/passwd", 404},
        {"/etc/passwd", 404},  // a link to a folder outside
        {"/link-out/secret.html", 404},
        {"/secret-link.html", 404},
        {"/index.html%00.png", 404},
        {"/sub", 404},  // a folder without index.html: no listing
        {"/sub/", 404},
        {"/nothing.html", 404},
        {"/mirelta.txt", 404},
        {"/mirelta.toml", 404},
        {"/header_tuki.txt", 404},
        {"/footer_index.txt", 404},
        {"/tuki.txt", 404},
        {"/archive/202611.txt", 404},
        {"/archive/", 404},
        {"/.hidden", 404},
        {"/%2ehidden", 404},
        {"/diary-link.html", 404},  // a link to an input
        {"/__mirelta/other", 404},
    };
    serve(site_, site_);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        const auto reply = fetch(row.path);
        EXPECT_EQ(reply.status, row.status) << reply.body;
        EXPECT_EQ(reply.body.find("secret"), std::string::npos);
        EXPECT_EQ(reply.body.find("input"), std::string::npos);
    }
}

TEST_F(PreviewServerTest, InputsStayOutWhenTheWorkingFolderLiesInsideTheOutputFolder)
{
    serve(folder_, site_);
    EXPECT_EQ(fetch("/site/index.html").status, 200);
    EXPECT_EQ(fetch("/site/mirelta.txt").status, 404);
    EXPECT_EQ(fetch("/site/archive/202611.txt").status, 404);
    EXPECT_EQ(fetch("/outside/secret.html").status, 200);
}

TEST_F(PreviewServerTest, RefusesAForeignHost)
{
    const auto port = std::to_string((serve(site_, site_), server_.port()));
    struct Row {
        std::string host;
        int status;
    } rows[] = {
        {"evil.example", 403},     {"evil.example:" + port, 403}, {"localhost.evil.example", 403},
        {"127.0.0.1.nip.io", 403}, {"localhost:x", 403},          {"[::1]:" + port, 403},
        {"localhost", 200},        {"LOCALHOST:" + port, 200},    {"127.0.0.1:" + port, 200},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.host);
        EXPECT_EQ(fetch("/index.html", row.host).status, row.status);
        EXPECT_EQ(fetch("/__mirelta/state", row.host).status, row.status);
    }
}

TEST_F(PreviewServerTest, ServesNonAsciiNamesByTheirBytes)
{
    const std::string utf8 = "\xe6\x97\xa5\xe8\xa8\x98.html";  // 日記 in UTF-8
    const std::string cp932 = "\x93\xfa\x8b\x4c.html";         // 日記 in code page 932
    put("site/" + utf8, "<p>utf-8</p>");
    put("site/" + cp932, "<p>cp932</p>");
    serve(site_, site_);
    EXPECT_EQ(fetch("/%E6%97%A5%E8%A8%98.html").body.substr(0, 12), "<p>utf-8</p>");
    EXPECT_EQ(fetch("/%93%FA%8BL.html").body.substr(0, 12), "<p>cp932</p>");
    EXPECT_EQ(fetch("/%93%fa%8b%4c.html").status, 200);
}

// Reads /__mirelta/events on a thread of its own until the server stops.
class EventReader {
public:
    EventReader(PreviewServer& server) : server_(server)
    {
        // HTTP/1.0, so that the stream comes without chunks, ended by the close.
        const int fd = http_probe::connectTo(server.port());
        http_probe::sendAll(fd, "GET /__mirelta/events HTTP/1.0\r\nHost: localhost\r\n\r\n");
        thread_ = std::thread([this, fd] {
            char buffer[4096];
            bool inBody = false;
            ssize_t got;
            while ((got = ::recv(fd, buffer, sizeof buffer, 0)) > 0) {
                std::lock_guard lock(mutex_);
                text_.append(buffer, static_cast<size_t>(got));
                if (!inBody && text_.find("\r\n\r\n") != std::string::npos) {
                    text_.erase(0, text_.find("\r\n\r\n") + 4);
                    inBody = true;
                }
                if (inBody)
                    changed_.notify_all();
            }
            ::close(fd);
            std::lock_guard lock(mutex_);
            ended_ = true;
            changed_.notify_all();
        });
    }
    ~EventReader()
    {
        server_.stop();
        thread_.join();
    }

    // The next event of the stream after the ones returned so far ("event: ...\ndata: ..."), or what
    // came when none did.
    std::string next()
    {
        std::unique_lock lock(mutex_);
        // Only a guard against a hang: the events come at once.
        changed_.wait_for(lock, std::chrono::seconds(30),
                          [this] { return ended_ || text_.find("\n\n", read_) != std::string::npos; });
        auto end = text_.find("\n\n", read_);
        if (end == std::string::npos)
            return "nothing: " + text_.substr(read_);
        auto event = text_.substr(read_, end - read_);
        read_ = end + 2;
        if (event.starts_with("retry: 1000\n"))
            event.erase(0, 12);
        return event;
    }
    bool ended()
    {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(30), [this] { return ended_; });
        return ended_;
    }

private:
    PreviewServer& server_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string text_;
    size_t read_ = 0;
    bool ended_ = false;
};

TEST_F(PreviewServerTest, OpenPagesReloadAfterAGoodRebuildAndShowTheProblemsOfAFailedOne)
{
    serve(site_, site_);
    const std::string problems =
        "mirelta.txt:3:7: \xe6\x97\xa5\xe4\xbb\x98\nheader_tuki.txt:1:1: \"x\" \xf0\x9f\x98\x80\xff";
    const std::string escaped = R"("mirelta.txt:3:7: \u65e5\u4ed8\nheader_tuki.txt:1:1: \"x\" \ud83d\ude00\ufffd")";
    const auto state = [](int build, const std::string& problems, bool failed) {
        return "{\"build\":" + std::to_string(build) + ",\"problems\":" + problems +
               ",\"failed\":" + (failed ? "true" : "false") + "}";
    };
    {
        EventReader events(server_);
        EXPECT_EQ(events.next(), "event: state\ndata: " + state(0, "null", false));
        server_.failed(problems);
        EXPECT_EQ(events.next(), "event: problems\ndata: " + state(0, escaped, true));
        EXPECT_EQ(fetch("/__mirelta/state").body, state(0, escaped, true));
        EXPECT_EQ(fetch("/__mirelta/state").type, "application/json; charset=utf-8");

        // A page opened after the failure learns the problems as soon as its stream opens.
        EventReader later(server_);
        EXPECT_EQ(later.next(), "event: state\ndata: " + state(0, escaped, true));

        server_.rebuilt();
        EXPECT_EQ(events.next(), "event: reload\ndata: " + state(1, "null", false));
        EXPECT_EQ(later.next(), "event: reload\ndata: " + state(1, "null", false));
        EXPECT_EQ(fetch("/__mirelta/state").body, state(1, "null", false));
        // Pages served now know their build, so a stream opened after the next rebuild reloads them.
        EXPECT_NE(fetch("/").body.find("var served = 1;"), std::string::npos);

        // A good rebuild with problems reloads the pages, which show them under a heading of their own.
        server_.rebuilt("mirelta.txt:4:1: w");
        EXPECT_EQ(events.next(), "event: reload\ndata: " + state(2, "\"mirelta.txt:4:1: w\"", false));
        EXPECT_EQ(fetch("/__mirelta/state").body, state(2, "\"mirelta.txt:4:1: w\"", false));
        EXPECT_NE(fetch("/").body.find("the last rebuild succeeded with problems"), std::string::npos);

        server_.stop();  // ends the open streams rather than waiting on them
        EXPECT_TRUE(events.ended());
        EXPECT_TRUE(later.ended());
    }
}

// The page script's words come from the program's catalogue, looked up when the preview starts,
// and reach the page as ASCII escapes whatever the page's encoding.
TEST_F(PreviewServerTest, PagesShowTheWordsInTheUsersLanguage)
{
    struct Translator {
        Translator()
        {
            page::setMessageTranslator([](const char* context, const char* source) {
                const std::string_view english(source);
                if (std::string_view(context) != "Preview")
                    return std::string();
                if (english == "close")
                    return std::string("\xe9\x96\x89\xe3\x81\x98\xe3\x82\x8b");  // 閉じる
                if (english.starts_with("mirelta: the last rebuild failed"))
                    return std::string("mirelta: \xe5\xa4\xb1\xe6\x95\x97");  // 失敗
                return std::string();
            });
        }
        ~Translator() { page::setMessageTranslator(nullptr); }
    };
    const auto script = [this] {
        const std::string page = fetch("/").body;
        const auto at = page.find(kScriptStart);
        return at == std::string::npos ? std::string() : page.substr(at, page.find("</script>", at) - at);
    };
    {
        Translator japanese;
        serve(site_, site_);
    }
    const std::string translated = script();
    EXPECT_NE(translated.find(R"("failed":"mirelta: \u5931\u6557")"), std::string::npos) << translated;
    EXPECT_NE(translated.find(R"("close":"\u9589\u3058\u308b")"), std::string::npos) << translated;
    // A message the catalogue does not hold stays English.
    EXPECT_NE(translated.find(R"("fold":"show or hide the problems")"), std::string::npos) << translated;
    EXPECT_TRUE(std::all_of(translated.begin(), translated.end(), [](char c) { return (c & 0x80) == 0; }));

    server_.stop();
    serve(site_, site_);
    const std::string english = script();
    EXPECT_NE(english.find(R"("close":"close")"), std::string::npos) << english;
    EXPECT_NE(english.find(R"("failed":"mirelta: the last rebuild failed; this page is from the run before.")"),
              std::string::npos)
        << english;
}

TEST_F(PreviewServerTest, MovesToTheNextPortOnlyWhenAllowed)
{
    const auto taken = (serve(site_, site_), server_.port());
    PreviewServer next;
    const auto address = next.start(site_, site_, taken);
    EXPECT_GT(next.port(), taken);
    EXPECT_EQ(address, "http://127.0.0.1:" + std::to_string(next.port()) + "/");
    EXPECT_EQ(fetchFrom(next.port(), "/").status, 200);
    next.stop();

    PreviewServer exact;
    try {
        exact.start(site_, site_, taken, false);
        ADD_FAILURE() << "started on a port in use";
    } catch (const PreviewServerError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "cannot serve on 127.0.0.1:" + std::to_string(taken) + ": the port is in use or not allowed");
    }
    EXPECT_EQ(exact.port(), 0);
}

TEST_F(PreviewServerTest, StartFailuresNameTheirCause)
{
    EXPECT_THROW(
        try { server_.start(folder_ / "missing", site_, 0); } catch (const PreviewServerError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "cannot serve " + (folder_ / "missing").string() + ": No such file or directory");
            throw;
        },
        PreviewServerError);
    EXPECT_THROW(
        try { server_.start(site_ / "index.html", site_, 0); } catch (const PreviewServerError& error) {
            EXPECT_EQ(std::string(error.what()), "cannot serve " + (site_ / "index.html").string() + ": not a folder");
            throw;
        },
        PreviewServerError);
    serve(site_, site_);
    EXPECT_THROW(serve(site_, site_), PreviewServerError);
    // Stopped, it starts again.
    server_.stop();
    serve(site_, site_);
    EXPECT_EQ(fetch("/").status, 200);
}

TEST_F(PreviewServerTest, ProblemsToldBeforeTheFirstStartShowOnceItServes)
{
    struct Row {
        const char* name;
        std::vector<std::string> told;  // "rebuilt", "rebuilt:WARNINGS" or the problems of a failed run
        std::string state;
    };
    const Row rows[] = {
        {"failed", {"line 3: no date"}, "{\"build\":0,\"problems\":\"line 3: no date\",\"failed\":true}"},
        {"failed, then rebuilt", {"line 3: no date", "rebuilt"}, "{\"build\":0,\"problems\":null,\"failed\":false}"},
        {"rebuilt with warnings",
         {"line 3: no date", "rebuilt:line 4: look-alike"},
         "{\"build\":1,\"problems\":\"line 4: look-alike\",\"failed\":false}"},
        {"nothing", {}, "{\"build\":0,\"problems\":null,\"failed\":false}"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        PreviewServer fresh;
        for (const auto& told : row.told)
            if (told == "rebuilt")
                fresh.rebuilt();
            else if (told.starts_with("rebuilt:"))
                fresh.rebuilt(told.substr(8));
            else
                fresh.failed(told);
        fresh.start(site_, site_, 0);
        EXPECT_EQ(fetchFrom(fresh.port(), "/__mirelta/state").body, row.state);
    }
}

TEST_F(PreviewServerTest, AModuleThatCannotBeLoadedIsNamedWithTheLoadersReason)
{
    fs::create_directories(folder_ / "broken");
    put("broken/mirelta-preview.so", "not a shared object");
    Dl_info library{};
    ASSERT_NE(::dladdr(reinterpret_cast<void*>(&std::terminate), &library), 0);
    struct Row {
        const char* name;
        std::string module;
        std::string reason;  // a part of the loader's message
    };
    const Row rows[] = {
        {"missing", (folder_ / "none" / "mirelta-preview.so").string(), "No such file or directory"},
        {"not a shared object", (folder_ / "broken" / "mirelta-preview.so").string(), "broken/mirelta-preview.so: "},
        {"without the entry", library.dli_fname, MIRELTA_PREVIEW_ENTRY},
        // Its table would be called with the wrong layout: its create() aborts.
        {"of another version", STALE_PREVIEW_MODULE, "it belongs to another version of mirelta"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        usePreviewModule(row.module);
        PreviewServer server;
        try {
            server.start(site_, site_, 0);
            ADD_FAILURE() << "started without its module";
        } catch (const PreviewServerError& error) {
            const std::string text = error.what();
            const std::string named =
                "cannot serve " + site_.string() + ": the preview module " + row.module + " cannot be loaded: ";
            EXPECT_TRUE(text.starts_with(named)) << text;
            EXPECT_NE(text.find(row.reason, named.size()), std::string::npos) << text;
        }
        EXPECT_EQ(server.port(), 0);
        // Nothing is kept of the failure: with a backend, the same preview starts.
        usePreviewBackend(mirelta_preview_backend());
        server.start(site_, site_, 0);
        EXPECT_GT(server.port(), 0);
    }
}

// Connections that send part of a request and stay: each holds what a slow or idle client holds.
class HeldConnections {
public:
    HeldConnections(int port, int count, const std::string& start)
    {
        for (int i = 0; i < count; ++i) {
            const int fd = http_probe::connectTo(port);
            if (fd >= 0 && http_probe::sendAll(fd, start))
                fds_.push_back(fd);
            else if (fd >= 0)
                ::close(fd);
        }
    }
    ~HeldConnections()
    {
        for (int fd : fds_)
            ::close(fd);
    }
    size_t size() const { return fds_.size(); }
    // How many the server has closed or answered so far.
    size_t ended() const
    {
        size_t count = 0;
        for (int fd : fds_) {
            pollfd ready{fd, POLLIN, 0};
            count += ::poll(&ready, 1, 0) > 0 ? 1 : 0;
        }
        return count;
    }
    // Waits (at most 30 s, a guard against a hang) until each is closed or answered.
    bool allEnd() const
    {
        for (int fd : fds_) {
            pollfd ready{fd, POLLIN, 0};
            if (::poll(&ready, 1, 30000) <= 0)
                return false;
        }
        return true;
    }

private:
    std::vector<int> fds_;
};

TEST_F(PreviewServerTest, AnswersHostileRequestsAtOnceWithoutReadingThem)
{
    put("site/big.css", std::string(100000, 'c'));
    serve(site_, site_);
    const std::string manyHeaders = [] {
        std::string lines;
        for (int i = 0; i < 100; ++i)
            lines += "X-Header-" + std::to_string(i) + ": x\r\n";
        return lines;
    }();
    struct Row {
        const char* name;
        std::string request;  // sent as it is; the test reads the answer without sending more
        int status;
        std::string body;  // the whole body expected; "-": not checked
    } rows[] = {
        // A body announced and never sent: an answer that waited for it would never come.
        {"a POST with a body to come", "POST / HTTP/1.1\r\nHost: localhost\r\nContent-Length: 400000000\r\n\r\n", 405,
         ""},
        {"a chunked POST",
         "POST /index.html HTTP/1.1\r\nHost: localhost\r\nTransfer-Encoding: chunked\r\n\r\n10000\r\nxx", 405, ""},
        {"a chunked POST under a foreign Host",
         "POST / HTTP/1.1\r\nHost: evil.example\r\nTransfer-Encoding: chunked\r\n\r\n", 405, ""},
        {"PUT", "PUT /index.html HTTP/1.1\r\nHost: localhost\r\nContent-Length: 10\r\n\r\n", 405, ""},
        {"OPTIONS", "OPTIONS * HTTP/1.1\r\nHost: localhost\r\n\r\n", 405, ""},
        {"too many header lines", "GET / HTTP/1.1\r\nHost: localhost\r\n" + manyHeaders + "\r\n", 431, "-"},
        {"a header past the memory of a connection",
         "GET / HTTP/1.1\r\nHost: localhost\r\nX-Long: " + std::string(64 * 1024, 'x') + "\r\n\r\n", 431, "-"},
        // Ranges are not offered: the whole file, with its true length.
        {"a range past the end", "GET /big.css HTTP/1.1\r\nHost: localhost\r\nRange: bytes=99999999-\r\n\r\n", 200,
         std::string(100000, 'c')},
        {"a range", "GET /big.css HTTP/1.1\r\nHost: localhost\r\nRange: bytes=10-19\r\n\r\n", 200,
         std::string(100000, 'c')},
        {"HEAD", "HEAD /big.css HTTP/1.1\r\nHost: localhost\r\n\r\n", 200, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const int fd = http_probe::connectTo(server_.port());
        ASSERT_GE(fd, 0);
        http_probe::sendAll(fd, row.request);
        // The answer, up to the server's close (keep-alive ones end with their body).
        std::string text;
        char buffer[65536];
        ssize_t got;
        while ((got = ::recv(fd, buffer, sizeof buffer, 0)) > 0) {
            text.append(buffer, static_cast<size_t>(got));
            const auto reply = http_probe::parse(text);
            const auto length = reply.header("content-length");
            if (reply.status > 0 && !length.empty() &&
                (row.request.starts_with("HEAD") || reply.body.size() >= std::stoul(length)))
                break;
        }
        ::close(fd);
        const auto reply = http_probe::parse(text);
        EXPECT_EQ(reply.status, row.status) << text.substr(0, 300);
        if (row.body != "-") {
            EXPECT_EQ(reply.body, row.body);
        }
        if (row.status == 405) {
            EXPECT_EQ(reply.header("allow"), "get, head");  // the probe gives the head in lower case
        }
        if (row.request.starts_with("HEAD")) {
            EXPECT_EQ(reply.header("content-length"), "100000");
        }
        EXPECT_EQ(reply.header("content-range"), "");
        EXPECT_EQ(reply.header("accept-ranges"), "");
    }
}

TEST_F(PreviewServerTest, SlowAndIdleClientsDelayNoOtherRequest)
{
    serve(site_, site_);
    // Slow clients in the middle of their headers, idle ones that sent nothing, and open pages.
    HeldConnections slow(server_.port(), 60, "GET / HTTP/1.1\r\nHost: localhost\r\nX-Slow: ");
    HeldConnections idle(server_.port(), 60, "");
    HeldConnections pages(server_.port(), 40, "GET /__mirelta/events HTTP/1.1\r\nHost: localhost\r\n\r\n");
    ASSERT_EQ(slow.size() + idle.size() + pages.size(), 160u);
    // Answered while every one of them is still held: none had to be dropped or to time out first.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(fetch("/index.html").status, 200);
    EXPECT_EQ(slow.ended(), 0u);
    EXPECT_EQ(idle.ended(), 0u);
    EXPECT_EQ(pages.allEnd(), true);  // each got its first event at once
}

TEST_F(PreviewServerTest, StopEndsEveryConnectionAtOnce)
{
    serve(site_, site_);
    HeldConnections slow(server_.port(), 60, "GET / HTTP/1.1\r\nHost: localhost\r\nX-Slow: ");
    HeldConnections pages(server_.port(), 10, "GET /__mirelta/events HTTP/1.1\r\nHost: localhost\r\n\r\n");
    // A client that never stops sending its headers, a byte at a time, until the server closes it.
    const int trickle = http_probe::connectTo(server_.port());
    std::atomic<bool> closed = false;
    std::thread sender([&] {
        http_probe::sendAll(trickle, "GET / HTTP/1.1\r\nHost: localhost\r\nX-Never: ");
        while (http_probe::sendAll(trickle, "x"))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        closed = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the trickle under way (the test holds without)
    server_.stop();  // an engine that waited for its clients would never return
    EXPECT_EQ(server_.port(), 0);
    EXPECT_TRUE(slow.allEnd());
    EXPECT_TRUE(pages.allEnd());
    sender.join();
    EXPECT_TRUE(closed);
    ::close(trickle);
}

TEST_F(PreviewServerTest, APageGoneAwayFreesItsStreamAtOnce)
{
    serve(site_, site_);
    // Open and close pages, more than the server holds at once (some may be refused while the
    // closed ones are being freed).
    for (int i = 0; i < 160; ++i) {
        const int fd = http_probe::connectTo(server_.port());
        ASSERT_GE(fd, 0);
        http_probe::sendAll(fd, "GET /__mirelta/events HTTP/1.1\r\nHost: localhost\r\n\r\n");
        char buffer[512];
        ASSERT_GT(::recv(fd, buffer, sizeof buffer, 0), 0);
        ::close(fd);
    }
    // The slots of closed pages are freed when they go, not at a later ping: a page opens now.
    const auto open = [this] {
        for (int attempt = 0; attempt < 50; ++attempt) {  // a guard: freeing takes a poll of the sockets
            const auto reply = http_probe::request(server_.port(), "GET", "/__mirelta/state");
            const int fd = http_probe::connectTo(server_.port());
            http_probe::sendAll(fd, "GET /__mirelta/events HTTP/1.1\r\nHost: localhost\r\n\r\n");
            char buffer[16] = {};
            ::recv(fd, buffer, 12, MSG_WAITALL);
            ::close(fd);
            if (reply.status == 200 && std::string_view(buffer).starts_with("HTTP/1.1 200"))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    };
    EXPECT_TRUE(open());
}

TEST_F(PreviewServerTest, ListensOn127_0_0_1Only)
{
    serve(site_, site_);
    EXPECT_EQ(fetch("/").status, 200);
    // The whole of 127.0.0.0/8 is this machine: a server bound to every address answers 127.0.0.2.
    const int other = http_probe::connectTo(server_.port(), "127.0.0.2");
    EXPECT_LT(other, 0);
    if (other >= 0)
        ::close(other);
}

}  // namespace
