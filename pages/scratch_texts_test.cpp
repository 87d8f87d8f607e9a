#include "scratch_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Day {
    std::string page;
    std::string header;
    std::string body;
};

// Collects `days` (oldest first) the way the extraction does, in texts that keep only
// `memoryBytes` of each spool in memory.
void collect(ScratchTexts& texts, const std::vector<Day>& days)
{
    for (const Day& day : days) {
        texts.setSourcePage(day.page);
        texts.setDayBlock(day.header);
        if (!day.body.empty())
            texts.appendLineToDayBlock(day.body);
        texts.collectDayBlock();
    }
}

std::vector<Day> manyDays(int count)
{
    std::vector<Day> days;
    for (int i = 0; i < count; ++i)
        days.push_back({i < count / 2 ? "199911_1.html" : "199912_1.html",
                        "<h4><a name=\"1999-12-" + std::to_string(i) + "\">day</a></h4>",
                        "line " + std::to_string(i) + "\r\nmore"});
    return days;
}

// The collected text and the day records agree, newest first, however small the memory part of
// the spools is and however many blocks there are (more than one read of the block list).
TEST(ScratchTexts, RecordsAndTextAgreeAcrossSpoolSizes)
{
    for (std::size_t memory : {std::size_t{0}, std::size_t{7}, std::size_t{4096}, TextSpool::kDefaultMemory}) {
        SCOPED_TRACE(memory);
        ScratchTexts texts(memory);
        const std::vector<Day> days = manyDays(9000);
        collect(texts, days);
        std::string expected;
        for (auto day = days.rbegin(); day != days.rend(); ++day)
            expected += day->header + "\r\n" + day->body + "\r\n";
        EXPECT_EQ(texts.collectedDays(), expected);
        EXPECT_EQ(texts.collectedDaysSize(), expected.size());
        EXPECT_EQ(texts.collectedDays(100), expected.substr(0, 100));

        std::size_t index = days.size();
        texts.visitDays([&](const DayRecord& record) {
            ASSERT_GT(index, 0u);
            const Day& day = days[--index];
            EXPECT_EQ(record.page(), day.page);
            EXPECT_EQ(record.headerLine(), day.header);
            EXPECT_EQ(record.anchor(), "1999-12-" + std::to_string(index));
            std::string body;
            record.visitBody([&](std::string_view bytes) { body.append(bytes); });
            EXPECT_EQ(body, day.body);
        });
        EXPECT_EQ(index, 0u);
    }
}

TEST(ScratchTexts, RecordOfABlockWithoutLineEndOrHeader)
{
    ScratchTexts texts(3);
    collect(texts, {{"a_1.html", "08", ""}, {"a_1.html", std::string(DayRecord::kHeaderBytes + 5, 'x'), "b"}});
    std::vector<std::string> headers, bodies;
    texts.visitDays([&](const DayRecord& record) {
        headers.push_back(record.headerLine());
        EXPECT_FALSE(record.anchor());
        std::string body;
        record.visitBody([&](std::string_view bytes) { body.append(bytes); });
        bodies.push_back(body);
    });
    // A first line longer than the kept part is cut there; the body still starts after it.
    EXPECT_EQ(headers, (std::vector<std::string>{std::string(DayRecord::kHeaderBytes, 'x'), "08"}));
    EXPECT_EQ(bodies, (std::vector<std::string>{"b", ""}));
}

TEST(ScratchTexts, TypedTextReplacesTheTextNotTheRecords)
{
    ScratchTexts texts(16);
    collect(texts, manyDays(3));
    texts.setCollectedDays("typed\r\n");
    EXPECT_EQ(texts.collectedDays(), "typed\r\n");
    int records = 0;
    texts.visitDays([&](const DayRecord&) { ++records; });
    EXPECT_EQ(records, 0);
    texts.clear();
    EXPECT_EQ(texts.collectedDays(), "");
}

// A block extended after it was collected (the closing lines of a scan) is copied, not
// changed in place: the collected copy keeps its text.
TEST(ScratchTexts, ExtendingACollectedBlockCopiesIt)
{
    for (std::size_t memory : {std::size_t{0}, std::size_t{5}, std::size_t{1 << 20}})
        for (bool asLine : {false, true}) {
            SCOPED_TRACE(memory);
            SCOPED_TRACE(asLine);
            ScratchTexts texts(memory);
            texts.setSourcePage("p");
            texts.setDayBlock("<h4>a");
            texts.collectDayBlock();
            if (asLine)
                texts.appendLineToDayBlock("<hr>");
            else
                texts.appendToDayBlock("\r\n<hr>");
            texts.collectDayBlock();
            EXPECT_EQ(texts.dayBlock(), "<h4>a\r\n<hr>");
            EXPECT_EQ(texts.collectedDays(), "<h4>a\r\n<hr>\r\n<h4>a\r\n");
        }
}

}  // namespace
