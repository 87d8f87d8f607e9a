/*
 * A thread fills a queue of up to kAhead chunks from the descriptor while next() hands them out in
 * order, both under one mutex and condition variable. recycle() puts finished buffers on a spare
 * list, which the thread reuses before it allocates. The thread stops at the end of the file or at
 * the first failed read or allocation, and next() reports that only once the queue is empty. When
 * no thread could start, next() reads each chunk itself through readNow.
 */
#include "read_ahead.h"

#include <cerrno>
#include <system_error>

#include "system_calls.h"

namespace {

// Chunks read ahead at most; the thread is woken to read more only when no more than kLow
// are left, so that it reads several in a row for each wake rather than one.
constexpr std::size_t kAhead = 4;
constexpr std::size_t kLow = 1;

}  // namespace

ReadAhead::ReadAhead(int fd, std::size_t chunkSize) : fd_(fd), chunkSize_(chunkSize)
{
    try {
        // Started in the body, so every member the thread reads is already constructed.
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        // No thread to be had: next() reads each chunk itself.
    }
}

ReadAhead::~ReadAhead()
{
    {
        std::lock_guard lock(mutex_);
        // Set under the lock so the thread cannot check its wait condition and then sleep through
        // the stop.
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

int ReadAhead::next(Chunk& chunk)
{
    if (!thread_.joinable()) {
        int error = 0;
        chunk = readNow(fd_, chunkSize_, error);
        return error;
    }
    std::unique_lock lock(mutex_);
    // ready_ is checked first, so chunks already queued are handed out before the end or an error
    // is reported.
    changed_.wait(lock, [this] { return !ready_.empty() || atEnd_ || error_ != 0; });
    if (!ready_.empty()) {
        chunk = std::move(ready_.front());
        ready_.pop_front();
        // With kAhead 4 and kLow 1, the thread sleeps with 4 queued and is woken only when 1 is
        // left, then reads 3 in a row.
        if (ready_.size() <= kLow)
            changed_.notify_all();
        return 0;
    }
    // A length of 0 marks the end; error_ is 0 there unless a read failed.
    chunk = Chunk{};
    return error_;
}

ReadAhead::Chunk ReadAhead::readNow(int fd, std::size_t chunkSize, int& error)
{
    const std::size_t headroom = headroomFor(chunkSize);
    // For chunkSize 1024 the headroom is 256, so 1280 bytes are allocated and the file's bytes
    // start at offset 256.
    Chunk chunk{std::make_unique_for_overwrite<char[]>(headroom + chunkSize), 0};
    error = sys::readFully(fd, chunk.bytes.get() + headroom, chunkSize, chunk.length);
    return chunk;
}

void ReadAhead::recycle(Chunk chunk)
{
    // Without the thread, readNow allocates a fresh buffer for each chunk, so a returned one is
    // simply freed.
    if (!chunk.bytes || !thread_.joinable())
        return;
    std::lock_guard lock(mutex_);
    spare_.push_back(std::move(chunk));
}

void ReadAhead::run()
{
    const std::size_t headroom = headroomFor(chunkSize_);
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || (!atEnd_ && error_ == 0 && ready_.size() < kAhead); });
        if (stopping_)
            return;
        Chunk chunk;
        if (!spare_.empty()) {
            chunk = std::move(spare_.back());
            spare_.pop_back();
        } else {
            try {
                chunk.bytes = std::make_unique_for_overwrite<char[]>(headroom + chunkSize_);
            } catch (const std::bad_alloc&) {
                // With error_ set the wait condition stays false, so the thread sleeps until the
                // destructor stops it.
                error_ = ENOMEM;
                changed_.notify_all();
                continue;
            }
        }
        // Unlocked during the read, so next() and recycle() go on while the system copies.
        lock.unlock();
        std::size_t got = 0;
        const int error = sys::readFully(fd_, chunk.bytes.get() + headroom, chunkSize_, got);
        lock.lock();
        if (error == 0 && got > 0) {
            chunk.length = got;
            ready_.push_back(std::move(chunk));
        } else {
            spare_.push_back(std::move(chunk));
            // A read of 0 bytes with no error is the end; a failure leaves atEnd_ false and keeps
            // its errno.
            atEnd_ = error == 0;
            error_ = error;
        }
        changed_.notify_all();
    }
}
