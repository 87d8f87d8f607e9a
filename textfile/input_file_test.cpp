/*
 * Tests the readers in a scratch folder, where put writes a file. readSmallFile is checked against
 * a table of sizes around its limit. readFileHead and InputFile are checked for reading a file
 * whole, in part and in pieces. A folder, a FIFO and a missing name must each throw FileError of
 * the right kind, naming the file.
 */
#include "input_file.h"

#include <sys/stat.h>

#include <optional>

#include "file_error.h"
#include "test_files.h"
#include "thrown_error.h"

namespace {

namespace fs = std::filesystem;

class InputFileTest : public ScratchFolder {};

TEST_F(InputFileTest, SmallFileIsReadWholeUpToItsLimit)
{
    struct Row {
        const char* name;
        // An expected of nullopt means readSmallFile must report the file missing rather than
        // throw.
        std::optional<std::string> bytes;  // nullopt: no file
        std::size_t limit;
        std::optional<SmallFile> expected;
    } rows[] = {
        {"missing", std::nullopt, 10, std::nullopt},
        {"empty", "", 10, SmallFile{"", false}},
        {"under the limit", "abc\n", 10, SmallFile{"abc\n", false}},
        {"exactly the limit", "0123456789", 10, SmallFile{"0123456789", false}},
        {"one byte over", "0123456789X", 10, SmallFile{"", true}},
        {"far over", std::string(100000, 'x'), 10, SmallFile{"", true}},
        {"NUL bytes kept", std::string("a\0b", 3), 10, SmallFile{std::string("a\0b", 3), false}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Removed before each row, so the missing row finds no file and the others start fresh.
        fs::remove(folder_ / "f");
        if (row.bytes)
            put("f", *row.bytes);
        const std::optional<SmallFile> got = readSmallFile(folder_ / "f", "f", row.limit);
        ASSERT_EQ(got.has_value(), row.expected.has_value());
        if (got) {
            EXPECT_EQ(got->bytes, row.expected->bytes);
            EXPECT_EQ(got->tooLarge, row.expected->tooLarge);
        }
    }
}

TEST_F(InputFileTest, HeadAndPiecesOfAFile)
{
    put("f", "0123456789");
    // With 10 bytes in the file, 2 asked gives "01" and 64 asked gives all ten.
    EXPECT_EQ(readFileHead(folder_ / "f", "f", 2), "01");
    EXPECT_EQ(readFileHead(folder_ / "f", "f", 64), "0123456789");
    put("e", "");
    EXPECT_EQ(readFileHead(folder_ / "e", "e", 2), "");

    InputFile file(folder_ / "f", "f");
    EXPECT_EQ(file.sizeAtOpen(), 10u);
    char piece[4];
    std::string all;
    // Reading with a 4-byte piece gets 4, 4 and 2 bytes, then 0 ends the loop.
    for (std::size_t got; (got = file.read(piece, sizeof piece)) > 0;)
        all.append(piece, got);
    EXPECT_EQ(all, "0123456789");
}

// A folder or a FIFO where a file should be is refused at once (a FIFO is never waited on), and a
// missing file is an error except to readSmallFile.
TEST_F(InputFileTest, WhatIsNotARegularFileIsRefused)
{
    fs::create_directory(folder_ / "folder");
    // Opening this FIFO without O_NONBLOCK would hang the test, since no writer ever comes.
    ASSERT_EQ(::mkfifo((folder_ / "fifo").c_str(), 0600), 0);
    struct Row {
        const char* name;
        FailureKind kind;
    } rows[] = {
        {"folder", FailureKind::NotAFile}, {"fifo", FailureKind::NotAFile}, {"missing", FailureKind::FileNotFound}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path path = folder_ / row.name;
        const auto error = thrownError([&] { readFileHead(path, row.name, 2); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), row.kind);
        EXPECT_EQ(error->file(), row.name);
        // Only the NotAFile rows go to readSmallFile, which returns nullopt for a missing file
        // instead of throwing.
        if (row.kind == FailureKind::NotAFile) {
            EXPECT_THROW(readSmallFile(path, row.name, 10), FileError);
        }
    }
}

}  // namespace
