#pragma once
// A small HTTP/1.1 client for the preview's tests, on a plain socket, so that a test can send exactly
// the bytes it means (bad methods, header floods, unclosed requests). Each request on a connection of
// its own, closed after the answer.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cctype>
#include <string>
#include <string_view>

namespace http_probe {

struct Reply {
    int status = -1;   // -1: no answer
    std::string head;  // the status line and the headers, lower case
    std::string body;
    std::string header(std::string_view name) const
    {
        const std::string key = "\r\n" + std::string(name) + ": ";
        const auto at = head.find(key);
        if (at == std::string::npos)
            return {};
        const auto start = at + key.size();
        return head.substr(start, head.find("\r\n", start) - start);
    }
};

// A socket connected to address:port, or -1. Reads give up after 30 s (a guard against a hang only).
inline int connectTo(int port, const char* address = "127.0.0.1")
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, address, &to.sin_addr);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    timeval limit{30, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    return fd;
}

inline bool sendAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
}

// Everything the peer sends until it closes.
inline std::string readAll(int fd)
{
    std::string text;
    char buffer[65536];
    ssize_t got;
    while ((got = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
        text.append(buffer, static_cast<size_t>(got));
    return text;
}

// Parses a whole answer, decoding a chunked body.
inline Reply parse(const std::string& text)
{
    Reply reply;
    const auto end = text.find("\r\n\r\n");
    if (end == std::string::npos || !text.starts_with("HTTP/1."))
        return reply;
    reply.status = std::stoi(text.substr(9, 3));
    reply.head = text.substr(0, end + 2);
    for (auto& c : reply.head)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    reply.body = text.substr(end + 4);
    if (reply.header("transfer-encoding") == "chunked") {
        std::string body;
        size_t at = 0;
        for (;;) {
            const auto line = reply.body.find("\r\n", at);
            if (line == std::string::npos)
                break;
            const auto size = std::stoul(reply.body.substr(at, line - at), nullptr, 16);
            if (size == 0)
                break;
            body += reply.body.substr(line + 2, size);
            at = line + 2 + size + 2;
        }
        reply.body = body;
    }
    return reply;
}

// One request: "METHOD PATH HTTP/1.1", a Host naming 127.0.0.1:port unless extra names one, extra
// (header lines, each ended by \r\n), Connection: close.
inline Reply request(int port, std::string_view method, std::string_view path, const std::string& extra = {},
                     const char* address = "127.0.0.1")
{
    const int fd = connectTo(port, address);
    if (fd < 0)
        return {};
    std::string text = std::string(method) + " " + std::string(path) + " HTTP/1.1\r\n";
    if (extra.find("Host:") == std::string::npos)
        text += "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
    text += extra + "Connection: close\r\n\r\n";
    sendAll(fd, text);
    const auto reply = parse(readAll(fd));
    ::close(fd);
    return reply;
}

}  // namespace http_probe
