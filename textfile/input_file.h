#pragma once
// Reading files for the layers above without a system call of their own: a regular file read in
// pieces, a whole small file, and the first bytes of a file. A file that is missing, is not a
// regular file (a folder, a FIFO: refused, never waited on) or cannot be read throws FileError
// naming it.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "system_calls.h"

// One regular file open for reading, closed when it goes.
class InputFile {
public:
    // Opens `path`, named `name` in messages. Throws FileError: FileNotFound, AccessRefused,
    // NotAFile or ReadFailed.
    InputFile(const std::filesystem::path& path, std::string name);

    // Up to `size` bytes into `data`, fewer only at the end of the file; 0 past it. Throws
    // FileError (ReadFailed).
    std::size_t read(char* data, std::size_t size);
    // The file's size when it was opened.
    std::uint64_t sizeAtOpen() const { return sizeAtOpen_; }

private:
    UniqueFd fd_;
    std::string name_;
    std::uint64_t sizeAtOpen_ = 0;
};

// A small file read whole: its bytes, or `tooLarge` (and no bytes) when it holds more than the
// limit asked for.
struct SmallFile {
    std::string bytes;
    bool tooLarge = false;
};

// Reads `path` whole when it holds at most `limit` bytes; std::nullopt when it does not exist.
// A larger file is never read past `limit` + 1 bytes, even one that grows while it is read.
// Throws FileError as InputFile does.
std::optional<SmallFile> readSmallFile(const std::filesystem::path& path, const std::string& name, std::size_t limit);

// The first `count` bytes of `path` (fewer when it is shorter). Throws FileError as InputFile does.
std::string readFileHead(const std::filesystem::path& path, const std::string& name, std::size_t count);
