#pragma once
// An append-only store of bytes that keeps its first few MiB in memory and the rest in an
// unnamed temporary file, so that texts of any size can be built up and written out again
// without holding them in memory. Failures of the temporary file are FileError.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "system_calls.h"

class TextSpool {
public:
    static constexpr std::size_t kDefaultMemory = 4 << 20;

    explicit TextSpool(std::size_t memoryBytes = defaultMemoryBytes());
    ~TextSpool();

    // The memory of spools made without a size from now on (tests set it small, so that small
    // texts cross into the file).
    static void setDefaultMemoryBytes(std::size_t bytes);
    static std::size_t defaultMemoryBytes();
    TextSpool(const TextSpool&) = delete;
    TextSpool& operator=(const TextSpool&) = delete;

    std::uint64_t size() const { return size_; }
    // Appends at the end; throws FileError (WriteFailed) when the temporary file cannot take it.
    void append(std::string_view bytes);
    // Appends `first`, then `second`; as append(). Inline: lines and their line ends are
    // appended by the million, and while both fit in the memory part they are two copies.
    void append(std::string_view first, std::string_view second)
    {
        if (memory_ && !fd_ && memoryLimit_ - memorySize_ >= first.size() + second.size()) {
            char* at = std::copy_n(first.data(), first.size(), memory_.get() + memorySize_);
            std::copy_n(second.data(), second.size(), at);
            memorySize_ += first.size() + second.size();
            size_ += first.size() + second.size();
            return;
        }
        append(first);
        append(second);
    }
    // Calls `sink` with the bytes [offset, offset + size), in order, in pieces.
    void visit(std::uint64_t offset, std::uint64_t size, const std::function<void(std::string_view)>& sink) const;
    // Empties the store.
    void clear();

private:
    void flushFile() const;

    std::size_t memoryLimit_;
    std::unique_ptr<char[]> memory_;     // room for memoryLimit_ bytes, made at the first append
    std::size_t memorySize_ = 0;         // bytes [0, memorySize_)
    mutable UniqueFd fd_;                // bytes [memorySize_, size_)
    mutable std::string pending_;        // the file's last bytes, not yet written
    mutable std::uint64_t written_ = 0;  // bytes in the file
    mutable std::vector<char> readBuffer_;
    std::uint64_t size_ = 0;
};
