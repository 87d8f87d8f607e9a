// The output setting: pages go to their own folder, and the previous month's page is read
// from there; the diary and the templates stay in the working folder.

#include "file_error.h"
#include "folder_lock.h"
#include "generation_run.h"
#include "run_folder.h"
#include "thrown_error.h"

namespace {

// Each test puts the templates and a two-day December 1999 diary, and names the output folder in
// mirelta.toml.
class OutputFolder : public RunFolder {
protected:
    void putFolder(const std::string& output)
    {
        putTemplates();
        putDiary({{"19991201水", "Rain."}, {"19991202木", "Sun."}});
        put("mirelta.toml", "output = \"" + output + "\"\n");
    }
    std::string index(const std::filesystem::path& folder) const
    {
        // The file is read in binary mode, so its CR LF line endings reach the checks unchanged.
        std::ifstream in(folder / "index.html", std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
};

TEST_F(OutputFolder, PagesGoToTheOutputFolderWhereverItIs)
{
    // This is a sibling of the working folder, given as an absolute path, so the pages must leave
    // the working folder.
    const auto outside = folder_.parent_path() / (folder_.filename().string() + ".outside");
    struct Row {
        std::string setting;
        std::filesystem::path folder;
    } rows[] = {
        {"public", folder_ / "public"},
        {"site/public", folder_ / "site" / "public"},  // folders above it made too
        {"public/", folder_ / "public"},
        {outside.string(), outside},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.setting);
        // The outside folder is removed separately, since it does not lie under the working
        // folder.
        std::filesystem::remove_all(folder_);
        std::filesystem::remove_all(outside);
        std::filesystem::create_directories(folder_);
        putFolder(row.setting);
        // Last month's page in the working folder is not read; the one in the output folder is.
        put("199911_1.html", "<h4><a name=\"1999-11-30\">in the working folder\r\n<end>\r\n");
        // The index takes earlier days from last month's page, and this copy in the output folder
        // is the one it must read.
        std::filesystem::create_directories(row.folder);
        std::ofstream(row.folder / "199911_1.html", std::ios::binary)
            << "<h4><a name=\"1999-11-30\">in the output folder\r\n<end>\r\n";
        const RunResult result = run();
        // Exactly two pages are made, the month page first and the index second, both in the
        // output folder.
        ASSERT_EQ(result.pages.size(), 2u);
        EXPECT_EQ(result.pages[0], row.folder / "199912_1.html");
        EXPECT_EQ(result.pages[1], row.folder / "index.html");
        EXPECT_TRUE(std::filesystem::exists(row.folder / "199912_1.html"));
        const std::string page = index(row.folder);
        EXPECT_NE(page.find("in the output folder"), std::string::npos);
        EXPECT_EQ(page.find("in the working folder"), std::string::npos);
        // Nothing is written to the working folder when the output is elsewhere.
        EXPECT_FALSE(std::filesystem::exists(folder_ / "index.html"));
        EXPECT_FALSE(std::filesystem::exists(folder_ / "199912_1.html"));
    }
    // The outside folder is not under the fixture's folder, so it is removed here at the end.
    std::filesystem::remove_all(outside);
}

TEST_F(OutputFolder, SameFolderByDefault)
{
    // "." names the working folder itself.
    putFolder(".");
    run();
    EXPECT_TRUE(std::filesystem::exists(folder_ / "index.html"));
    EXPECT_TRUE(std::filesystem::exists(folder_ / "199912_1.html"));
}

TEST_F(OutputFolder, OutputThatIsAFileFails)
{
    putFolder("public");
    // A file stands where the output folder should be. The run fails with WriteFailed naming it,
    // leaves its bytes unchanged and writes no index.
    put("public", "a file\r\n");
    const auto error = thrownError([&] { run(); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), FailureKind::WriteFailed);
    EXPECT_EQ(error->file(), "public");
    EXPECT_EQ(get("public"), "a file\r\n");
    EXPECT_FALSE(std::filesystem::exists(folder_ / "index.html"));
}

// Two working folders may share one output folder: their runs take turns on it as well.
TEST_F(OutputFolder, TheOutputFolderTakesTurnsToo)
{
    putFolder("public");
    std::filesystem::create_directories(folder_ / "public");
    // The output folder is locked first, as another run would lock it. NoWait returns at once,
    // whether or not the lock was taken.
    const FolderLock other(folder_ / "public", "public", FolderLock::Mode::NoWait);
    // A file system that takes no locks cannot show the turn-taking, so the test is skipped there.
    if (!other.held())
        GTEST_SKIP() << "this file system takes no locks";
    RunOptions noWait;
    // Without waiting, the run fails at once with FolderInUse instead of blocking on the held
    // lock.
    noWait.waitForFolder = false;
    const auto error = thrownError([&] { runGeneration(folder_, state, host, scratch, noWait); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), FailureKind::FolderInUse);
    EXPECT_FALSE(std::filesystem::exists(folder_ / "public" / "index.html"));
}

}  // namespace
