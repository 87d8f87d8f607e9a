/*
 * Checks that bytes read back through visit() match what was appended, across the boundary between
 * memory and file, at many memory sizes and with pieces around the write threshold.
 */
#include "text_spool.h"

#include <gtest/gtest.h>

namespace {

std::string read(const TextSpool& spool, std::uint64_t offset, std::uint64_t size)
{
    std::string text;
    spool.visit(offset, size, [&](std::string_view bytes) { text.append(bytes); });
    return text;
}

TEST(TextSpool, RangesReadBackAcrossMemoryAndFile)
{
    TextSpool spool(10);  // ten bytes in memory, the rest in the file
    std::string all;
    for (int i = 0; i < 2000; ++i) {
        const std::string piece = std::to_string(i) + std::string(i % 300, static_cast<char>('a' + i % 26)) + ";";
        spool.append(piece);
        all += piece;
    }
    ASSERT_EQ(spool.size(), all.size());
    struct Row {
        std::uint64_t offset, size;
    } rows[] = {{0, 10}, {0, 11}, {5, 20}, {10, 1}, {0, all.size()}, {all.size() - 3, 3}, {200000, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.offset) + "+" + std::to_string(row.size));
        EXPECT_EQ(read(spool, row.offset, row.size), all.substr(row.offset, row.size));
    }
    // Reading in between appends sees what was appended before it.
    spool.append("tail");
    // The reads above flushed pending_, so "tail" waits in pending_ again and this read must flush
    // it.
    EXPECT_EQ(read(spool, all.size(), 4), "tail");
    spool.clear();
    spool.append("again");
    EXPECT_EQ(read(spool, 0, 5), "again");
}

TEST(TextSpool, EveryMemorySizeReadsBackTheSame)
{
    // Boundaries between memory and file at every small size, the default size included.
    const std::string text = "0123456789abcdefghij";
    // 0 puts every byte in the file, 20 fills memory exactly so no file opens, and 21 leaves room
    // spare.
    for (std::size_t memory : {0u, 1u, 2u, 7u, 19u, 20u, 21u}) {
        SCOPED_TRACE(memory);
        TextSpool::setDefaultMemoryBytes(memory);
        TextSpool spool;
        for (char c : text)
            spool.append(std::string_view(&c, 1));
        for (std::uint64_t offset = 0; offset <= text.size(); ++offset)
            EXPECT_EQ(read(spool, offset, text.size() - offset), text.substr(offset));
    }
    TextSpool::setDefaultMemoryBytes(TextSpool::kDefaultMemory);
}

TEST(TextSpool, LargePiecesKeepTheirPlace)
{
    // Pieces larger than the file's write buffer, between small ones.
    TextSpool spool(5);
    std::string all;
    // With 5 bytes of memory: 299998 bytes of the second piece go straight to the file, 262144
    // flushes the 2 pending bytes first, 262143 stays pending, and the final byte flushes it.
    for (std::size_t size : {3u, 300000u, 2u, 262144u, 262143u, 1u}) {
        std::string piece;
        for (std::size_t i = 0; i < size; ++i)
            piece += static_cast<char>('a' + (i * 7 + size) % 26);
        spool.append(piece);
        all += piece;
    }
    ASSERT_EQ(spool.size(), all.size());
    EXPECT_EQ(read(spool, 0, all.size()), all);
    // Spans the end of the second piece, all of the third and the start of the fourth.
    EXPECT_EQ(read(spool, 300001, 10), all.substr(300001, 10));
}

}  // namespace
