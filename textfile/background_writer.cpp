#include "background_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr std::size_t kMaxQueued = 4;
constexpr std::uint64_t kWritebackStep = 8 << 20;

}  // namespace

int writeFully(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t done = ::write(fd, data, size);
        if (done < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += done;
        size -= static_cast<std::size_t>(done);
    }
    return 0;
}

BackgroundWriter::BackgroundWriter(int fd) : fd_(fd), thread_([this] { run(); }) {}

BackgroundWriter::~BackgroundWriter()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    changed_.notify_all();
    thread_.join();
}

int BackgroundWriter::submit(Chunk& chunk)
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return queue_.size() < kMaxQueued || error_ != 0; });
    const std::size_t capacity = chunk.capacity;
    queue_.push_back(std::move(chunk));
    if (!spare_.empty()) {
        chunk = std::move(spare_.back());
        spare_.pop_back();
    } else {
        chunk = Chunk{std::make_unique_for_overwrite<char[]>(capacity), 0, capacity};
    }
    chunk.size = 0;
    changed_.notify_all();
    return error_;
}

int BackgroundWriter::drain()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return (queue_.empty() && !busy_) || error_ != 0; });
    return error_;
}

void BackgroundWriter::run()
{
    std::uint64_t writebackStart = 0;
    std::uint64_t settledUpTo = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_)
            return;
        Chunk chunk = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        lock.unlock();

        int error = error_ == 0 ? writeFully(fd_, chunk.bytes.get(), chunk.size) : 0;
        written_ += chunk.size;
        if (error == 0 && written_ - writebackStart >= kWritebackStep) {
            // Start this range on its way to disk, and wait for the one before it: this
            // thread has the time, the run does not.
            ::sync_file_range(fd_, static_cast<off_t>(writebackStart), static_cast<off_t>(written_ - writebackStart),
                              SYNC_FILE_RANGE_WRITE);
            if (writebackStart > settledUpTo)
                ::sync_file_range(fd_, static_cast<off_t>(settledUpTo), static_cast<off_t>(writebackStart - settledUpTo),
                                  SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
            settledUpTo = writebackStart;
            writebackStart = written_;
        }

        lock.lock();
        if (error != 0 && error_ == 0)
            error_ = error;
        spare_.push_back(std::move(chunk));
        busy_ = false;
        changed_.notify_all();
    }
}
