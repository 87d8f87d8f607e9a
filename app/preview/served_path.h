#pragma once
// Which file a request path names, and whether it may be served: the preview's path policy, apart
// from HTTP. The file is opened first and judged on its descriptor (the real path the kernel gives
// for it), so that nothing swapped between a check and the open is ever served.
// Refused: paths leaving the output folder (also through links), folders without index.html, files
// that are not regular files, hidden names, editor backups, and the working folder's inputs.

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ServedFolder {
    std::string output;               // resolved
    std::string work;                 // resolved
    std::vector<std::string> inputs;  // names in work that a run reads (files or folders), never served
};

// A file open for reading; closes it.
class ServedFile {
public:
    ServedFile(int fd, std::string path, off_t size) : fd_(fd), path_(std::move(path)), size_(size) {}
    ~ServedFile();
    ServedFile(ServedFile&& other) noexcept;
    ServedFile& operator=(ServedFile&&) = delete;
    ServedFile(const ServedFile&) = delete;
    ServedFile& operator=(const ServedFile&) = delete;

    int fd() const { return fd_; }
    const std::string& path() const { return path_; }  // resolved, as opened
    off_t size() const { return size_; }

private:
    int fd_;
    std::string path_;
    off_t size_;
};

// The file requestPath (percent-decoded, starting with '/') names, open; nothing when it must not be
// served or cannot be opened.
std::optional<ServedFile> openServed(const ServedFolder& folder, std::string_view requestPath);

// Whether a name is never served wherever it lies: hidden (".x") or an editor's backup or swap
// file ("x~", "#x#", "x.swp", "x.swo", "x.swx", "x.bak").
bool refusedName(std::string_view name);
