/*
 * Buffers page lines in one fixed buffer whose free part is LineSink's room, so short lines are
 * copied inline without a call. When the room runs out, submit() hands the filled bytes to a
 * BackgroundWriter created on the first hand-over. close() then either writes a one-buffer page
 * itself or drains the writer and starts a thread that syncs the file. sync(), stage() and
 * publish() each call the step before them, so any of them may come first after the writes, and
 * discard() drops whatever file, thread and buffer are left.
 */
#include "line_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "background_writer.h"
#include "file_error.h"
#include "page_time.h"
#include "system_calls.h"

namespace {

// A page of up to 262144 bytes never reaches submit(): close() writes it in one call, with no
// thread.
constexpr std::size_t kBufferSize = 256 * 1024;

}  // namespace

LineWriter::LineWriter() = default;

LineWriter::~LineWriter()
{
    discard();
}

void LineWriter::open(const std::filesystem::path& folder, std::string name)
{
    // A writer opened again first drops the previous page's file, thread and buffer.
    discard();
    name_ = std::move(name);
    try {
        folder_ = folder;
        finalPath_ = folder / name_;
        std::filesystem::path named;
        if (const int error = sys::openTemporary(folder, "." + name_, O_WRONLY, fd_, named))
            throw systemError(FailureKind::WriteFailed, name_, error);
        // An empty name means the file has none in the folder; its bytes are then reached through
        // the descriptor's entry under /proc, which is what tempPath() gives.
        unnamed_ = named.empty();
        tempPath_ = unnamed_ ? std::filesystem::path("/proc/self/fd/" + std::to_string(fd_.get())) : named;
        // Left uninitialised: only the bytes before room_ are ever handed on or written.
        buffer_ = {std::make_unique_for_overwrite<char[]>(kBufferSize), 0, kBufferSize};
        handedOver_ = 0;
        roomFromBuffer();
    } catch (const FileError&) {
        discard();
        throw;
    } catch (const std::exception& cause) {
        discard();
        throw resourceError(name_, 0, cause);
    }
    // Set only after everything succeeded; a failed open leaves the flags discard() set.
    closed_ = synced_ = false;
}

void LineWriter::roomFromBuffer()
{
    room_ = buffer_.bytes.get() + buffer_.size;
    roomEnd_ = buffer_.bytes.get() + buffer_.capacity;
}

void LineWriter::check(int error)
{
    if (error != 0)
        throw systemError(FailureKind::WriteFailed, name_, error);
}

// Hands the full buffer to the writing thread, started with the first one: a page that fits
// in one buffer is written without a thread.
void LineWriter::submit()
{
    // Between hand-overs room_ is the only record of how much of the buffer is filled.
    buffer_.size = static_cast<std::size_t>(room_ - buffer_.bytes.get());
    if (buffer_.size == 0)
        return;
    handedOver_ += buffer_.size;
    try {
        if (!writer_)
            writer_ = std::make_unique<BackgroundWriter>(fd_.get());
        const int error = writer_->submit(buffer_);
        // The room is taken from buffer_ again before check() can throw, so room_ never keeps
        // pointing into the bytes just handed over.
        roomFromBuffer();
        check(error);
    } catch (const FileError&) {
        throw;
    } catch (const std::exception& cause) {
        throw resourceError(name_, 0, cause);
    }
}

void LineWriter::write(std::string_view bytes)
{
    // The strict comparison lets a write that exactly fills the room stay in the buffer; the next
    // write that finds no room hands it over.
    while (bytes.size() > static_cast<std::size_t>(roomEnd_ - room_)) {
        const auto room = static_cast<std::size_t>(roomEnd_ - room_);
        std::memcpy(room_, bytes.data(), room);
        room_ += room;
        bytes.remove_prefix(room);
        submit();
    }
    std::memcpy(room_, bytes.data(), bytes.size());
    room_ += bytes.size();
}

void LineWriter::writeLineOutOfRoom(std::string_view item)
{
    // Two writes, so that an item longer than the buffer crosses as many hand-overs as it needs;
    // its CR LF may go in the next buffer.
    write(item);
    write("\r\n");
}

void LineWriter::writeLine(std::initializer_list<std::string_view> parts)
{
    // Starts at 2 for CR LF; parts {"<B>", "x"} need 3 + 1 + 2 = 6 bytes of room.
    std::size_t size = 2;
    for (std::string_view part : parts)
        size += part.size();
    // A line the room cannot hold goes part by part through write(), which hands the buffer over
    // as often as needed.
    if (size > static_cast<std::size_t>(roomEnd_ - room_)) {
        for (std::string_view part : parts)
            write(part);
        write("\r\n");
        return;
    }
    for (std::string_view part : parts) {
        std::memcpy(room_, part.data(), part.size());
        room_ += part.size();
    }
    std::memcpy(room_, "\r\n", 2);
    room_ += 2;
}

void LineWriter::writeLabelValueLine(std::string_view label, std::time_t when)
{
    write(label);
    writeLine(formatPageTime(when, name_));
}

void LineWriter::close()
{
    // A no-op without a file or after a close, so sync() and publish() may call it again.
    if (!fd_ || closed_)
        return;
    if (writer_) {
        // The last, partly filled buffer goes after the earlier ones; drain() waits for the
        // writing thread and reports the error it met.
        submit();
        check(writer_->drain());
        writer_.reset();  // the file stays open until sync()
        // The wait for the disk overlaps with what the run does next.
        try {
            // The thread captures the descriptor's number; syncError_ is read by sync() only after
            // the join.
            syncThread_ = std::thread([this, fd = fd_.get()] { syncError_ = sys::syncFile(fd); });
        } catch (const std::system_error&) {
            // No thread to be had: sync() waits for the disk itself.
        }
    } else {
        check(sys::writeFully(fd_.get(), buffer_.bytes.get(), static_cast<std::size_t>(room_ - buffer_.bytes.get())));
    }
    buffer_ = {};
    roomFromBuffer();
    closed_ = true;
}

void LineWriter::sync()
{
    if (!fd_ || synced_)
        return;
    close();
    if (syncThread_.joinable())
        syncThread_.join();
    else
        syncError_ = sys::syncFile(fd_.get());
    check(syncError_);
    // Set only on success, so a sync that failed is tried again by a later call.
    synced_ = true;
}

const std::filesystem::path& LineWriter::stage()
{
    sync();
    // A named file already has its hidden name; an unnamed one is linked once and the same name
    // returned after that.
    if (!unnamed_ || !stagedPath_.empty())
        return unnamed_ ? stagedPath_ : tempPath_;
    // The page gets a hidden name only for the moment before it replaces the old one.
    try {
        for (int attempt = 0;; ++attempt) {
            std::filesystem::path named = folder_ / ("." + name_ + sys::hiddenSuffix("tmp"));
            const int error = sys::linkUnnamed(fd_.get(), named);
            if (error == 0) {
                stagedPath_ = std::move(named);
                return stagedPath_;
            }
            // A taken name is retried with a new suffix; the 102nd EEXIST throws.
            if (error != EEXIST || attempt > 100)
                throw systemError(FailureKind::WriteFailed, name_, error);
        }
    } catch (const FileError&) {
        throw;
    } catch (const std::exception& cause) {
        throw resourceError(name_, 0, cause);
    }
}

void LineWriter::markPublished() noexcept
{
    // The paths are cleared first so that discard() never removes the file now standing under its
    // final name.
    tempPath_.clear();
    stagedPath_.clear();
    fd_.reset();
}

void LineWriter::publish()
{
    const std::filesystem::path staged = stage();
    if (const int error = sys::renamePath(staged, finalPath_))
        throw systemError(FailureKind::WriteFailed, name_, error);
    markPublished();
}

void LineWriter::discard() noexcept
{
    // Both the writing thread and the sync thread use the descriptor, so they end before it is
    // closed.
    writer_.reset();
    if (syncThread_.joinable())
        syncThread_.join();
    fd_.reset();
    buffer_ = {};
    roomFromBuffer();
    closed_ = false;
    // An unnamed file has no name to remove; closing its descriptor leaves nothing behind.
    if (!tempPath_.empty() && !unnamed_)
        sys::removePath(tempPath_);
    if (!stagedPath_.empty())
        sys::removePath(stagedPath_);
    tempPath_.clear();
    stagedPath_.clear();
    unnamed_ = synced_ = false;
}

void syncFolder(const std::filesystem::path& folder)
{
    sys::syncFolder(folder);
}
