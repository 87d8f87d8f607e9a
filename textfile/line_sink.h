#pragma once
// Where page lines go: a page being written (LineWriter), or nowhere when a diary is only being
// checked. Writes report failures by throwing FileError.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>

class LineSink {
public:
    virtual ~LineSink() = default;
    virtual void write(std::string_view bytes) = 0;  // bytes as they stand
    // The item, then CR LF. Most lines of a page are short and go straight into the room the sink
    // offers, without a call; the sink takes the others.
    [[gnu::always_inline]] void writeLine(std::string_view item)
    {
        if (item.size() + 2 <= static_cast<std::size_t>(roomEnd_ - room_)) {
            copyBytes(room_, item.data(), item.size());
            std::memcpy(room_ + item.size(), "\r\n", 2);
            room_ += item.size() + 2;
            return;
        }
        writeLineOutOfRoom(item);
    }
    virtual void writeLine(std::initializer_list<std::string_view> parts) = 0;  // the parts, then CR LF
    // How many bytes were written so far.
    virtual std::uint64_t bytesWritten() const = 0;

protected:
    // The bytes [room_, roomEnd_) of the sink's buffer that writeLine() may fill; the sink moves
    // on from room_. Empty for a sink without a buffer of its own, which then takes every line.
    char* room_ = nullptr;
    char* roomEnd_ = nullptr;

private:
    // memcpy for the few bytes of a short line without a call: two fixed-size copies that overlap
    // cover any size between their size and twice it, reading and writing only the n bytes.
    [[gnu::always_inline]] static void copyBytes(char* to, const char* from, std::size_t n)
    {
        const auto overlapping = [&]<std::size_t size>() __attribute__((always_inline))
        {
            char head[size];
            char tail[size];
            std::memcpy(head, from, size);
            std::memcpy(tail, from + n - size, size);
            std::memcpy(to, head, size);
            std::memcpy(to + n - size, tail, size);
        };
        if (n > 16)
            std::memcpy(to, from, n);
        else if (n >= 8)
            overlapping.template operator()<8>();
        else if (n >= 4)
            overlapping.template operator()<4>();
        else if (n > 0) {
            to[0] = from[0];
            to[n / 2] = from[n / 2];
            to[n - 1] = from[n - 1];
        }
    }

    // The item, then CR LF, for a line that the room does not hold.
    virtual void writeLineOutOfRoom(std::string_view item) = 0;
};

// Takes every line and keeps none.
class NullSink final : public LineSink {
public:
    void write(std::string_view) override {}
    void writeLine(std::initializer_list<std::string_view>) override {}
    std::uint64_t bytesWritten() const override { return 0; }
    using LineSink::writeLine;

private:
    void writeLineOutOfRoom(std::string_view) override {}
};
