/*
 * Builds an HTTP response for a served file and, when a script is given, places it just before the
 * file's last "</body" without touching the file. fileResponse finds that split point with
 * lastBodyEnd and hands a heap Body to libmicrohttpd together with readBody and freeBody. readBody
 * maps each position the engine asks for onto either the script or the file, so the file's offsets
 * past the split move up by the script's length. contentType picks the media type by extension,
 * compared after asciiLower.
 */
#include "file_response.h"

#include <microhttpd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace {

// Both the scan buffer of lastBodyEnd and the block size given to the engine.
constexpr size_t kChunk = 64 * 1024;

// What a response reads from: the file, and the script at split.
struct Body {
    ServedFile file;
    // Where the script starts in the response; equal to the file size when there is no script.
    off_t split;
    std::string script;
};

// On the engine's thread: the bytes at position of the body as sent.
ssize_t readBody(void* cls, uint64_t position, char* buffer, size_t size)
{
    const auto& body = *static_cast<Body*>(cls);
    const auto at = static_cast<off_t>(position);
    const auto scriptLength = static_cast<off_t>(body.script.size());
    // With split 100 and a 20-byte script, position 110 reads script byte 10 and position 130
    // reads file offset 110.
    if (at >= body.split && at < body.split + scriptLength) {
        const auto from = static_cast<size_t>(at - body.split);
        const size_t length = std::min(size, body.script.size() - from);
        std::memcpy(buffer, body.script.data() + from, length);
        return static_cast<ssize_t>(length);
    }
    const off_t fileOffset = at < body.split ? at : at - scriptLength;
    const off_t limit = at < body.split ? body.split : std::numeric_limits<off_t>::max();
    // Before the split a read stops at it: from position 90, at most 10 bytes come from the file,
    // so the next call starts in the script.
    const size_t want = std::min<size_t>(size, static_cast<size_t>(limit - fileOffset));
    ssize_t got;
    do {
        got = ::pread(body.file.fd(), buffer, want, fileOffset);
    } while (got < 0 && errno == EINTR);
    // A file cut short while being sent ends the connection rather than sending a wrong length.
    if (got <= 0)
        return MHD_CONTENT_READER_END_WITH_ERROR;
    return got;
}

void freeBody(void* cls)
{
    delete static_cast<Body*>(cls);
}

}  // namespace

std::string contentType(std::string_view path)
{
    const auto dot = path.rfind('.');
    const auto slash = path.rfind('/');
    // A dot before the last slash belongs to a folder, so "a.d/notes" has no extension; "X.PNG"
    // matches "png".
    const std::string extension = dot == std::string::npos || (slash != std::string::npos && dot < slash)
                                      ? std::string()
                                      : asciiLower(path.substr(dot + 1));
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
        // The carry holds the last 5 bytes of the previous chunk, so a tag split across two chunks
        // is still found.
        buffer = carry + asciiLower(std::string_view(chunk.data(), static_cast<size_t>(got)));
        const off_t bufferStart = position - static_cast<off_t>(carry.size());
        const auto at = buffer.rfind(tag);
        // A later chunk's match overwrites an earlier one, so the last tag in the file wins.
        if (at != std::string::npos)
            found = bufferStart + static_cast<off_t>(at);
        carry = buffer.substr(buffer.size() - std::min(buffer.size(), tag.size() - 1));
        position += got;
    }
    return found;
}

MHD_Response* fileResponse(ServedFile file, const std::string& script)
{
    const off_t size = file.size();
    off_t split = size;
    // With no script the file is not scanned and readBody never enters its script branch.
    if (!script.empty()) {
        const auto at = lastBodyEnd(file.fd(), size);
        if (!at)
            return nullptr;
        split = *at;
    }
    const auto type = contentType(file.path());
    auto* body = new Body{std::move(file), split, script};
    const auto total = static_cast<uint64_t>(size) + script.size();
    MHD_Response* response = MHD_create_response_from_callback(total, kChunk, readBody, body, freeBody);
    if (response == nullptr) {
        // The Body is deleted here because no response exists to own it.
        delete body;
        return nullptr;
    }
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, type.c_str());
    return response;
}

std::string asciiLower(std::string_view text)
{
    std::string out(text);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}
