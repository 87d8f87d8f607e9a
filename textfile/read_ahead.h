#pragma once
// Reads a file ahead of its reader, chunk by chunk, on a thread of its own, so that the
// system's copying runs beside the parsing of the chunk before. Each chunk has room in front
// of its bytes, where the reader can put the unfinished end of the chunk before it. When no
// thread can be started, each chunk is read when it is asked for.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The fuzzing build reads in small chunks, so that small inputs cross many chunk boundaries.
#ifndef MIRELTA_READ_CHUNK
#define MIRELTA_READ_CHUNK (256 * 1024)
#endif

class ReadAhead {
public:
    static constexpr std::size_t kChunkSize = MIRELTA_READ_CHUNK;  // the default chunk size

    // `length` bytes of the file stand at bytes.get() + headroom.
    struct Chunk {
        std::unique_ptr<char[]> bytes;
        std::size_t length = 0;
    };

    // Reads `fd` from its current offset on, `chunkSize` bytes at a time. Throws
    // std::bad_alloc when there is no memory for the chunks.
    ReadAhead(int fd, std::size_t chunkSize);
    ~ReadAhead();  // stops the thread; never throws
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // The room in front of a chunk of `chunkSize` bytes.
    static std::size_t headroomFor(std::size_t chunkSize) { return chunkSize / 4; }

    // The file's next chunk, into `chunk`; its length is 0 at the end of the file. Returns the
    // errno of a failed read, or 0.
    int next(Chunk& chunk);
    // Takes back a chunk that is done with, for reuse.
    void recycle(Chunk chunk);

    // Reads the next chunk of `fd` here and now; `error` receives the errno of a failed read.
    static Chunk readNow(int fd, std::size_t chunkSize, int& error);

private:
    void run();

    int fd_;
    std::size_t chunkSize_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Chunk> ready_;
    std::vector<Chunk> spare_;
    bool stopping_ = false;
    bool atEnd_ = false;
    int error_ = 0;
    std::thread thread_;  // not running when none could be started
};
