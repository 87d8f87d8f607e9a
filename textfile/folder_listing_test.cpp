/*
 * Tests regularFileNames against a scratch folder. One test filters names, skips folders and
 * dangling links, keeps links to files and checks the sorted order. Another checks that a missing
 * folder yields an empty list. A third checks that a folder without permission bits fails as
 * AccessRefused naming the shown folder name.
 */
#include "folder_listing.h"

#include "file_error.h"
#include "test_files.h"
#include "unprivileged_child.h"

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
    // a.txt fails the name filter and c.html is a folder. dangling.html points nowhere, so its
    // fstatat fails. link.html is kept because its target is a regular file.
    EXPECT_EQ(regularFileNames(folder_, "out", endsHtml), (std::vector<std::string>{"a.html", "b.html", "link.html"}));
}

TEST_F(FolderListing, MissingFolderHoldsNothing)
{
    EXPECT_TRUE(regularFileNames(folder_ / "missing", "missing", endsHtml).empty());
}

TEST_F(FolderListing, UnlistableFolderFailsNamingIt)
{
    std::filesystem::create_directory(folder_ / "closed");
    ::chmod((folder_ / "closed").c_str(), 0);
    ASSERT_TRUE(handToUnprivileged(folder_));
    // Root lists every folder: the listing is tried by a user the permission bits apply to.
    const std::string outcome = inUnprivilegedChild([this] {
        try {
            regularFileNames(folder_ / "closed", "closed", endsHtml);
            return std::string("listed");
        } catch (const FileError& error) {
            // The outcome is returned as a string: the file name, plus the kind only when it is
            // AccessRefused.
            return "refused " + error.file() + (error.kind() == FailureKind::AccessRefused ? " AccessRefused" : "");
        }
    });
    // Uses EXPECT rather than ASSERT so the chmod below still runs when the check fails, giving
    // the folder back its permissions.
    EXPECT_EQ(outcome, "refused closed AccessRefused");
    ::chmod((folder_ / "closed").c_str(), 0700);
}

}  // namespace
