#include "page_set.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "file_error.h"
#include "sync_log.h"
#include "system_calls.h"
#include "test_files.h"
#include "thrown_error.h"

namespace {

using PageSetTest = ScratchFolder;

const std::vector<std::string> kNames = {"202612_1.html", "index.html", "atom.xml"};

// Three pages "new <name>" in a set; the caller publishes.
void writePages(PageSet& pages, const std::filesystem::path& folder)
{
    for (const std::string& name : kNames) {
        LineWriter& page = pages.add();
        page.open(folder, name);
        page.writeLine("new " + name);
    }
}

TEST_F(PageSetTest, PublishesEveryPage)
{
    put("index.html", "old index.html\r\n");
    PageSet pages(folder_);
    writePages(pages, folder_);
    pages.add();  // a page never opened is left out
    EXPECT_EQ(listing(), "index.html\n");
    pages.publish();
    for (const std::string& name : kNames)
        EXPECT_EQ(get(name), "new " + name + "\r\n");
    EXPECT_EQ(listing(), "202612_1.html\natom.xml\nindex.html\n");
    EXPECT_EQ(pages.publishedPaths(),
              (std::vector<std::filesystem::path>{folder_ / kNames[0], folder_ / kNames[1], folder_ / kNames[2]}));
}

// Each page reaches the disk before it takes its final name, and the folder's new names after
// the last rename: a crash at any moment leaves whole pages, old or new.
TEST_F(PageSetTest, EachPageIsSyncedBeforeItsRenameAndTheFolderAfter)
{
    put(kNames[1], "old 1");
    SyncLog log;
    PageSet pages(folder_);
    writePages(pages, folder_);
    pages.setRename([&](const std::filesystem::path& from, const std::filesystem::path& to) {
        log.add("rename " + fileKey(from) + " " + to.filename().string());
        return sys::renamePath(from, to);
    });
    pages.publish();
    const std::vector<std::string> events = log.events();
    SCOPED_TRACE(::testing::PrintToString(events));
    std::ptrdiff_t lastRename = 0;
    for (const std::string& name : kNames) {
        SCOPED_TRACE(name);
        const std::string key = fileKey(folder_ / name);  // the new page, now under its final name
        const auto rename = std::find(events.begin(), events.end(), "rename " + key + " " + name);
        ASSERT_NE(rename, events.end());
        EXPECT_NE(std::find(events.begin(), rename, "sync " + key), rename) << "not synced before its rename";
        lastRename = std::max(lastRename, rename - events.begin());
    }
    EXPECT_NE(std::find(events.begin() + lastRename, events.end(), "sync " + fileKey(folder_)), events.end())
        << "the folder is not synced after the renames";
}

// A page whose bytes are already in place costs no wait for the disk: only the pages that
// change are synced, and the unchanged one keeps its file.
TEST_F(PageSetTest, UnchangedPageIsNeitherSyncedNorReplaced)
{
    put(kNames[1], "new " + kNames[1] + "\r\n");
    const std::string unchangedKey = fileKey(folder_ / kNames[1]);
    SyncLog log;
    PageSet pages(folder_);
    pages.keepUnchanged(true);
    writePages(pages, folder_);
    pages.publish();
    const std::vector<std::string> events = log.events();
    SCOPED_TRACE(::testing::PrintToString(events));
    const auto pageSyncs = std::count_if(events.begin(), events.end(), [&](const std::string& event) {
        return event.starts_with("sync ") && event != "sync " + fileKey(folder_);
    });
    EXPECT_EQ(pageSyncs, 2);
    EXPECT_EQ(fileKey(folder_ / kNames[1]), unchangedKey);
    for (const std::string& name : kNames)
        EXPECT_EQ(get(name), "new " + name + "\r\n");
}

// What a writer that compares its bytes with the file in place before writing a page takes as
// "already in place": exactly those bytes, in a plain file that is not a link.
TEST_F(PageSetTest, FileHoldsBytesOnlyForAPlainFileWithExactlyThoseBytes)
{
    const std::string big(200 * 1024, 'x');  // past one piece of the comparison
    const std::string middle = "d" + big + "ta";
    put("page.js", "head" + big + "tail");
    std::filesystem::create_symlink(folder_ / "page.js", folder_ / "link.js");
    std::filesystem::create_directory(folder_ / "folder.js");
    struct Row {
        const char* name;
        const char* file;
        std::array<std::string_view, 3> pieces;
        bool holds;
    } rows[] = {
        {"the same bytes in pieces", "page.js", {"head", big, "tail"}, true},
        {"the same bytes cut elsewhere", "page.js", {"hea", middle, "il"}, true},
        {"a byte changed", "page.js", {"head", big, "taiL"}, false},
        {"a byte more", "page.js", {"head", big, "tail!"}, false},
        {"a byte less", "page.js", {"head", big, "tai"}, false},
        {"a link to the same bytes", "link.js", {"head", big, "tail"}, false},
        {"a folder", "folder.js", {"", "", ""}, false},
        {"no file", "missing.js", {"", "", ""}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(fileHoldsBytes(folder_ / row.file, {row.pieces[0], row.pieces[1], row.pieces[2]}), row.holds);
    }
}

// No page takes the place of a file its run only reads, nor two pages one file: the set fails
// before anything is put in place, naming the page, and leaves the folder as it was.
TEST_F(PageSetTest, PagesOverReadOnlyInputsOrEachOtherAreRefused)
{
    std::filesystem::create_directory(folder_ / "archive");
    std::filesystem::create_directory_symlink(folder_, folder_ / "public");  // the working folder again
    struct Case {
        const char* name;
        std::filesystem::path pageFolder;
        std::string page;
        std::filesystem::path readOnly;  // besides the diary and the settings
        const char* otherPage;           // a second page of the set, or none
    } cases[] = {
        {"the diary", folder_, "mirelta.txt", {}, nullptr},
        {"settings that do not exist yet", folder_, "mirelta.toml", {}, nullptr},
        {"a template through a linked folder", folder_ / "public", "header_tuki.txt", folder_ / "header_tuki.txt",
         nullptr},
        {"a kept month diary", folder_ / "archive", "199912.txt", folder_ / "archive" / "199912.txt", nullptr},
        {"a template read through a link", folder_, "header_tuki.txt", folder_ / "linked.txt", nullptr},
        {"two pages for one file", folder_, "index.html", {}, "index.html"},
        {"two pages for one file through a linked folder", folder_ / "public", "index.html", {}, "index.html"},
    };
    put("mirelta.txt", "diary");
    put("header_tuki.txt", "header");
    put("archive/199912.txt", "kept");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(folder_ / "linked.txt");
        if (c.readOnly == folder_ / "linked.txt")
            std::filesystem::create_symlink("header_tuki.txt", folder_ / "linked.txt");
        const std::string before = listing();
        {
            PageSet pages(c.pageFolder);
            pages.addReadOnly(folder_ / "mirelta.txt");
            pages.addReadOnly(folder_ / "mirelta.toml");
            if (!c.readOnly.empty())
                pages.addReadOnly(c.readOnly);
            LineWriter& index = pages.add();
            index.open(folder_, "index.html");
            index.writeLine("new index");
            if (c.otherPage) {
                LineWriter& other = pages.add();
                other.open(folder_, c.otherPage);
                other.writeLine("other");
            }
            LineWriter& page = pages.add();
            page.open(c.pageFolder, c.page);
            page.writeLine("new page");
            const auto error = thrownError([&] { pages.publish(); });
            ASSERT_TRUE(error);
            EXPECT_EQ(error->kind(), FailureKind::UnsafePageName);
            EXPECT_EQ(error->file(), c.page);
        }
        EXPECT_EQ(listing(), before);
        EXPECT_EQ(get("mirelta.txt"), "diary");
        EXPECT_EQ(get("header_tuki.txt"), "header");
        EXPECT_EQ(get("archive/199912.txt"), "kept");
    }
}

// A page the run read before and now rewrites (a diary crossing into a new month reads back
// its own month page) is no read-only input: it is replaced as any page is.
TEST_F(PageSetTest, PageReadBackAndRewrittenIsReplaced)
{
    put("mirelta.txt", "diary");
    put("199912_1.html", "old page");
    PageSet pages(folder_);
    pages.addReadOnly(folder_ / "mirelta.txt");
    LineWriter& page = pages.add();
    page.open(folder_, "199912_1.html");
    page.writeLine("new page");
    pages.publish();
    EXPECT_EQ(get("199912_1.html"), "new page\r\n");
}

TEST_F(PageSetTest, FailedRenamePutsEveryOldPageBack)
{
    // The first page has an old page, the second none, the third an old one; each rename in
    // turn fails. The folder must end as it began.
    for (std::size_t failing = 0; failing < kNames.size(); ++failing) {
        SCOPED_TRACE(kNames[failing]);
        std::filesystem::remove(folder_ / kNames[1]);
        put(kNames[0], "old 0");
        put(kNames[2], "old 2");
        const std::string before = listing();
        {
            PageSet pages(folder_);
            writePages(pages, folder_);
            std::size_t calls = 0;
            pages.setRename([&](const std::filesystem::path& from, const std::filesystem::path& to) {
                return calls++ == failing ? EPERM : sys::renamePath(from, to);
            });
            const auto error = thrownError([&] { pages.publish(); });
            ASSERT_TRUE(error);
            EXPECT_EQ(error->kind(), FailureKind::AccessRefused);
            EXPECT_EQ(error->file(), kNames[failing]);
            EXPECT_TRUE(pages.publishedPaths().empty());
        }
        EXPECT_EQ(get(kNames[0]), "old 0");
        EXPECT_EQ(get(kNames[2]), "old 2");
        EXPECT_EQ(listing(), before);
    }
}

// A file of an earlier run that no page refers to any more goes only once the new pages are in
// place: a failed or missing publish leaves it for the old pages that may still refer to it.
TEST_F(PageSetTest, StaleFileGoesOnlyOnceThePagesAreInPlace)
{
    enum class Ending { Published, NothingChanged, RenameFails, NotPublished };
    const struct Row {
        const char* what;
        Ending ending;
        bool gone;
    } rows[] = {
        {"published", Ending::Published, true},
        {"every page as it was", Ending::NothingChanged, true},
        {"a rename fails", Ending::RenameFails, false},
        {"not published", Ending::NotPublished, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        for (const std::string& name : kNames)
            put(name, "new " + name + "\r\n");
        put("search-shard-001.js", "old");
        {
            PageSet pages(folder_);
            pages.keepUnchanged(row.ending == Ending::NothingChanged);
            writePages(pages, folder_);
            if (row.ending != Ending::NothingChanged)
                std::filesystem::remove(folder_ / kNames[0]);
            pages.removeWhenPublished(folder_ / "search-shard-001.js");
            if (row.ending == Ending::RenameFails)
                pages.setRename([](const std::filesystem::path&, const std::filesystem::path&) { return EPERM; });
            if (row.ending == Ending::RenameFails)
                EXPECT_THROW(pages.publish(), FileError);
            else if (row.ending != Ending::NotPublished)
                pages.publish();
        }
        EXPECT_EQ(std::filesystem::exists(folder_ / "search-shard-001.js"), !row.gone);
    }
}

TEST_F(PageSetTest, FolderWhereAPageGoesFailsBeforeAnyRename)
{
    put(kNames[0], "old 0");
    std::filesystem::create_directory(folder_ / kNames[2]);
    PageSet pages(folder_);
    writePages(pages, folder_);
    const auto error = thrownError([&] { pages.publish(); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), FailureKind::NotAFile);
    EXPECT_EQ(error->file(), kNames[2]);
    EXPECT_EQ(get(kNames[0]), "old 0");
}

TEST_F(PageSetTest, UnpublishedSetLeavesOldPagesAndNothingElse)
{
    put(kNames[1], "old 1");
    {
        PageSet pages(folder_);
        writePages(pages, folder_);
        for (std::size_t i = 0; i < pages.size(); ++i)
            pages[i].stage();  // even pages that were given their hidden names
    }
    EXPECT_EQ(listing(), kNames[1] + "\n");
    EXPECT_EQ(get(kNames[1]), "old 1");
}

// A process id that is gone: a child that has ended and been waited for.
long deadProcess()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

TEST_F(PageSetTest, StaleHiddenFilesOfEndedRunsAreRemoved)
{
    const std::string dead = std::to_string(deadProcess());
    const std::string alive = std::to_string(::getpid());
    put("index.html", "index");
    struct Row {
        std::string name;
        bool stays;
    } rows[] = {
        {".202612_1.html." + dead + ".0123abcd.0.tmp", false},
        {".index.html." + dead + ".0123abcd.7.old", false},     // its page is there: dropped
        {".202612_1.html." + alive + ".0123abcd.1.tmp", true},  // a run still going
        {".index.html." + alive + ".0123abcd.2.old", true},
        {".notes." + dead + ".0123abcd.tmp", true},           // not mirelta's naming
        {"202612_1.html." + dead + ".0123abcd.0.tmp", true},  // not hidden
        {".x." + dead + ".0123ABCD.0.tmp", true},
        {".mirelta.txt.swp", true},
    };
    for (const Row& row : rows)
        put(row.name, "x");
    put(".202611_1.html." + dead + ".0123abcd.3.old", "kept november");  // its page is gone: it goes back
    PageSet pages(folder_);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(std::filesystem::exists(folder_ / row.name), row.stays);
    }
    EXPECT_EQ(get("202611_1.html"), "kept november");
    EXPECT_EQ(get("index.html"), "index");
}

}  // namespace
