#pragma once
// A line sink for tests: keeps every byte written, lines ended with CR LF as a page has them.

#include "line_sink.h"

#include <string>

class StringSink final : public LineSink {
public:
    void write(std::string_view bytes) override { text.append(bytes); }
    void writeLine(std::initializer_list<std::string_view> parts) override
    {
        for (std::string_view part : parts)
            text.append(part);
        text.append("\r\n");
    }
    using LineSink::writeLine;
    std::uint64_t bytesWritten() const override { return text.size(); }
    std::string text;

private:
    void writeLineOutOfRoom(std::string_view item) override { text.append(item).append("\r\n"); }
};
