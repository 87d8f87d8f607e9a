/*
 * Checks LineWriter in a scratch folder: CR LF line ends, an old page untouched until publish, an
 * unpublished writer leaving only the old page, large items kept in order, and open and write
 * failures reported as FileError naming the page.
 */
#include "line_writer.h"

#include <sys/resource.h>

#include <csignal>

#include "file_error.h"
#include "test_files.h"
#include "thrown_error.h"

namespace {

using LineWriterTest = ScratchFolder;

TEST_F(LineWriterTest, WritesLinesWithCrLfAndPublishes)
{
    put("page.html", "old page\r\n");
    {
        LineWriter page;
        page.open(folder_, "page.html");
        // The item is copied as it stands, so its own CR LF makes two lines in the file.
        page.writeLine("one\r\ntwo");  // an item with a line end inside makes two lines
        page.writeLine("");
        page.write("raw");
        // The expected text below holds only where the tests run with local time equal to UTC.
        page.writeLabelValueLine("<B>LAST MODIFIED</B>:", 946674303);  // 1999-12-31 21:05:03 UTC
        EXPECT_EQ(get("page.html"), "old page\r\n");                   // nothing shows before publishing
        page.publish();
    }
    EXPECT_EQ(get("page.html"), "one\r\ntwo\r\n\r\nraw<B>LAST MODIFIED</B>:1999/12/31 21:05:03\r\n");
    EXPECT_EQ(listing(), "page.html\n");
}

TEST_F(LineWriterTest, UnpublishedPageLeavesOldPageAndNoTemporaryFile)
{
    put("page.html", "old page\r\n");
    {
        LineWriter page;
        page.open(folder_, "page.html");
        // A mebibyte line is larger than the buffer, so the writing thread and the sync thread
        // both run before the destructor drops the file.
        page.writeLine(std::string(1 << 20, 'x'));
        page.close();
        EXPECT_TRUE(std::filesystem::exists(page.tempPath()));
        // Where the file system has unnamed files, the folder shows nothing of the new page.
        if (page.isUnnamed()) {
            EXPECT_EQ(listing(), "page.html\n");
        }
    }
    EXPECT_EQ(get("page.html"), "old page\r\n");
    EXPECT_EQ(listing(), "page.html\n");
}

TEST_F(LineWriterTest, LargeItemsKeepTheirOrder)
{
    std::string expected;
    {
        LineWriter page;
        page.open(folder_, "page.html");
        // 300000 and 700000 exceed the 262144-byte buffer; 262140 plus CR LF is two bytes short of
        // it, so it too spans a hand-over.
        for (std::size_t size : {10u, 300000u, 5u, 262140u, 700000u}) {
            // The sizes give the letters k, m, f, i and c, so any reordering of items shows in the
            // bytes.
            const std::string item(size, static_cast<char>('a' + size % 26));
            page.writeLine(item);
            expected += item + "\r\n";
        }
        page.publish();
    }
    EXPECT_EQ(get("page.html"), expected);
}

TEST_F(LineWriterTest, MissingFolderIsAnError)
{
    LineWriter page;
    const auto error = thrownError([&] { page.open(folder_ / "nowhere", "page.html"); });
    ASSERT_TRUE(error);
    // Although open() reports with WriteFailed, a missing folder is expected as FileNotFound.
    EXPECT_EQ(error->kind(), FailureKind::FileNotFound);
    EXPECT_EQ(error->file(), "page.html");
}

TEST_F(LineWriterTest, FullDiskIsAWriteFailure)
{
    // A file size limit stands in for a full disk.
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the test
    // process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // 1000 lines of 1002 bytes come to 1002000 bytes, ten times the limit, so a write fails and
    // the error reaches publish() or a later writeLine.
    small.rlim_cur = 100000;
    setrlimit(RLIMIT_FSIZE, &small);
    bool failed = false;
    try {
        LineWriter page;
        page.open(folder_, "page.html");
        for (int i = 0; i < 1000; ++i)
            page.writeLine(std::string(1000, 'x'));
        page.publish();
    } catch (const FileError& error) {
        failed = true;
        EXPECT_EQ(error.kind(), FailureKind::WriteFailed);
        EXPECT_EQ(error.file(), "page.html");
    }
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(failed);
    // Neither the page nor any temporary file is left.
    EXPECT_EQ(listing(), "");
}

}  // namespace
