#include "line_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Every block scan passes over the same lines as the baseline one, for texts cut anywhere: lines
// of the texts, quotes, commas, blanks and every line end, short and long (past the counters'
// 255 blocks), in fields and whole lines.
TEST(LineScan, EveryScanPassesOverTheSameLines)
{
    const char* const pieces[] = {"27", "2", "7", "<h4>", "<h",   "4>", "<hr>", "ab",   "x",
                                  ",",  ",", " ", "\"",   "\r\n", "\n", "\r",   "\r\n", "\r\n"};
    const char* const plain[] = {"ab", "x", "\r\n", "\r\n", ",", " "};
    // The machines the tests run on have AVX2: a scan that is not run is a failure here.
    ASSERT_TRUE(byteScanAvailable(ByteScan::Avx2));
    std::mt19937 random(3);
    for (int round = 0; round < 4000; ++round) {
        std::string bytes;
        const std::size_t size = round % 40 == 0 ? 20'000 : random() % 300;
        // Most rounds run long without a line that may hold a text.
        const std::size_t plainUntil = random() % 2 ? size : size / 2;
        while (bytes.size() < size)
            bytes +=
                bytes.size() < plainUntil ? plain[random() % std::size(plain)] : pieces[random() % std::size(pieces)];
        // A copy of its own, so that a read past its end is one past the block.
        const std::vector<char> block(bytes.begin(), bytes.end());
        const char* begin = block.data();
        const char* end = block.data() + block.size();
        for (const bool fields : {false, true}) {
            const line_scan::Passed expected =
                line_scan::linesWithout(begin, end, "27", "<h4>", fields, ByteScan::Baseline);
            const line_scan::Passed found = line_scan::linesWithout(begin, end, "27", "<h4>", fields, ByteScan::Avx2);
            ASSERT_EQ(found.end - begin, expected.end - begin) << "round " << round;
            ASSERT_EQ(found.lines, expected.lines) << "round " << round;
            ASSERT_EQ(found.fields, expected.fields) << "round " << round;
        }
    }
}

}  // namespace
