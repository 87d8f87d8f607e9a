#pragma once
// Writes buffers to a file descriptor on a thread of its own, so that the system's copying
// and the disk's writeback run beside the work that fills the next buffer. Every few MiB it
// also has the written range put on disk, so that a final fsync finds little left to do.
// When no thread can be started, each buffer is written when it is handed over.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class BackgroundWriter {
public:
    // A buffer of bytes to write: `size` of `capacity` bytes are used.
    struct Chunk {
        std::unique_ptr<char[]> bytes;
        std::size_t size = 0;
        std::size_t capacity = 0;
    };

    // Throws std::bad_alloc when there is no memory for it.
    explicit BackgroundWriter(int fd);
    ~BackgroundWriter();  // stops the thread; never throws
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    // Queues `chunk` (which is taken) and gives back an empty chunk of the same capacity to
    // fill next. Returns the errno of an earlier failed write, or 0.
    int submit(Chunk& chunk);
    // Waits until everything queued is written; the errno of a failed write, or 0.
    int drain();

private:
    void run();
    void writeOne(const Chunk& chunk);

    int fd_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Chunk> queue_;
    std::vector<Chunk> spare_;
    bool stopping_ = false;
    bool busy_ = false;
    int error_ = 0;
    std::uint64_t written_ = 0;
    std::uint64_t writebackStart_ = 0;
    std::uint64_t settledUpTo_ = 0;
    std::thread thread_;  // not running when none could be started
};
