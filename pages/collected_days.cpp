/*
 * Keeps day blocks in a vector oldest first and emits them in reverse, so the newest comes first,
 * each followed by CR LF, then the rest text; text() reserves the exact size before building the
 * same bytes writeTo() streams.
 */
#include "collected_days.h"

#include "line_writer.h"
#include "page_lines.h"

void CollectedDays::clear()
{
    blocks_.clear();
    rest_.clear();
}

void CollectedDays::assign(std::string text)
{
    blocks_.clear();
    rest_ = std::move(text);
}

void CollectedDays::pushFront(std::string block)
{
    blocks_.push_back(std::move(block));
}

std::string CollectedDays::text() const
{
    std::size_t size = rest_.size();
    for (const std::string& block : blocks_)
        size += block.size() + page::kCrlf.size();
    std::string text;
    text.reserve(size);
    for (auto block = blocks_.rbegin(); block != blocks_.rend(); ++block)
        text.append(*block).append(page::kCrlf);
    text.append(rest_);
    return text;
}

void CollectedDays::writeTo(LineWriter& page) const
{
    for (auto block = blocks_.rbegin(); block != blocks_.rend(); ++block) {
        page.write(*block);
        page.write(page::kCrlf);
    }
    page.write(rest_);
}
