#include "folder_lock.h"

#include <sys/stat.h>

#include <memory>
#include <optional>

#include "file_error.h"
#include "test_files.h"
#include "thrown_error.h"

namespace {

using FolderLockTest = ScratchFolder;

TEST_F(FolderLockTest, SecondLockWithoutWaitingFails)
{
    std::optional<FolderLock> first(std::in_place, folder_, "work", FolderLock::Mode::NoWait);
    if (!first->held())
        GTEST_SKIP() << "this file system does not lock folders";
    const auto error = thrownError([&] { FolderLock second(folder_, "work", FolderLock::Mode::NoWait); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), FailureKind::FolderInUse);
    EXPECT_EQ(error->file(), "work");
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
    const auto error = thrownError([&] { FolderLock lock(folder_ / "nowhere", "nowhere", FolderLock::Mode::Wait); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), FailureKind::FileNotFound);
    EXPECT_EQ(error->file(), "nowhere");
}

// A second folder that comes before the held one in the lock order, kept by another run: the
// held lock is let go while the second is waited for, then taken again.
TEST_F(FolderLockTest, EarlierFolderIsWaitedForWithTheLaterOneLetGo)
{
    std::filesystem::create_directory(folder_ / "x");
    std::filesystem::create_directory(folder_ / "y");
    struct stat x {
    }, y{};
    ::stat((folder_ / "x").c_str(), &x);
    ::stat((folder_ / "y").c_str(), &y);
    const bool xFirst = x.st_ino < y.st_ino;
    const std::filesystem::path earlier = folder_ / (xFirst ? "x" : "y"), later = folder_ / (xFirst ? "y" : "x");

    FolderLock held(later, "later", FolderLock::Mode::Wait);
    if (!held.held())
        GTEST_SKIP() << "this file system does not lock folders";
    auto other = std::make_unique<FolderLock>(earlier, "earlier", FolderLock::Mode::NoWait);
    bool laterWasFree = false;
    FolderLock second(held, earlier, "earlier", FolderLock::Mode::Wait, {}, [&] {
        if (!other)
            return;
        // While this waits, another run could take the later folder.
        laterWasFree = FolderLock(later, "later", FolderLock::Mode::NoWait).held();
        other.reset();
    });
    EXPECT_TRUE(laterWasFree);
    EXPECT_TRUE(second.held());
    EXPECT_TRUE(held.held());
    EXPECT_THROW(FolderLock(later, "later", FolderLock::Mode::NoWait), FileError);
    EXPECT_THROW(FolderLock(earlier, "earlier", FolderLock::Mode::NoWait), FileError);
    // The same folder again takes no second lock (which would wait for the first forever).
    const FolderLock same(held, later, "later", FolderLock::Mode::Wait);
    EXPECT_FALSE(same.held());
}

}  // namespace
