#pragma once
// The two scratch texts of the latest-days extraction, code page 932 bytes:
// - dayBlock, the day being collected;
// - collectedDays, the finished blocks, newest first, each followed by CR LF, then whatever the
//   text held before.
// Both live in one spool, so that putting a block in front of the collected days copies
// nothing and days of any size stay out of memory.

#include "text_spool.h"

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

class LineWriter;

class ScratchTexts {
public:
    static constexpr std::size_t kAll = std::numeric_limits<std::size_t>::max();

    // Empties both texts.
    void clear();

    void setDayBlock(std::string_view text);
    void appendToDayBlock(std::string_view text);
    // Puts dayBlock, as it is now, and CR LF in front of collectedDays.
    void collectDayBlock();
    // Replaces the whole of collectedDays (with what a person typed, for example).
    void setCollectedDays(std::string text);

    // The texts, or their first `maxBytes` bytes.
    std::string dayBlock(std::size_t maxBytes = kAll) const;
    std::string collectedDays(std::size_t maxBytes = kAll) const;
    std::uint64_t dayBlockSize() const { return dayBlock_.size; }
    std::uint64_t collectedDaysSize() const;
    // Writes collectedDays to `page` without building it in memory.
    void writeCollectedDays(LineWriter& page) const;

    // Changes whenever either text changes, so that a window redraws only what changed.
    unsigned long version() const { return version_; }

private:
    struct Range {
        std::uint64_t offset = 0;
        std::uint64_t size = 0;
    };
    template <typename Sink> void visitCollected(Sink&& sink) const;

    TextSpool spool_;
    Range dayBlock_;
    std::vector<Range> blocks_;  // oldest first
    std::string rest_;
    unsigned long version_ = 0;
};
