#pragma once
// Records which files the process puts on disk (fsync and fdatasync, seen where the program
// calls them), in order with events a test adds, such as the renames of a page set. Files are
// named by device and inode, so a page is known before and after its renames.

#include <filesystem>
#include <string>
#include <vector>

// "device:inode" of `path` itself (a link is not followed), or "" when it cannot be seen.
std::string fileKey(const std::filesystem::path& path);

class SyncLog {
public:
    SyncLog();   // records from now on; one log at a time
    ~SyncLog();  // stops recording
    SyncLog(const SyncLog&) = delete;
    SyncLog& operator=(const SyncLog&) = delete;

    // Adds an event of the test's own to the record.
    void add(std::string event);
    // What was recorded so far: "sync KEY" for each file synced, and the test's events.
    std::vector<std::string> events() const;
};
