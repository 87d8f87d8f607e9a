#pragma once
// Writes one page line by line. The page goes to a temporary file beside its final name;
// close() flushes it to disk, and publish() then renames it over the final name. A page that
// is never published leaves any old page untouched, and its temporary file is removed.

#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class LineWriter {
public:
    LineWriter();
    ~LineWriter();  // removes an unpublished temporary file; never throws
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;

    // Starts the page `name` (code page 932 bytes) in `folder`. Throws FileError when the
    // temporary file cannot be created.
    void open(const std::filesystem::path& folder, std::string name);

    void write(std::string_view bytes);           // bytes as they stand
    void writeLine(std::string_view item);        // item, then CR LF
    // The label, the time as "YYYY/MM/DD HH:MM:SS" (local time, no separator), then CR LF.
    void writeLabelValueLine(std::string_view label, std::time_t when);

    // Flushes and syncs the page to disk and closes the file; throws FileError (WriteFailed).
    void close();
    // Renames the closed page over its final name; throws FileError on failure.
    void publish();
    // Removes the temporary file, if any.
    void discard() noexcept;

    const std::string& name() const { return name_; }
    const std::filesystem::path& tempPath() const { return tempPath_; }
    const std::filesystem::path& finalPath() const { return finalPath_; }
    bool isOpen() const { return fd_ >= 0; }

private:
    void flush();
    void writeAll(const char* data, std::size_t size);

    int fd_ = -1;
    std::vector<char> buffer_;
    std::size_t used_ = 0;
    std::string name_;
    std::filesystem::path tempPath_;
    std::filesystem::path finalPath_;
};

// Makes sure the folder's new entries (renamed pages) reach the disk.
void syncFolder(const std::filesystem::path& folder);
