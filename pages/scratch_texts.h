#pragma once
// The two scratch texts of the latest-days extraction, bytes in the folder's encoding:
// - dayBlock, the day being collected;
// - collectedDays, the finished blocks, newest first, each followed by CR LF, then whatever the
//   text held before.
// Both live in one spool, and the list of collected blocks in another, so that putting a block
// in front of the collected days copies nothing and any number of days of any size stays out of
// memory. Each collected block is also a day record: the page it came from and its lines.

#include "day_record.h"
#include "text_spool.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

class LineWriter;

class ScratchTexts {
public:
    static constexpr std::size_t kAll = std::numeric_limits<std::size_t>::max();

    // `memoryBytes`: how much of each spool stays in memory (small values for tests).
    explicit ScratchTexts(std::size_t memoryBytes = TextSpool::kDefaultMemory);

    // Empties both texts and forgets the day records.
    void clear();

    // The month page the next collected blocks come from.
    void setSourcePage(std::string_view pageName);
    void setDayBlock(std::string_view text);
    void appendToDayBlock(std::string_view text);
    // Appends CR LF, then `line`, to dayBlock.
    void appendLineToDayBlock(std::string_view line);
    // Puts dayBlock, as it is now, and CR LF in front of collectedDays.
    void collectDayBlock();
    // Replaces the whole of collectedDays (with what a person typed, for example). The day
    // records stay as they were collected.
    void setCollectedDays(std::string text);

    // The texts, or their first `maxBytes` bytes.
    std::string dayBlock(std::size_t maxBytes = kAll) const;
    std::string collectedDays(std::size_t maxBytes = kAll) const;
    std::uint64_t dayBlockSize() const { return dayBlock_.size; }
    std::uint64_t collectedDaysSize() const { return collectedSize_ + rest_.size(); }
    // Writes collectedDays to `page` without building it in memory.
    void writeCollectedDays(LineWriter& page) const;

    // Calls `each` with every collected block as a day record, newest first.
    void visitDays(const std::function<void(const DayRecord&)>& each) const;
    std::uint64_t dayCount() const { return blockCount_; }

    // Changes whenever either text changes, so that a window redraws only what changed.
    unsigned long version() const { return version_; }

private:
    struct Range {
        std::uint64_t offset = 0;
        std::uint64_t size = 0;
    };
    struct Block {
        Range range;
        unsigned char page = 0;  // index into pages_
    };
    // Calls `each` with the collected blocks, newest first, while it returns true.
    void visitBlocks(const std::function<bool(const Block&)>& each) const;
    void visitCollected(const std::function<void(std::string_view)>& sink) const;

    TextSpool spool_;
    TextSpool blocks_;  // the collected blocks, oldest first, as fixed-size entries
    std::uint64_t blockCount_ = 0;
    std::uint64_t collectedSize_ = 0;  // of the blocks, each with its CR LF
    Range dayBlock_;
    std::vector<std::string> pages_;
    std::string rest_;
    unsigned long version_ = 0;
};
