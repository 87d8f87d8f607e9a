#pragma once
// An append-only store of bytes that keeps its first few MiB in memory and the rest in an
// unnamed temporary file, so that texts of any size can be built up and written out again
// without holding them in memory. Failures of the temporary file are FileError.

#include <cstdint>
#include <functional>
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
    // Appends `first`, then `second`; as append().
    void append(std::string_view first, std::string_view second);
    // Calls `sink` with the bytes [offset, offset + size), in order, in pieces.
    void visit(std::uint64_t offset, std::uint64_t size, const std::function<void(std::string_view)>& sink) const;
    // Empties the store.
    void clear();

private:
    void flushFile() const;

    std::size_t memoryLimit_;
    std::string memory_;                 // bytes [0, memory_.size())
    mutable UniqueFd fd_;                // bytes [memory_.size(), size_)
    mutable std::string pending_;        // the file's last bytes, not yet written
    mutable std::uint64_t written_ = 0;  // bytes in the file
    mutable std::vector<char> readBuffer_;
    std::uint64_t size_ = 0;
};
