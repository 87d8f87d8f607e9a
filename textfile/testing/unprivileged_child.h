#pragma once
// Test helper: runs part of a test in a child process that the file permissions apply to. Root
// is refused nothing, so when the tests run as root the child drops to "nobody" (65534) first;
// files it should meet as their owner are handed to that user with `handToUnprivileged`.

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

// The user the child runs as when the tests run as root.
inline constexpr uid_t kUnprivilegedId = 65534;

// When the tests run as root: makes `path` and everything under it belong to the child's
// user, so that the child meets its permission bits as their owner. Returns false on failure.
inline bool handToUnprivileged(const std::filesystem::path& path)
{
    if (::geteuid() != 0)
        return true;
    if (::lchown(path.c_str(), kUnprivilegedId, kUnprivilegedId) != 0)
        return false;
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
            if (::lchown(entry.path().c_str(), kUnprivilegedId, kUnprivilegedId) != 0)
                return false;
    return true;
}

// Runs `body` in a forked child (as "nobody" when the tests run as root) and returns the text
// it returned; a child that could not drop its privileges, threw or died says so instead. The
// child uses no gtest assertion: the caller checks the text.
inline std::string inUnprivilegedChild(const std::function<std::string()>& body)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return std::string("pipe failed: ") + std::strerror(errno);
    const pid_t child = ::fork();
    if (child < 0)
        return std::string("fork failed: ") + std::strerror(errno);
    if (child == 0) {
        ::close(pipeEnds[0]);
        std::string text;
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kUnprivilegedId) != 0 || ::setuid(kUnprivilegedId) != 0)) {
            text = std::string("could not drop privileges: ") + std::strerror(errno);
        } else {
            try {
                text = body();
            } catch (const std::exception& failure) {
                text = std::string("unexpected exception: ") + failure.what();
            } catch (...) {
                text = "unexpected exception";
            }
        }
        for (std::size_t done = 0; done < text.size();) {
            const ssize_t wrote = ::write(pipeEnds[1], text.data() + done, text.size() - done);
            if (wrote <= 0)
                ::_exit(2);
            done += static_cast<std::size_t>(wrote);
        }
        ::_exit(0);  // no destructor of the parent's objects runs twice
    }
    ::close(pipeEnds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        text += " (child ended with status " + std::to_string(status) + ")";
    return text;
}
