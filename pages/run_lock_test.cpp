#include "generation_run.h"

#include "file_error.h"
#include "folder_lock.h"
#include "run_folder.h"
#include "run_thread.h"

#include <optional>

namespace {

using Seen = RunThread::Seen;

class RunLock : public WorkFolder {
protected:
    RunLock() { setenv("SOURCE_DATE_EPOCH", "946674303", 1); }
    ~RunLock() override { unsetenv("SOURCE_DATE_EPOCH"); }

    // A working folder `sub` of the scratch folder ("" for itself), with templates, a diary and,
    // when given, mirelta.toml.
    std::filesystem::path putFolder(const std::string& sub, const std::string& settings = {})
    {
        const std::filesystem::path folder = sub.empty() ? folder_ : folder_ / sub;
        std::filesystem::create_directories(folder);
        const std::string prefix = sub.empty() ? "" : sub + "/";
        for (const char* name : {"header_tuki", "footer_tuki", "header_index", "footer_index", "tuki"})
            put(prefix + name + ".txt", std::string("<!-- ") + name + " -->\r\n");
        put(prefix + "mirelta.txt", sjLines(diaryLines(kDecember8to12)));
        if (!settings.empty())
            put(prefix + "mirelta.toml", settings);
        return folder;
    }
    bool locksWork() { return FolderLock(folder_, "work", FolderLock::Mode::NoWait).held(); }

    // A first run held at an event point, where it holds its locks.
    void holdFirst(RunThread& first)
    {
        first.hold();
        first.start();
        const Seen seen = first.waitFor([](const Seen& s) { return s.held || s.done; });
        ASSERT_TRUE(seen.held) << "the first run ended without an event point";
    }
};

// A second run that needs a folder the first holds: its working folder, or the folder the
// first writes its pages to.
struct Case {
    const char* name;
    const char* firstSettings;
    const char* secondFolder;  // under the first's working folder
};
const Case kCases[] = {
    {"the same working folder", "", ""},
    {"the first run's output folder", "output = \"public\"\n", "public"},
};

TEST_F(RunLock, SecondRunWaitsWhileTheFirstIsHeld)
{
    if (!locksWork())
        GTEST_SKIP() << "this file system takes no locks";
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path firstFolder = putFolder("", c.firstSettings);
        const std::filesystem::path secondFolder = putFolder(c.secondFolder);
        RunThread first(firstFolder);
        ASSERT_NO_FATAL_FAILURE(holdFirst(first));
        RunThread second(secondFolder);
        second.start();
        // It says that it waits, and has not run, for as long as the first is held.
        Seen seen = second.waitFor([](const Seen& s) { return s.waiting || s.done; });
        EXPECT_TRUE(seen.waiting);
        EXPECT_FALSE(seen.done) << "ran while the first run held the folder";
        first.letGo();
        EXPECT_TRUE(first.waitUntilDone().done);
        EXPECT_TRUE(second.waitUntilDone().done);
        EXPECT_NO_THROW(first.rethrow());
        EXPECT_NO_THROW(second.rethrow());
        EXPECT_TRUE(std::filesystem::exists(secondFolder / "index.html"));
    }
}

TEST_F(RunLock, SecondRunThatDoesNotWaitFailsUntilTheFirstEnds)
{
    if (!locksWork())
        GTEST_SKIP() << "this file system takes no locks";
    AdmittingGate admitted;
    RunOptions noWait;
    noWait.waitForFolder = false;
    noWait.gate = &admitted;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path firstFolder = putFolder("", c.firstSettings);
        const std::filesystem::path secondFolder = putFolder(c.secondFolder);
        std::filesystem::remove(secondFolder / "index.html");
        RunThread first(firstFolder);
        ASSERT_NO_FATAL_FAILURE(holdFirst(first));
        RunState state;
        FakeHost host;
        ScratchTexts scratch;
        try {
            runGeneration(secondFolder, state, host, scratch, noWait);
            ADD_FAILURE() << "ran while the first run held the folder";
        } catch (const FileError& error) {
            EXPECT_EQ(error.kind(), FailureKind::FolderInUse);
            EXPECT_EQ(error.file(), secondFolder.string());
        }
        EXPECT_FALSE(std::filesystem::exists(secondFolder / "index.html"));
        first.letGo();
        ASSERT_TRUE(first.waitUntilDone().done);
        EXPECT_NO_THROW(first.rethrow());
        EXPECT_NO_THROW(runGeneration(secondFolder, state, host, scratch, noWait));
    }
}

// Two folders that write their pages to each other, run at once: each run holds its own folder
// and waits for the other's. Taken in one order, the locks let both finish, whichever folder
// comes first in that order.
TEST_F(RunLock, RunsWhoseFoldersCrossBothFinish)
{
    if (!locksWork())
        GTEST_SKIP() << "this file system takes no locks";
    const std::filesystem::path a = putFolder("A", "output = \"../B\"\n");
    const std::filesystem::path b = putFolder("B", "output = \"../A\"\n");
    for (const auto& [one, two] : {std::pair(a, b), std::pair(b, a)}) {
        SCOPED_TRACE("first run in " + one.filename().string());
        std::filesystem::remove(a / "index.html");
        std::filesystem::remove(b / "index.html");
        // `two` is kept by someone else until the run in `one` holds `one` and waits for `two`.
        std::optional<FolderLock> other(std::in_place, two, "other", FolderLock::Mode::NoWait);
        RunThread first(one);
        first.hold();
        first.start();
        const Seen seen = first.waitFor([](const Seen& s) { return (s.waiting && s.held) || s.done; });
        ASSERT_TRUE(seen.waiting && seen.held) << "the first run did not wait for the other folder";
        other.reset();
        // The second run takes `two` and wants `one`, which the first holds (or let go, when
        // `two` comes first in the lock order).
        RunThread second(two);
        second.start();
        second.waitFor([](const Seen& s) { return s.waiting || s.done; });
        first.letGo();
        const bool firstDone = first.waitUntilDone().done;
        const bool secondDone = second.waitUntilDone().done;
        ASSERT_TRUE(firstDone && secondDone) << "the runs waited for each other";
        EXPECT_NO_THROW(first.rethrow());
        EXPECT_NO_THROW(second.rethrow());
        EXPECT_TRUE(std::filesystem::exists(a / "index.html"));
        EXPECT_TRUE(std::filesystem::exists(b / "index.html"));
    }
}

}  // namespace
