#pragma once
// Reading files for the layers above without a system call of their own: a regular file read in
// pieces, a whole small file, and the first bytes of a file. A file that is missing, is not a
// regular file (a folder, a FIFO: refused, never waited on) or cannot be read throws FileError
// naming it. The inputs of a run (InputFile, openInputFile) are the folder's own: a symbolic link
// that leads out of the folder the file is named in is refused (NotAFile), so that a shared folder
// cannot copy a file of the user's into the pages.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "system_calls.h"

// Opens `path` for reading as a regular file of its folder; `size` receives its size. Throws
// FileError naming `name`: FileNotFound, AccessRefused, NotAFile (also for a link out of the
// folder) or ReadFailed.
UniqueFd openInputFile(const std::filesystem::path& path, const std::string& name, std::uint64_t& size);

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
    // Who may read and write the file (the permission bits), when it was opened.
    std::filesystem::perms permissions() const { return permissions_; }

private:
    UniqueFd fd_;
    std::string name_;
    std::uint64_t sizeAtOpen_ = 0;
    std::filesystem::perms permissions_ = std::filesystem::perms::none;
};

// A small file read whole: its bytes, or `tooLarge` (and no bytes) when it holds more than the
// limit asked for.
struct SmallFile {
    std::string bytes;
    bool tooLarge = false;
};

// Reads `path` whole when it holds at most `limit` bytes; std::nullopt when it does not exist.
// Links are followed wherever they lead (settings kept by a dotfiles manager).
// A larger file is never read past `limit` + 1 bytes, even one that grows while it is read.
// Throws FileError as InputFile does.
std::optional<SmallFile> readSmallFile(const std::filesystem::path& path, const std::string& name, std::size_t limit);

// The first `count` bytes of `path` (fewer when it is shorter). Throws FileError as InputFile does.
std::string readFileHead(const std::filesystem::path& path, const std::string& name, std::size_t count);

// What stands at `path`, a folder of inputs in its own folder (archive/ in the working folder).
enum class InputFolder {
    Missing,
    Folder,     // a folder, or a link to one that stays within the folder `path` is named in
    NotFolder,  // a file of another kind
    LeadsOut,   // a link that leads out of the folder `path` is named in
};
InputFolder inputFolder(const std::filesystem::path& path);
