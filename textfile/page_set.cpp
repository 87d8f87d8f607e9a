#include "page_set.h"

#include <sys/stat.h>

#include <cerrno>

#include "file_error.h"
#include "system_calls.h"

namespace {

const char* const kFolderInTheWay = "同じ名前のフォルダがあります";

}  // namespace

// The old page of one page while the set is published.
struct PageSet::Backup {
    LineWriter* page = nullptr;
    std::filesystem::path path;  // the old page's hidden name; empty when there was no old page
    bool moved = false;          // the old page was renamed (not linked) to `path`
};

PageSet::PageSet(std::filesystem::path folder) : folder_(std::move(folder)), rename_(sys::renamePath)
{
    removeStaleTemporaries(folder_);
}

PageSet::~PageSet() = default;

LineWriter& PageSet::add()
{
    pages_.push_back(std::make_unique<LineWriter>());
    return *pages_.back();
}

// Gives the old page of `page`, if there is one, a second, hidden name.
void PageSet::keepOldPage(const LineWriter& page, Backup& backup)
{
    struct stat info {};
    if (::lstat(page.finalPath().c_str(), &info) != 0) {
        if (errno == ENOENT)
            return;
        throw systemError(FailureKind::WriteFailed, page.name(), errno);
    }
    for (int attempt = 0;; ++attempt) {
        backup.path = folder_ / ("." + page.name() + sys::hiddenSuffix("old"));
        int error = sys::linkPath(page.finalPath(), backup.path);
        if (error != 0 && error != EEXIST) {
            // A file system without hard links: the old page steps aside instead.
            error = sys::renamePath(page.finalPath(), backup.path);
            backup.moved = error == 0;
        }
        if (error == 0)
            return;
        backup.path.clear();
        if (error != EEXIST || attempt > 100)
            throw systemError(FailureKind::WriteFailed, page.name(), error);
    }
}

// After the first `renamed` pages replaced their old pages: puts the old pages back (removing
// new pages that had none) and drops every backup name.
void PageSet::putBack(std::vector<Backup>& backups, std::size_t renamed) noexcept
{
    for (std::size_t i = 0; i < backups.size(); ++i) {
        Backup& backup = backups[i];
        if (i < renamed) {
            if (!backup.path.empty())
                sys::renamePath(backup.path, backup.page->finalPath());
            else
                sys::removePath(backup.page->finalPath());
            backup.page->markPublished();
        } else if (backup.moved) {
            sys::renamePath(backup.path, backup.page->finalPath());
        } else if (!backup.path.empty()) {
            sys::removePath(backup.path);
        }
    }
}

void PageSet::publish()
{
    std::vector<LineWriter*> pages;
    for (const auto& page : pages_)
        if (!page->name().empty() && !page->tempPath().empty())
            pages.push_back(page.get());
    if (pages.empty())
        return;
    // Every page reaches the disk before any replaces an old one.
    for (LineWriter* page : pages)
        page->sync();
    // A folder standing where a page goes would fail its rename.
    for (LineWriter* page : pages) {
        struct stat info {};
        if (::lstat(page->finalPath().c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            throw FileError(FailureKind::NotAFile, page->name(), 0, kFolderInTheWay);
    }
    std::vector<std::filesystem::path> staged;
    for (LineWriter* page : pages)
        staged.push_back(page->stage());

    std::vector<Backup> backups;
    backups.reserve(pages.size());
    try {
        for (LineWriter* page : pages) {
            backups.push_back({page, {}, false});
            keepOldPage(*page, backups.back());
        }
    } catch (...) {
        putBack(backups, 0);
        throw;
    }
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (const int error = rename_(staged[i], pages[i]->finalPath())) {
            putBack(backups, i);
            sys::syncFolder(folder_);
            throw systemError(FailureKind::WriteFailed, pages[i]->name(), error);
        }
    }
    for (Backup& backup : backups) {
        backup.page->markPublished();
        if (!backup.path.empty())
            sys::removePath(backup.path);
    }
    // The pages are in place: a run that failed now would have to leave the old ones, so a
    // folder that cannot be synced is not a failure (the new names reach the disk later).
    sys::syncFolder(folder_);
    for (LineWriter* page : pages)
        published_.push_back(page->finalPath());
}

void removeStaleTemporaries(const std::filesystem::path& folder) noexcept
{
    try {
        std::error_code error;
        for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
             entry.increment(error)) {
            long pid = 0;
            std::string name;
            bool isOld = false;
            const std::string fileName = entry->path().filename().string();
            if (!sys::parseHiddenName(fileName, pid, &name, &isOld) || !sys::processGone(pid))
                continue;
            struct stat info {};
            if (isOld && ::lstat((folder / name).c_str(), &info) != 0 && errno == ENOENT)
                sys::renamePath(entry->path(), folder / name);  // the run ended before its page took the place
            else
                sys::removePath(entry->path());
        }
    } catch (...) {
        // what cannot be listed stays
    }
}
