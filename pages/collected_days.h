#pragma once
// The collected days: finished day blocks, newest first, each followed by CR LF, then whatever
// the text held before. Blocks are kept apart so that putting one in front costs only the
// block, not a copy of everything collected so far.

#include <string>
#include <vector>

class LineWriter;

class CollectedDays {
public:
    void clear();
    // Replaces the whole text (what a person typed into it, for example).
    void assign(std::string text);
    // Puts `block` and CR LF in front of the text.
    void pushFront(std::string block);

    std::string text() const;
    bool empty() const { return blocks_.empty() && rest_.empty(); }
    // Writes the text to `page` without building it in memory.
    void writeTo(LineWriter& page) const;

private:
    std::vector<std::string> blocks_;  // oldest first
    std::string rest_;
};
