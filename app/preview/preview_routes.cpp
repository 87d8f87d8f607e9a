/*
 * Answers each request at its first call from the engine: checks run in a fixed order (method,
 * header count, Host) before the path picks the event stream, the state, a 404 for other reserved
 * paths, or a file of the served folder. Every answer goes through send(), which adds the shared
 * headers and turns a response that could not be made into a plain 500. HTML files get the reload
 * script, built from the current build number and the page texts.
 */
#include "preview_routes.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "file_response.h"
#include "page_script.h"

namespace {

// Sends response (or, when it is null, a plain 500) with the headers every answer carries.
MHD_Result send(MHD_Connection* connection, unsigned status, MHD_Response* response)
{
    // Any route may pass a null response, for example when making it ran out of memory; it is
    // answered with this fallback.
    if (response == nullptr) {
        static constexpr std::string_view kText = "500 Internal Server Error\n";
        status = MHD_HTTP_INTERNAL_SERVER_ERROR;
        response =
            MHD_create_response_from_buffer(kText.size(), const_cast<char*>(kText.data()), MHD_RESPMEM_PERSISTENT);
        if (response == nullptr)
            return MHD_NO;
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, "text/plain");
    }
    MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
    MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
    const MHD_Result queued = MHD_queue_response(connection, status, response);
    // The queued response is held by the engine, so releasing this handle does not cut the answer
    // short; when queueing fails MHD_NO is returned and the engine drops the connection.
    MHD_destroy_response(response);
    return queued;
}

MHD_Result sendText(MHD_Connection* connection, unsigned status, std::string_view text, const char* type = "text/plain")
{
    MHD_Response* response =
        MHD_create_response_from_buffer(text.size(), const_cast<char*>(text.data()), MHD_RESPMEM_MUST_COPY);
    if (response != nullptr)
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, type);
    return send(connection, status, response);
}

MHD_Result countHeader(void* cls, MHD_ValueKind, const char*, const char*)
{
    ++*static_cast<int*>(cls);
    return MHD_YES;
}

MHD_Result serveFile(const PreviewRoutes& routes, MHD_Connection* connection, std::string_view path)
{
    auto file = openServed(routes.folder, path);
    if (!file)
        return sendText(connection, MHD_HTTP_NOT_FOUND, "404 Not Found\n");
    // The script is made only for text/html and carries the build number of this moment, so the
    // page knows which build it shows.
    const std::string script =
        contentType(file->path()) == "text/html" ? reloadScript(routes.events->build(), routes.texts) : std::string();
    return send(connection, MHD_HTTP_OK, fileResponse(std::move(*file), script));
}

}  // namespace

bool hostAllowed(std::string_view host)
{
    // Lower-cased and cut at the last colon: "LOCALHOST:8000" gives "localhost"; "localhost:" and
    // "localhost:x" are refused, and "[::1]:8000" leaves "[::1]", which is refused too.
    std::string name = asciiLower(host);
    const auto colon = name.rfind(':');
    if (colon != std::string::npos) {
        const auto port = name.substr(colon + 1);
        if (port.empty() || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        name.resize(colon);
    }
    return name == "localhost" || name == "127.0.0.1";
}

MHD_Result answerRequest(void* cls, MHD_Connection* connection, const char* url, const char* method, const char*,
                         const char*, size_t* uploadSize, void**)
{
    // Answered at the first call, before any body: a body that follows is never read, and the
    // engine closes the connection after the answer.
    if (*uploadSize != 0) {
        *uploadSize = 0;
        // A later call that carries body bytes: they are marked as used and dropped.
        return MHD_YES;
    }
    const auto& routes = *static_cast<const PreviewRoutes*>(cls);
    // The method is checked before the Host, so a POST under a foreign Host still gets 405.
    if (std::strcmp(method, MHD_HTTP_METHOD_GET) != 0 && std::strcmp(method, MHD_HTTP_METHOD_HEAD) != 0) {
        MHD_Response* response = MHD_create_response_from_buffer(0, nullptr, MHD_RESPMEM_PERSISTENT);
        if (response != nullptr)
            MHD_add_response_header(response, MHD_HTTP_HEADER_ALLOW, "GET, HEAD");
        return send(connection, MHD_HTTP_METHOD_NOT_ALLOWED, response);
    }
    int headers = 0;
    MHD_get_connection_values(connection, MHD_HEADER_KIND, countHeader, &headers);
    // With kMaxHeaders at 64, a request with a 65th header line is refused.
    if (headers > kMaxHeaders)
        return sendText(connection, MHD_HTTP_REQUEST_HEADER_FIELDS_TOO_LARGE, "431 Too Many Header Fields\n");
    const char* host = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_HOST);
    if (host == nullptr || !hostAllowed(host))
        return sendText(connection, MHD_HTTP_FORBIDDEN, "403 Forbidden: only localhost and 127.0.0.1 are served\n");

    const std::string_view path = url;
    if (path == "/__mirelta/events") {
        MHD_Response* response = routes.events->openStream(connection);
        // openStream returns null when no more pages can be held open.
        if (response == nullptr)
            return sendText(connection, MHD_HTTP_SERVICE_UNAVAILABLE, "too many open pages\n");
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, "text/event-stream");
        return send(connection, MHD_HTTP_OK, response);
    }
    if (path == "/__mirelta/state")
        return sendText(connection, MHD_HTTP_OK, routes.events->stateJson(), "application/json; charset=utf-8");
    // The whole /__mirelta/ prefix is kept back, so a file of that name in the folder is never
    // served.
    if (path.starts_with("/__mirelta/"))
        return sendText(connection, MHD_HTTP_NOT_FOUND, "404 Not Found\n");
    return serveFile(routes, connection, path);
}
