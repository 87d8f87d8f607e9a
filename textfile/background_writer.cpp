/*
 * Hands filled buffers from submit() to a writing thread through a queue of at most four, and
 * hands back a spare buffer so the caller keeps filling while the thread writes. One mutex guards
 * the queue, the spares, the flags and the first error, and one condition variable wakes both
 * sides. The first failed write's errno sticks: later buffers are dropped unwritten, and submit()
 * and drain() return it. Without a thread, submit() writes each buffer at once.
 */
#include "background_writer.h"

#include <fcntl.h>

#include <cerrno>
#include <system_error>

#include "system_calls.h"

namespace {

constexpr std::size_t kMaxQueued = 4;
// 8 MiB: after each such stretch is written, writeOne() starts its writeback.
constexpr std::uint64_t kWritebackStep = 8 << 20;

}  // namespace

BackgroundWriter::BackgroundWriter(int fd) : fd_(fd)
{
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        // No thread to be had: submit() writes each buffer itself.
    }
}

BackgroundWriter::~BackgroundWriter()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Queued buffers not yet written are thrown away, so a caller that needs them on disk
        // calls drain() first.
        queue_.clear();
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

int BackgroundWriter::submit(Chunk& chunk)
{
    if (!thread_.joinable()) {
        if (error_ == 0)
            writeOne(chunk);
        chunk.size = 0;
        return error_;
    }
    std::unique_lock lock(mutex_);
    // Blocks while four buffers are queued; once a write has failed it returns at once.
    changed_.wait(lock, [this] { return queue_.size() < kMaxQueued || error_ != 0; });
    const std::size_t capacity = chunk.capacity;
    Chunk next;
    if (!spare_.empty()) {
        next = std::move(spare_.back());
        spare_.pop_back();
    } else {
        next = Chunk{std::make_unique_for_overwrite<char[]>(capacity), 0, capacity};
    }
    queue_.push_back(std::move(chunk));
    chunk = std::move(next);
    chunk.size = 0;
    changed_.notify_all();
    return error_;
}

int BackgroundWriter::drain()
{
    std::unique_lock lock(mutex_);
    // busy_ covers the buffer run() has taken off the queue but not finished, so drain() cannot
    // return while that last write is still going.
    changed_.wait(lock, [this] { return (queue_.empty() && !busy_) || error_ != 0; });
    return error_;
}

// Writes one buffer; on the writing thread, outside the lock, or in submit() without one.
void BackgroundWriter::writeOne(const Chunk& chunk)
{
    const int error = sys::writeFully(fd_, chunk.bytes.get(), chunk.size);
    written_ += chunk.size;
    // Trace: at 8 MiB written, [0, 8M) is started and nothing waited on (settledUpTo_ equals
    // writebackStart_ at 0); at 16 MiB, [8M, 16M) is started and [0, 8M) waited for, leaving
    // settledUpTo_ 8M and writebackStart_ 16M.
    if (error == 0 && written_ - writebackStart_ >= kWritebackStep) {
        // Start this range on its way to disk, and wait for the one before it: this thread has
        // the time, the run does not.
        ::sync_file_range(fd_, static_cast<off_t>(writebackStart_), static_cast<off_t>(written_ - writebackStart_),
                          SYNC_FILE_RANGE_WRITE);
        if (writebackStart_ > settledUpTo_)
            ::sync_file_range(fd_, static_cast<off_t>(settledUpTo_), static_cast<off_t>(writebackStart_ - settledUpTo_),
                              SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
        settledUpTo_ = writebackStart_;
        writebackStart_ = written_;
    }
    if (error != 0) {
        std::lock_guard lock(mutex_);
        if (error_ == 0)
            error_ = error;
    }
}

void BackgroundWriter::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_)
            return;
        Chunk chunk = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        // error_ is read under the lock, since writeOne() on this thread sets it.
        const bool failed = error_ != 0;
        lock.unlock();
        if (!failed)
            writeOne(chunk);
        lock.lock();
        // The written buffer becomes a spare for submit() to hand back.
        spare_.push_back(std::move(chunk));
        busy_ = false;
        changed_.notify_all();
    }
}
