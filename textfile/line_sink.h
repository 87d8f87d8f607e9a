#pragma once
// Where page lines go: a page being written (LineWriter), or nowhere when a diary is only being
// checked. Writes report failures by throwing FileError.

#include <initializer_list>
#include <string_view>

class LineSink {
public:
    virtual ~LineSink() = default;
    virtual void write(std::string_view bytes) = 0;                             // bytes as they stand
    virtual void writeLine(std::string_view item) = 0;                          // item, then CR LF
    virtual void writeLine(std::initializer_list<std::string_view> parts) = 0;  // the parts, then CR LF
};

// Takes every line and keeps none.
class NullSink final : public LineSink {
public:
    void write(std::string_view) override {}
    void writeLine(std::string_view) override {}
    void writeLine(std::initializer_list<std::string_view>) override {}
};
