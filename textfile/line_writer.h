#pragma once
// Writes one page line by line. The page goes to an unnamed file in the page's folder (where
// the file system has none, a hidden temporary file); publish() puts it on disk, names it and
// renames it over the final name. A page that is never published leaves any old page untouched
// and nothing behind, even when the process is killed. A page larger than one buffer is
// written, and put on disk, by threads of its own while the run goes on (by the run itself
// when no thread can be started). Every failure is a FileError naming the page.

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "background_writer.h"
#include "line_sink.h"
#include "system_calls.h"

class LineWriter final : public LineSink {
public:
    LineWriter();
    ~LineWriter();  // removes an unpublished temporary file; never throws
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;

    // Starts the page `name` (code page 932 bytes) in `folder`. Throws FileError when the
    // temporary file cannot be created.
    void open(const std::filesystem::path& folder, std::string name);

    void write(std::string_view bytes) override;                             // bytes as they stand
    void writeLine(std::initializer_list<std::string_view> parts) override;  // the parts, then CR LF
    using LineSink::writeLine;                                               // item, then CR LF
    std::uint64_t bytesWritten() const override
    {
        return handedOver_ + static_cast<std::uint64_t>(room_ - buffer_.bytes.get());
    }
    // The label, the time as "YYYY/MM/DD HH:MM:SS" (local time, no separator), then CR LF.
    void writeLabelValueLine(std::string_view label, std::time_t when);

    // Writes out everything and starts putting the page on disk in the background; the page is
    // then complete and can be read from tempPath(). Throws FileError (WriteFailed), as do the
    // writes when an earlier write failed.
    void close();
    // Waits until the page is on disk; throws FileError (WriteFailed).
    void sync();
    // Whether the page is an unnamed file (that a killed process cannot leave behind).
    bool isUnnamed() const { return unnamed_; }
    // Syncs the page and renames it over its final name; throws FileError on failure.
    void publish();
    // Syncs the page and gives it a hidden name in its folder, ready to be renamed over its
    // final name (by PageSet, with the other pages); returns that name. Throws FileError.
    const std::filesystem::path& stage();
    // After the staged page was renamed over its final name: forgets the temporary file.
    void markPublished() noexcept;
    // Removes the temporary file, if any.
    void discard() noexcept;

    const std::string& name() const { return name_; }
    const std::filesystem::path& tempPath() const { return tempPath_; }
    const std::filesystem::path& finalPath() const { return finalPath_; }
    bool isOpen() const { return fd_ && !closed_; }

private:
    void writeLineOutOfRoom(std::string_view item) override;
    // LineSink's room is the buffer's: its bytes before room_ are used (buffer_.size is set from
    // room_ when the buffer is handed over).
    void roomFromBuffer();
    void submit();
    void check(int error);

    UniqueFd fd_;
    bool closed_ = false;
    bool synced_ = false;
    bool unnamed_ = false;
    std::filesystem::path folder_;
    std::thread syncThread_;
    int syncError_ = 0;
    std::unique_ptr<BackgroundWriter> writer_;
    BackgroundWriter::Chunk buffer_;
    std::uint64_t handedOver_ = 0;  // bytes of the buffers handed to the writing thread or written
    std::string name_;
    std::filesystem::path tempPath_;
    std::filesystem::path stagedPath_;  // the hidden name of a staged unnamed page
    std::filesystem::path finalPath_;
};

// Makes sure the folder's new entries (renamed pages) reach the disk.
void syncFolder(const std::filesystem::path& folder);
