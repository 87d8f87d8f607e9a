#include "scratch_texts.h"

#include "line_writer.h"
#include "page_lines.h"

#include <algorithm>
#include <cstring>

namespace {

// A collected block in the block list: offset and size (8 bytes each), then the page's index.
constexpr std::size_t kEntryBytes = 17;
// Entries read back at a time when going through the list newest first.
constexpr std::uint64_t kEntriesPerRead = 4096;

// Appends to `out` up to `maxBytes` in all.
void appendLimited(std::string& out, std::string_view bytes, std::size_t maxBytes)
{
    if (out.size() < maxBytes)
        out.append(bytes.substr(0, maxBytes - out.size()));
}

}  // namespace

ScratchTexts::ScratchTexts(std::size_t memoryBytes) : spool_(memoryBytes), blocks_(memoryBytes) {}

void ScratchTexts::clear()
{
    spool_.clear();
    blocks_.clear();
    blockCount_ = 0;
    collectedSize_ = 0;
    dayBlock_ = {};
    pages_.clear();
    rest_.clear();
    ++version_;
}

void ScratchTexts::setSourcePage(std::string_view pageName)
{
    if (pages_.empty() || pages_.back() != pageName)
        pages_.emplace_back(pageName);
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
        const Range old = dayBlock_;
        dayBlock_ = {spool_.size(), 0};
        // The spool is append-only, so copying its own bytes to its end reads only what
        // already stood there.
        std::string piece;
        std::uint64_t done = 0;
        while (done < old.size) {
            const std::uint64_t size = std::min<std::uint64_t>(old.size - done, 1 << 20);
            piece.clear();
            spool_.visit(old.offset + done, size, [&](std::string_view bytes) { piece.append(bytes); });
            spool_.append(piece);
            done += size;
        }
        dayBlock_.size = old.size;
    }
    spool_.append(text);
    dayBlock_.size += text.size();
    ++version_;
}

void ScratchTexts::appendLineToDayBlock(std::string_view line)
{
    if (dayBlock_.offset + dayBlock_.size != spool_.size()) {
        appendToDayBlock(page::kCrlf);
        appendToDayBlock(line);
        return;
    }
    spool_.append(page::kCrlf, line);
    dayBlock_.size += page::kCrlf.size() + line.size();
    ++version_;
}

void ScratchTexts::collectDayBlock()
{
    char entry[kEntryBytes];
    std::memcpy(entry, &dayBlock_.offset, 8);
    std::memcpy(entry + 8, &dayBlock_.size, 8);
    entry[16] = static_cast<char>(pages_.empty() ? 0 : pages_.size() - 1);
    blocks_.append(std::string_view(entry, kEntryBytes));
    ++blockCount_;
    collectedSize_ += dayBlock_.size + page::kCrlf.size();
    ++version_;
}

void ScratchTexts::setCollectedDays(std::string text)
{
    blocks_.clear();
    blockCount_ = 0;
    collectedSize_ = 0;
    rest_ = std::move(text);
    ++version_;
}

void ScratchTexts::visitBlocks(const std::function<bool(const Block&)>& each) const
{
    std::string entries;
    for (std::uint64_t end = blockCount_; end > 0;) {
        const std::uint64_t begin = end > kEntriesPerRead ? end - kEntriesPerRead : 0;
        entries.clear();
        blocks_.visit(begin * kEntryBytes, (end - begin) * kEntryBytes,
                      [&](std::string_view bytes) { entries.append(bytes); });
        for (std::uint64_t i = end - begin; i-- > 0;) {
            Block block;
            const char* entry = entries.data() + i * kEntryBytes;
            std::memcpy(&block.range.offset, entry, 8);
            std::memcpy(&block.range.size, entry + 8, 8);
            block.page = static_cast<unsigned char>(entry[16]);
            if (!each(block))
                return;
        }
        end = begin;
    }
}

void ScratchTexts::visitCollected(const std::function<void(std::string_view)>& sink) const
{
    visitBlocks([&](const Block& block) {
        spool_.visit(block.range.offset, block.range.size, sink);
        sink(page::kCrlf);
        return true;
    });
    sink(rest_);
}

void ScratchTexts::visitDays(const std::function<void(const DayRecord&)>& each) const
{
    visitBlocks([&](const Block& block) {
        // The first line: up to the first CR LF, which may lie past the part that is kept.
        std::string header;
        std::uint64_t bodyStart = block.range.size;
        bool sawCr = false;
        bool found = false;
        std::uint64_t at = 0;
        spool_.visit(block.range.offset, block.range.size, [&](std::string_view bytes) {
            for (std::size_t i = 0; i < bytes.size() && !found; ++i, ++at) {
                if (sawCr && bytes[i] == '\n') {
                    found = true;
                    bodyStart = at + 1;
                    header.pop_back();
                    break;
                }
                sawCr = bytes[i] == '\r';
                if (header.size() <= DayRecord::kHeaderBytes)
                    header += bytes[i];
            }
        });
        if (header.size() > DayRecord::kHeaderBytes)
            header.resize(DayRecord::kHeaderBytes);
        const std::string_view pageName =
            block.page < pages_.size() ? std::string_view(pages_[block.page]) : std::string_view();
        const Range body{block.range.offset + bodyStart, block.range.size - bodyStart};
        each(DayRecord(pageName, std::move(header),
                       [this, body](const DayRecord::Sink& sink) { spool_.visit(body.offset, body.size, sink); }));
        return true;
    });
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
    // Stops reading blocks once enough is there: only what is shown is read back.
    std::uint64_t left = maxBytes;
    visitBlocks([&](const Block& block) {
        const std::uint64_t size = std::min(block.range.size, left);
        spool_.visit(block.range.offset, size, [&](std::string_view bytes) { appendLimited(text, bytes, maxBytes); });
        appendLimited(text, page::kCrlf, maxBytes);
        left = maxBytes - std::min<std::uint64_t>(maxBytes, text.size());
        return left > 0;
    });
    appendLimited(text, rest_, maxBytes);
    return text;
}

void ScratchTexts::writeCollectedDays(LineWriter& page) const
{
    visitCollected([&](std::string_view bytes) { page.write(bytes); });
}
