#include "scratch_texts.h"

#include "line_writer.h"
#include "page_lines.h"

#include <algorithm>

namespace {

// Appends to `out` up to `maxBytes` in all.
void appendLimited(std::string& out, std::string_view bytes, std::size_t maxBytes)
{
    if (out.size() < maxBytes)
        out.append(bytes.substr(0, maxBytes - out.size()));
}

}  // namespace

void ScratchTexts::clear()
{
    spool_.clear();
    dayBlock_ = {};
    blocks_.clear();
    rest_.clear();
    ++version_;
}

void ScratchTexts::setDayBlock(std::string_view text)
{
    dayBlock_ = {spool_.size(), text.size()};
    spool_.append(text);
    ++version_;
}

void ScratchTexts::appendToDayBlock(std::string_view text)
{
    // The block grows in place while it is the spool's last range; a block that was collected
    // and is then extended (by the closing lines) is copied first, as a new text.
    if (dayBlock_.offset + dayBlock_.size != spool_.size()) {
        const std::string copy = dayBlock();
        dayBlock_ = {spool_.size(), copy.size()};
        spool_.append(copy);
    }
    spool_.append(text);
    dayBlock_.size += text.size();
    ++version_;
}

void ScratchTexts::collectDayBlock()
{
    blocks_.push_back(dayBlock_);
    ++version_;
}

void ScratchTexts::setCollectedDays(std::string text)
{
    blocks_.clear();
    rest_ = std::move(text);
    ++version_;
}

template <typename Sink> void ScratchTexts::visitCollected(Sink&& sink) const
{
    for (auto block = blocks_.rbegin(); block != blocks_.rend(); ++block) {
        spool_.visit(block->offset, block->size, sink);
        sink(page::kCrlf);
    }
    sink(rest_);
}

std::string ScratchTexts::dayBlock(std::size_t maxBytes) const
{
    std::string text;
    spool_.visit(dayBlock_.offset, std::min<std::uint64_t>(dayBlock_.size, maxBytes),
                 [&](std::string_view bytes) { text.append(bytes); });
    return text;
}

std::string ScratchTexts::collectedDays(std::size_t maxBytes) const
{
    std::string text;
    visitCollected([&](std::string_view bytes) { appendLimited(text, bytes, maxBytes); });
    return text;
}

std::uint64_t ScratchTexts::collectedDaysSize() const
{
    std::uint64_t size = rest_.size();
    for (const Range& block : blocks_)
        size += block.size + page::kCrlf.size();
    return size;
}

void ScratchTexts::writeCollectedDays(LineWriter& page) const
{
    visitCollected([&](std::string_view bytes) { page.write(bytes); });
}
