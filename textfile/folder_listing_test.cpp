#include "folder_listing.h"

#include "file_error.h"
#include "test_files.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

using FolderListing = ScratchFolder;

bool endsHtml(std::string_view name)
{
    return name.ends_with(".html");
}

TEST_F(FolderListing, RegularFilesThatMatchSorted)
{
    put("b.html", "");
    put("a.html", "");
    put("a.txt", "");
    std::filesystem::create_directory(folder_ / "c.html");  // a folder, not a page
    std::filesystem::create_symlink("a.html", folder_ / "link.html");
    std::filesystem::create_symlink("nowhere", folder_ / "dangling.html");
    EXPECT_EQ(regularFileNames(folder_, "out", endsHtml), (std::vector<std::string>{"a.html", "b.html", "link.html"}));
}

TEST_F(FolderListing, MissingFolderHoldsNothing)
{
    EXPECT_TRUE(regularFileNames(folder_ / "missing", "missing", endsHtml).empty());
}

TEST_F(FolderListing, UnlistableFolderFailsNamingIt)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root lists every folder";
    std::filesystem::create_directory(folder_ / "closed");
    ::chmod((folder_ / "closed").c_str(), 0);
    try {
        regularFileNames(folder_ / "closed", "closed", endsHtml);
        ADD_FAILURE() << "no FileError";
    } catch (const FileError& error) {
        EXPECT_EQ(error.file(), "closed");
        EXPECT_EQ(error.kind(), FailureKind::AccessRefused);
    }
    ::chmod((folder_ / "closed").c_str(), 0700);
}

}  // namespace
