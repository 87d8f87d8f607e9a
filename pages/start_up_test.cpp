/*
 * Checks the start-up against diaries and settings files written into a scratch folder. It covers
 * the year and month taken from the diary's second field, the output folder and encoding the
 * settings choose, and the kind, file and line of each failure.
 */
#include "start_up.h"

#include "file_error.h"
#include "status_messages.h"
#include "test_folder.h"
#include "thrown_error.h"

namespace {

using StartUp = WorkFolder;

// The second field may follow the marker on the next line or after a comma. Fields shorter than
// six characters give a short or empty month, and the last row checks that whole characters, not
// bytes, are counted.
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
        const FolderStart start = startUp(folder_);
        EXPECT_EQ(start.year, row.year);
        EXPECT_EQ(start.month, row.month);
        // The month page is named from whatever year and month were read, even an empty month.
        EXPECT_EQ(start.monthPage, row.year + row.month + "_1.html");
        EXPECT_EQ(start.message, status::kStartUp);
    }
}

// Without mirelta.toml the pages stay in the folder, in code page 932; the settings move them
// and decide the encoding, which the year and month are read in.
TEST_F(StartUp, TheFolderSettingsAreTheRunsSettings)
{
    put("mirelta.txt", sjLines({"<date>", "20261201火"}));
    FolderStart start = startUp(folder_);
    EXPECT_EQ(start.folder, folder_);
    EXPECT_EQ(start.output, folder_);
    EXPECT_EQ(start.encoding, &cp932Encoding());
    EXPECT_EQ(start.monthPagePath(), folder_ / "202612_1.html");

    put("mirelta.toml", "encoding = \"utf-8\"\noutput = \"public\"\npublish = \"true\"\n");
    put("mirelta.txt", "<date>\r\n2026年12月\r\n");
    start = startUp(folder_);
    EXPECT_EQ(start.output, folder_ / "public");
    EXPECT_EQ(start.encoding, &utf8Encoding());
    EXPECT_EQ(start.settings.publish, "true");
    EXPECT_EQ(start.year, "2026");
    EXPECT_EQ(start.month, "年1");  // characters, not bytes
    EXPECT_EQ(start.monthPagePath(), folder_ / "public" / "2026年1_1.html");
    EXPECT_FALSE(std::filesystem::exists(folder_ / "public"));  // the start-up writes nothing
}

TEST_F(StartUp, TooShortOrMissingDiaryOrBadSettingsFail)
{
    struct Row {
        const char* file;
        const char* bytes;  // nullptr: no file
        FailureKind kind;
        long line;
    } rows[] = {{"mirelta.txt", nullptr, FailureKind::FileNotFound, 0},
                {"mirelta.txt", "", FailureKind::ReadPastEnd, 1},
                {"mirelta.txt", "<date>\r\n", FailureKind::ReadPastEnd, 2},
                {"mirelta.toml", "encoding = \"utf-7\"\n", FailureKind::BadSetting, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.file) + ": " + (row.bytes ? row.bytes : "(none)"));
        // Each row starts from a good diary and no settings file, then replaces only the row's
        // file, so the failure can come only from it.
        std::filesystem::remove(folder_ / "mirelta.toml");
        put("mirelta.txt", "<date>\r\n20261201\r\n");
        std::filesystem::remove(folder_ / row.file);
        if (row.bytes)
            put(row.file, row.bytes);
        const auto error = thrownError([&] { startUp(folder_); });
        // A row that throws nothing ends the whole test here, leaving later rows unchecked.
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), row.kind);
        EXPECT_EQ(error->file(), row.file);
        EXPECT_EQ(error->line(), row.line);
    }
}

}  // namespace
