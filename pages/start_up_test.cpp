#include "start_up.h"

#include "file_error.h"
#include "run_context.h"
#include "status_messages.h"
#include "test_folder.h"

namespace {

class StartUp : public WorkFolder {
protected:
    RunState state;
    FakeHost host;
    ScratchTexts scratch;
    RunContext context{folder_, state, host, scratch};
};

TEST_F(StartUp, YearAndMonthFromTheSecondField)
{
    struct Row {
        std::string diary;
        std::string year;
        std::string month;
    } rows[] = {
        {sjLines({"<date>", "19991204土", "<par>"}), "1999", "12"},
        {sjLines({"<date>,19991204土"}), "1999", "12"},
        {"x\r\n199912", "1999", "12"},
        {"x\r\n19991", "1999", "1"},
        {"x\r\n1999", "1999", ""},
        {"x\r\nhello", "hell", "o"},
        {"x\r\n19", "19", ""},
        {sjLines({"x", "年年年年月月"}), sj("年年年年"), sj("月月")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.diary);
        put("mirelta.txt", row.diary);
        host.messages.clear();
        startUp(context);
        EXPECT_EQ(state.year, row.year);
        EXPECT_EQ(state.month, row.month);
        EXPECT_EQ(host.messages, std::vector<std::string>{status::kStartUp});
        EXPECT_EQ(host.eventPoints, 0);
    }
}

TEST_F(StartUp, TooShortOrMissingDiaryFails)
{
    struct Row {
        const char* diary;  // nullptr: no file
        FailureKind kind;
        long line;
    } rows[] = {{nullptr, FailureKind::FileNotFound, 0},
                {"", FailureKind::ReadPastEnd, 1},
                {"<date>\r\n", FailureKind::ReadPastEnd, 2}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.diary ? row.diary : "(none)");
        std::filesystem::remove(folder_ / "mirelta.txt");
        if (row.diary)
            put("mirelta.txt", row.diary);
        try {
            startUp(context);
            FAIL() << "started";
        } catch (const FileError& error) {
            EXPECT_EQ(error.kind(), row.kind);
            EXPECT_EQ(error.file(), "mirelta.txt");
            EXPECT_EQ(error.line(), row.line);
        }
        EXPECT_TRUE(host.messages.empty());
    }
}

}  // namespace
