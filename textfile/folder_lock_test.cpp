#include "folder_lock.h"

#include <memory>
#include <optional>

#include "file_error.h"
#include "test_files.h"

namespace {

using FolderLockTest = ScratchFolder;

TEST_F(FolderLockTest, SecondLockWithoutWaitingFails)
{
    std::optional<FolderLock> first(std::in_place, folder_, "work", FolderLock::Mode::NoWait);
    if (!first->held())
        GTEST_SKIP() << "this file system does not lock folders";
    try {
        FolderLock second(folder_, "work", FolderLock::Mode::NoWait);
        FAIL() << "locked twice";
    } catch (const FileError& error) {
        EXPECT_EQ(error.kind(), FailureKind::FolderInUse);
        EXPECT_EQ(error.file(), "work");
    }
    first.reset();
    FolderLock third(folder_, "work", FolderLock::Mode::NoWait);
    EXPECT_TRUE(third.held());
    EXPECT_EQ(listing(), "");  // no lock file
}

TEST_F(FolderLockTest, WaitingLockSaysSoOnceAndGetsTheLock)
{
    auto first = std::make_unique<FolderLock>(folder_, "work", FolderLock::Mode::Wait);
    if (!first->held())
        GTEST_SKIP() << "this file system does not lock folders";
    int waits = 0;
    int polls = 0;
    // The first run ends while the second waits.
    FolderLock second(
        folder_, "work", FolderLock::Mode::Wait, [&] { ++waits; },
        [&] {
            if (++polls == 3)
                first.reset();
        });
    EXPECT_TRUE(second.held());
    EXPECT_EQ(waits, 1);
    EXPECT_GE(polls, 3);
}

TEST_F(FolderLockTest, WaitEndsWhenTheRunIsEnded)
{
    FolderLock first(folder_, "work", FolderLock::Mode::Wait);
    if (!first.held())
        GTEST_SKIP() << "this file system does not lock folders";
    struct Ended {};
    EXPECT_THROW(FolderLock(folder_, "work", FolderLock::Mode::Wait, {}, [] { throw Ended{}; }), Ended);
}

TEST_F(FolderLockTest, MissingFolderNamesIt)
{
    try {
        FolderLock lock(folder_ / "nowhere", "nowhere", FolderLock::Mode::Wait);
        FAIL() << "locked";
    } catch (const FileError& error) {
        EXPECT_EQ(error.kind(), FailureKind::FileNotFound);
        EXPECT_EQ(error.file(), "nowhere");
    }
}

}  // namespace
