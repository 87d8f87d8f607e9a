#include "read_ahead.h"

#include <unistd.h>

#include <cerrno>

namespace {

constexpr std::size_t kAhead = 3;

}  // namespace

ReadAhead::ReadAhead(int fd) : fd_(fd), thread_([this] { run(); }) {}

ReadAhead::~ReadAhead()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

int ReadAhead::next(Chunk& chunk)
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !ready_.empty() || atEnd_ || error_ != 0; });
    if (!ready_.empty()) {
        chunk = std::move(ready_.front());
        ready_.pop_front();
        changed_.notify_all();
        return 0;
    }
    chunk = Chunk{};
    return error_;
}

ReadAhead::Chunk ReadAhead::readNow(int fd, int& error)
{
    Chunk chunk{std::make_unique_for_overwrite<char[]>(kHeadroom + kChunkSize), 0};
    error = 0;
    while (chunk.length < kChunkSize) {
        const ssize_t got = ::read(fd, chunk.bytes.get() + kHeadroom + chunk.length, kChunkSize - chunk.length);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            error = got < 0 ? errno : 0;
            break;
        }
        chunk.length += static_cast<std::size_t>(got);
    }
    return chunk;
}

void ReadAhead::recycle(Chunk chunk)
{
    if (!chunk.bytes)
        return;
    std::lock_guard lock(mutex_);
    spare_.push_back(std::move(chunk));
}

void ReadAhead::run()
{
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
            chunk.bytes = std::make_unique_for_overwrite<char[]>(kHeadroom + kChunkSize);
        }
        lock.unlock();
        ssize_t got;
        do
            got = ::read(fd_, chunk.bytes.get() + kHeadroom, kChunkSize);
        while (got < 0 && errno == EINTR);
        const int error = got < 0 ? errno : 0;
        lock.lock();
        if (got > 0) {
            chunk.length = static_cast<std::size_t>(got);
            ready_.push_back(std::move(chunk));
        } else {
            spare_.push_back(std::move(chunk));
            atEnd_ = got == 0;
            error_ = error;
        }
        changed_.notify_all();
    }
}
