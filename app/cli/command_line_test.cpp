// The command line read as bytes, folder names resolved and shown, saves noticed in a folder.

#include "command_line.h"
#include "display_text.h"
#include "folder_path.h"
#include "folder_watch.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

CommandLine parse(std::vector<const char*> arguments)
{
    arguments.insert(arguments.begin(), "mirelta");
    return parseCommandLine(int(arguments.size()), arguments.data());
}

// A folder of its own for one test, removed afterwards.
class FolderOnDisk : public ::testing::Test {
protected:
    FolderOnDisk()
    {
        char name[] = "/tmp/mirelta_app_test.XXXXXX";
        folder_ = ::mkdtemp(name);
    }
    ~FolderOnDisk() override { fs::remove_all(folder_); }
    void put(const fs::path& name, const std::string& bytes) const
    {
        std::ofstream(folder_ / name, std::ios::binary) << bytes;
    }

    fs::path folder_;
};

}  // namespace

TEST(CommandLine, ModesFoldersAndWrongUse)
{
    struct Case {
        std::vector<const char*> arguments;
        Mode mode;
        const char* folder;   // nullptr: none given
        const char* problem;  // a part of the problem, "" for none
    } cases[] = {
        {{}, Mode::Window, nullptr, ""},
        {{"diary"}, Mode::Window, "diary", ""},
        {{"--batch", "diary"}, Mode::Batch, "diary", ""},
        {{"diary", "--watch"}, Mode::Watch, "diary", ""},
        {{"--init"}, Mode::Init, nullptr, ""},
        {{"-C", "d"}, Mode::Window, "d", ""},
        {{"-Cd", "--batch"}, Mode::Batch, "d", ""},
        {{"--directory", "d"}, Mode::Window, "d", ""},
        {{"--directory=d"}, Mode::Window, "d", ""},
        {{"-C", ""}, Mode::Window, "", ""},  // an empty name is refused when it is resolved
        {{"--", "--batch"}, Mode::Window, "--batch", ""},
        {{"\x93\xfa\x8bL"}, Mode::Window, "\x93\xfa\x8bL", ""},
        {{"--batch", "--batch"}, Mode::Batch, nullptr, ""},
        {{"-C"}, Mode::Window, nullptr, "missing folder"},
        {{"a", "b"}, Mode::Window, "b", "more than one folder"},
        {{"-C", "a", "b"}, Mode::Window, "b", "more than one folder"},
        {{"--batch", "--watch"}, Mode::Batch, nullptr, "cannot be combined"},
        {{"--bogus"}, Mode::Window, nullptr, "unknown option: --bogus"},
        {{"-\x93"}, Mode::Window, nullptr, "unknown option: -\\x93"},
        {{"--bogus", "--help"}, Mode::Help, nullptr, ""},  // help is given whatever else is wrong
        {{"-v", "--batch"}, Mode::Version, nullptr, ""},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const char* argument : c.arguments)
            shown += std::string(argument) + " ";
        SCOPED_TRACE(shown);
        const CommandLine line = parse(c.arguments);
        if (*c.problem != '\0') {
            EXPECT_NE(line.problem.find(c.problem), std::string::npos) << line.problem;
            continue;
        }
        EXPECT_EQ(line.problem, "");
        EXPECT_EQ(line.mode, c.mode);
        EXPECT_EQ(line.folder.has_value(), c.folder != nullptr);
        if (c.folder != nullptr && line.folder) {
            EXPECT_EQ(*line.folder, c.folder);
        }
    }
}

TEST(PrintableBytes, KeepsUtf8AndEscapesTheRest)
{
    struct Case {
        std::string bytes;
        std::string shown;
    } cases[] = {
        {"diary/日記", "diary/日記"},
        {"\x93\xfa\x8bL", "\\x93\\xFA\\x8BL"},       // 日記 in Shift_JIS
        {"a\nb\x1b", "a\\x0Ab\\x1B"},                // control bytes never reach a terminal
        {"\xc0\xaf", "\\xC0\\xAF"},                  // an overlong "/"
        {"\xed\xa0\x80", "\\xED\\xA0\\x80"},         // a surrogate
        {"\xe6\x97", "\\xE6\\x97"},                  // cut short
        {"\xf0\x9f\x98\x80!", "\xf0\x9f\x98\x80!"},  // four bytes
        {std::string("a\0b", 3), "a\\x00b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(escapedText(c.bytes), c.shown);
    }
}

TEST_F(FolderOnDisk, ResolveFolderTakesAFolderOrTheDiary)
{
    const fs::path notUtf8 = folder_ / "\x93\xfa\x8bL";
    fs::create_directory(notUtf8);
    put(notUtf8 / "mirelta.txt", "<date>\n");
    put("tuki.txt", "");
    struct Case {
        std::string given;
        fs::path folder;      // empty when refused
        const char* problem;  // a part of the problem
    } cases[] = {
        {folder_.native(), folder_, ""},
        {notUtf8.native(), notUtf8, ""},
        {(notUtf8 / "mirelta.txt").native(), notUtf8, ""},
        {"", {}, "empty"},
        {(folder_ / "none").native(), {}, "見つかりません"},
        {(folder_ / "tuki.txt").native(), {}, "mirelta.txt"},
        {(folder_ / "none" / "mirelta.txt").native(), {}, "見つかりません"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(escapedText(c.given));
        const FolderChoice choice = resolveFolder(c.given);
        EXPECT_EQ(choice.folder, c.folder);
        EXPECT_NE(choice.problem.find(c.problem), std::string::npos) << choice.problem;
        EXPECT_EQ(choice.problem.empty(), *c.problem == '\0');
    }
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
    EXPECT_EQ(resolved("/").name, "/");
}

// Each change is read at once: the kernel queues it before the call that made it returns.
TEST_F(FolderOnDisk, WatchNoticesSavesOfReadFilesOnly)
{
    put("mirelta.txt", "old");
    FolderWatch watch(folder_);
    EXPECT_FALSE(watch.inputChanged());

    put("202612_1.html", "a page");
    put("index.html", "the index");
    put("notes.txt", "");
    EXPECT_FALSE(watch.inputChanged()) << "pages and other files";

    put("mirelta.txt.new", "new");
    EXPECT_FALSE(watch.inputChanged());
    fs::rename(folder_ / "mirelta.txt.new", folder_ / "mirelta.txt");
    EXPECT_TRUE(watch.inputChanged()) << "a save by rename";
    EXPECT_FALSE(watch.inputChanged()) << "read once";

    for (const char* name : {"mirelta.txt", "header_tuki.txt", "footer_tuki.txt", "header_index.txt",
                             "footer_index.txt", "tuki.txt", "mirelta.toml"}) {
        SCOPED_TRACE(name);
        put(name, "saved in place");
        EXPECT_TRUE(watch.inputChanged());
    }
    fs::remove(folder_ / "tuki.txt");
    EXPECT_TRUE(watch.inputChanged()) << "a removed template";
    EXPECT_FALSE(watch.folderGone());

    fs::rename(folder_, folder_.native() + ".moved");
    watch.inputChanged();
    EXPECT_TRUE(watch.folderGone());
    fs::rename(folder_.native() + ".moved", folder_);
}

TEST(FolderWatch, AFolderThatIsNotThereCannotBeWatched)
{
    EXPECT_THROW(FolderWatch("/nonexistent/folder"), std::system_error);
}
