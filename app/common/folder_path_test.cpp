// Folder names resolved and shown, and saves noticed in a folder.

#include "folder_path.h"
#include "display_text.h"
#include "folder_watch.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A folder of its own for one test, removed afterwards.
class FolderOnDisk : public ::testing::Test {
protected:
    FolderOnDisk()
    {
        // mkdtemp fills in the XXXXXX of this buffer in place and creates the folder with
        // owner-only permissions.
        char name[] = "/tmp/mirelta_app_test.XXXXXX";
        folder_ = ::mkdtemp(name);
    }
    // remove_all also takes the subfolder and every file the test wrote.
    ~FolderOnDisk() override { fs::remove_all(folder_); }
    // Writes the bytes exactly as given, in binary so nothing is translated; an empty string makes
    // an empty file.
    void put(const fs::path& name, const std::string& bytes) const
    {
        std::ofstream(folder_ / name, std::ios::binary) << bytes;
    }

    fs::path folder_;
};

}  // namespace

TEST_F(FolderOnDisk, ResolveFolderTakesAFolderOrTheDiary)
{
    // A folder whose name bytes are not UTF-8, to show that paths pass through as given.
    const fs::path notUtf8 = folder_ / "\x93\xfa\x8bL";
    fs::create_directory(notUtf8);
    put(notUtf8 / "mirelta.txt", "<date>\n");
    // An existing regular file that is not the diary, which must be refused.
    put("tuki.txt", "");
    // Each case has a given name, the folder expected, and a piece of the expected problem; an
    // empty piece stands for no problem.
    struct Case {
        std::string given;
        fs::path folder;      // empty when refused
        const char* problem;  // a part of the problem
    } cases[] = {
        {folder_.native(), folder_, ""},
        {notUtf8.native(), notUtf8, ""},
        {(notUtf8 / "mirelta.txt").native(), notUtf8, ""},
        {"", {}, "empty"},
        {(folder_ / "none").native(), {}, "no such folder"},
        {(folder_ / "tuki.txt").native(), {}, "mirelta.txt"},
        {(folder_ / "none" / "mirelta.txt").native(), {}, "no such folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(escapedText(c.given));
        const FolderChoice choice = resolveFolder(c.given);
        EXPECT_EQ(choice.folder, c.folder);
        // Finding an empty text always succeeds, so accepted cases pass here and the next check
        // requires their problem to be empty.
        EXPECT_NE(choice.problem.find(c.problem), std::string::npos) << choice.problem;
        EXPECT_EQ(choice.problem.empty(), *c.problem == '\0');
    }
    // The relative names need the current folder moved; it is restored before the last check so
    // later tests are unaffected.
    const fs::path before = fs::current_path();
    ASSERT_EQ(::chdir(notUtf8.c_str()), 0);
    EXPECT_EQ(resolveFolder("mirelta.txt").folder, fs::path("."));
    EXPECT_EQ(absoluteFolder("."), notUtf8);
    const ResolvedFolder here = resolved(".");
    EXPECT_EQ(here.path, fs::path("."));
    EXPECT_EQ(here.absolute, notUtf8);
    EXPECT_EQ(here.name, escapedText("\x93\xfa\x8bL"));
    EXPECT_EQ(here.shown, escapedText(notUtf8.native()));
    EXPECT_TRUE(holdsDiary("."));
    ASSERT_EQ(::chdir(before.c_str()), 0);
    // The root keeps "/" as its name.
    EXPECT_EQ(resolved("/").name, "/");
}

// Each change is read at once: the kernel queues it before the call that made it returns.
TEST_F(FolderOnDisk, WatchNoticesSavesOfReadFilesOnly)
{
    put("mirelta.txt", "old");
    FolderWatch watch(folder_);
    EXPECT_FALSE(watch.inputChanged());

    // These writes cause inotify events in the folder, but none of them names an input.
    put("202612_1.html", "a page");
    put("index.html", "the index");
    put("notes.txt", "");
    EXPECT_FALSE(watch.inputChanged()) << "pages and other files";

    // The temporary name is no input; only the rename onto the diary is, seen under the diary's
    // name.
    put("mirelta.txt.new", "new");
    EXPECT_FALSE(watch.inputChanged());
    fs::rename(folder_ / "mirelta.txt.new", folder_ / "mirelta.txt");
    EXPECT_TRUE(watch.inputChanged()) << "a save by rename";
    // inputChanged drains the queue, so a second call with nothing new returns false.
    EXPECT_FALSE(watch.inputChanged()) << "read once";

    // Each file a run reads, saved in place, must count as a change.
    for (const char* name : {"mirelta.txt", "header_tuki.txt", "footer_tuki.txt", "header_index.txt",
                             "footer_index.txt", "tuki.txt", "mirelta.toml"}) {
        SCOPED_TRACE(name);
        put(name, "saved in place");
        EXPECT_TRUE(watch.inputChanged());
    }
    fs::remove(folder_ / "tuki.txt");
    EXPECT_TRUE(watch.inputChanged()) << "a removed template";
    EXPECT_FALSE(watch.folderGone());

    // Moving the folder away queues a self-move event that the next inputChanged reads; the rename
    // back lets the fixture remove the folder.
    fs::rename(folder_, folder_.native() + ".moved");
    watch.inputChanged();
    EXPECT_TRUE(watch.folderGone());
    fs::rename(folder_.native() + ".moved", folder_);
}

TEST(FolderWatch, AFolderThatIsNotThereCannotBeWatched)
{
    // inotify_add_watch fails on a missing path, and the constructor closes its descriptor before
    // throwing.
    EXPECT_THROW(FolderWatch("/nonexistent/folder"), std::system_error);
}
