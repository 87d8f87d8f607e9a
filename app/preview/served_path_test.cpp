#include "served_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "test_files.h"

namespace {

namespace fs = std::filesystem;

// A working folder that is also the output folder, beside a folder that must stay out of reach.
class ServedPathTest : public ScratchFolder {
protected:
    ServedPathTest()
    {
        for (const char* name : {"site/sub", "site/withindex", "site/archive", "site/notes", "outside"})
            fs::create_directories(folder_ / name);
        for (const char* name : {"site/index.html", "site/withindex/index.html", "site/sub/page.txt", "site/a.css",
                                 "outside/secret.html", "site/notes/a.txt"})
            put(name, name);
        for (const char* name :
             {"mirelta.txt", "mirelta.toml", "tuki.txt", "archive/202611.txt", ".hidden", "mirelta.txt~",
              "#mirelta.txt#", ".mirelta.txt.swp", "mirelta.txt.swp", "index.html.bak", "page.SWO", "x.swx"})
            put(std::string("site/") + name, "input");
        fs::create_symlink("index.html", folder_ / "site/alias.html");
        fs::create_symlink("../outside/secret.html", folder_ / "site/secret-link.html");
        fs::create_symlink("../outside", folder_ / "site/link-out");
        fs::create_symlink("mirelta.txt", folder_ / "site/diary-link.html");
        fs::create_symlink("mirelta.txt~", folder_ / "site/backup-link.html");
        fs::create_symlink("/dev/zero", folder_ / "site/device.html");
        ::mkfifo((folder_ / "site/fifo.html").c_str(), 0600);
        site_ = fs::canonical(folder_ / "site").string();
    }

    // The inputs the program hands over: the test's own list, so "notes" is one.
    ServedFolder folder(const std::string& output, const std::string& work) const
    {
        return {output, work, {"mirelta.txt", "mirelta.toml", "tuki.txt", "archive", "notes"}};
    }

    std::string site_;
};

TEST_F(ServedPathTest, OpensOnlyFilesInsideTheOutputThatAreNoInputs)
{
    struct Row {
        const char* path;
        const char* opened;  // the real path below the site; null: refused
    } rows[] = {
        {"/", "index.html"},
        {"/index.html", "index.html"},
        {"/withindex/", "withindex/index.html"},
        {"/withindex", "withindex/index.html"},
        {"/sub/page.txt", "sub/page.txt"},
        {"/alias.html", "index.html"},  // a link that stays inside, judged by where it leads
        {"/sub/", nullptr},             // a folder without index.html: no listing
        {"/nothing.html", nullptr},
        {"/../outside/secret.html", nullptr},
        {"/sub/../../outside/secret.html", nullptr},
        {"/./index.html", nullptr},
        {"//etc/passwd", nullptr},
        {"index.html", nullptr},
        {"/secret-link.html", nullptr},
        {"/link-out/secret.html", nullptr},
        {"/device.html", nullptr},  // a link out, to a device: never opened for reading
        {"/fifo.html", nullptr},    // not a regular file: opening it must not wait for a writer
        {"/mirelta.txt", nullptr},
        {"/mirelta.toml", nullptr},
        {"/tuki.txt", nullptr},
        {"/archive/202611.txt", nullptr},
        {"/archive/", nullptr},
        {"/notes/a.txt", nullptr},  // an input named by the caller, not by the policy
        {"/diary-link.html", nullptr},
        {"/.hidden", nullptr},
        {"/mirelta.txt~", nullptr},
        {"/#mirelta.txt#", nullptr},
        {"/.mirelta.txt.swp", nullptr},
        {"/mirelta.txt.swp", nullptr},
        {"/index.html.bak", nullptr},
        {"/page.SWO", nullptr},
        {"/x.swx", nullptr},
        {"/backup-link.html", nullptr},  // a link to a backup
    };
    const auto served = folder(site_, site_);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        const auto file = openServed(served, row.path);
        if (row.opened == nullptr) {
            EXPECT_FALSE(file.has_value()) << file->path();
            continue;
        }
        ASSERT_TRUE(file.has_value());
        EXPECT_EQ(file->path(), site_ + "/" + row.opened);
        char first[64] = {};
        EXPECT_GT(::pread(file->fd(), first, sizeof first - 1, 0), 0);
        EXPECT_EQ(std::string(first), std::string("site/") + row.opened);
        EXPECT_EQ(file->size(), static_cast<off_t>(std::string("site/").size() + std::strlen(row.opened)));
    }
}

TEST_F(ServedPathTest, InputsAreJudgedFromTheWorkingFolderWhereverTheOutputLies)
{
    const std::string parent = fs::canonical(folder_).string();
    const auto served = folder(parent, site_);
    EXPECT_TRUE(openServed(served, "/site/index.html"));
    EXPECT_TRUE(openServed(served, "/outside/secret.html"));
    EXPECT_FALSE(openServed(served, "/site/mirelta.txt"));
    EXPECT_FALSE(openServed(served, "/site/archive/202611.txt"));
    // A page of the output that is a link to an input of a working folder elsewhere.
    fs::create_directories(folder_ / "out");
    fs::create_symlink(site_ + "/mirelta.txt", folder_ / "out/diary.html");
    EXPECT_FALSE(openServed(folder(fs::canonical(folder_ / "out").string(), site_), "/diary.html"));
}

TEST_F(ServedPathTest, TheFileOpenedIsTheFileJudged)
{
    // Once open, a swap of the name for a link out changes nothing of what is sent.
    const auto file = openServed(folder(site_, site_), "/a.css");
    ASSERT_TRUE(file);
    fs::remove(folder_ / "site/a.css");
    fs::create_symlink("../outside/secret.html", folder_ / "site/a.css");
    char bytes[64] = {};
    ASSERT_GT(::pread(file->fd(), bytes, sizeof bytes - 1, 0), 0);
    EXPECT_EQ(std::string(bytes), "site/a.css");
    EXPECT_FALSE(openServed(folder(site_, site_), "/a.css"));
}

TEST_F(ServedPathTest, BackupAndHiddenNames)
{
    for (const char* name : {".x", "..", "a~", "#a#", "a.swp", "a.SWP", "a.swo", "a.swx", "a.bak"})
        EXPECT_TRUE(refusedName(name)) << name;
    for (const char* name : {"a", "index.html", "#a", "a#", "swp", ".swp.html", "a~b", "tilde~.html"})
        EXPECT_EQ(refusedName(name), std::string_view(name).starts_with('.')) << name;
}

}  // namespace
