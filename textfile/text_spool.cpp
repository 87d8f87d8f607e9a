/*
 * Stores appended bytes in a memory part of fixed room and, past it, in an unnamed temporary file
 * that opens when the first byte does not fit. append() fills memory first, then gathers small
 * pieces in pending_ and writes larger ones straight to the file after flushing pending_. visit()
 * flushes pending_ before it reads, so reads may come between appends. clear() keeps the memory
 * room but closes the file.
 */
#include "text_spool.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "file_error.h"
#include "message_text.h"

namespace {

// Threshold for writing pending bytes to the file, and the largest piece visit() reads at once.
constexpr std::size_t kChunk = 256 * 1024;
// The name a failure of the spool shows.
std::string spoolName()
{
    return MIRELTA_TR("FileError", "(temporary file)");
}

// Read by the constructor's default argument, so a change affects only spools made afterwards.
std::atomic<std::size_t> defaultMemory{TextSpool::kDefaultMemory};

UniqueFd openUnnamedFile()
{
    std::error_code error;
    std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error)
        folder = "/tmp";
    UniqueFd fd;
    std::filesystem::path named;
    if (const int failure = sys::openTemporary(folder, "mirelta-spool", O_RDWR, fd, named))
        throw systemError(FailureKind::WriteFailed, spoolName(), failure);
    if (!named.empty())
        sys::removePath(named);  // where unnamed files are not supported: unnamed at once
    return fd;
}

}  // namespace

void TextSpool::setDefaultMemoryBytes(std::size_t bytes)
{
    defaultMemory = bytes;
}

std::size_t TextSpool::defaultMemoryBytes()
{
    return defaultMemory;
}

TextSpool::TextSpool(std::size_t memoryBytes) : memoryLimit_(memoryBytes) {}

TextSpool::~TextSpool() = default;

void TextSpool::append(std::string_view bytes)
{
    try {
        // Memory is filled only while no file exists, so no byte ever lands before bytes already
        // in the file; a limit of zero sends everything to the file.
        if (memorySize_ < memoryLimit_ && !fd_) {
            // Room for all the memory part at once: growing it step by step would copy what it
            // holds each time, and touch new pages for every copy.
            if (!memory_)
                memory_ = std::make_unique_for_overwrite<char[]>(memoryLimit_);
            // E.g. limit 10, 7 held, 5 appended: 3 go to memory and the other 2 go on to the file.
            const std::size_t room = std::min(bytes.size(), memoryLimit_ - memorySize_);
            std::copy_n(bytes.data(), room, memory_.get() + memorySize_);
            memorySize_ += room;
            size_ += room;
            bytes.remove_prefix(room);
            if (bytes.empty())
                return;
        }
        if (!fd_)
            fd_ = openUnnamedFile();
        if (pending_.size() + bytes.size() < kChunk) {
            pending_.append(bytes);
        } else {
            // A large piece goes straight to the file rather than through memory.
            flushFile();
            if (const int error =
                    sys::writeFullyAt(fd_.get(), bytes.data(), bytes.size(), static_cast<off_t>(written_)))
                throw systemError(FailureKind::WriteFailed, spoolName(), error);
            written_ += bytes.size();
        }
        size_ += bytes.size();
    } catch (const FileError&) {
        throw;
    } catch (const std::exception& cause) {
        // Other failures, such as a failed allocation, become a resource error that names the
        // spool.
        throw resourceError(spoolName(), 0, cause);
    }
}

void TextSpool::flushFile() const
{
    if (const int error = sys::writeFullyAt(fd_.get(), pending_.data(), pending_.size(), static_cast<off_t>(written_)))
        throw systemError(FailureKind::WriteFailed, spoolName(), error);
    written_ += pending_.size();
    pending_.clear();
}

void TextSpool::visit(std::uint64_t offset, std::uint64_t size, const std::function<void(std::string_view)>& sink) const
{
    if (offset < memorySize_) {
        // E.g. 10 bytes in memory, offset 5, size 20: 5 bytes come from memory, then 15 from file
        // offset 0.
        const std::size_t inMemory = static_cast<std::size_t>(std::min<std::uint64_t>(size, memorySize_ - offset));
        sink(std::string_view(memory_.get() + offset, inMemory));
        offset += inMemory;
        size -= inMemory;
    }
    if (size == 0)
        return;
    // The file must hold pending_ before it is read.
    flushFile();
    readBuffer_.resize(kChunk);
    std::uint64_t fileOffset = offset - memorySize_;
    while (size > 0) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size, kChunk));
        const ssize_t got = sys::readAt(fd_.get(), readBuffer_.data(), want, static_cast<off_t>(fileOffset));
        // Zero bytes read means the range runs past the file's end.
        if (got <= 0)
            throw FileError(FailureKind::ReadFailed, spoolName(), 0, got < 0 ? std::strerror(errno) : "short file");
        sink(std::string_view(readBuffer_.data(), static_cast<std::size_t>(got)));
        fileOffset += static_cast<std::uint64_t>(got);
        size -= static_cast<std::uint64_t>(got);
    }
}

void TextSpool::clear()
{
    memorySize_ = 0;  // the room stays for the next text
    pending_.clear();
    // Closes the file; the next append beyond memory opens a new one.
    fd_.reset();
    written_ = 0;
    size_ = 0;
}
