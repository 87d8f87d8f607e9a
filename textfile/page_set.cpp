#include "page_set.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "file_error.h"
#include "message_text.h"
#include "system_calls.h"

namespace {

// The file `path` names: its device and inode where it exists (the link itself, or with
// `followLink` what it leads to), else its path with the links of the part that exists, "."
// and ".." resolved.
std::string fileIdentity(const std::filesystem::path& path, bool followLink)
{
    struct stat info {};
    if ((followLink ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info)) == 0)
        return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
    std::error_code error;
    std::filesystem::path normal = std::filesystem::weakly_canonical(path, error);
    if (error)
        normal = path.lexically_normal();
    return "/" + normal.string();
}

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

// A page renamed over an input would change what the next run reads (a feed named like the
// diary replaces the diary); two pages for one file would leave one of them lost.
void PageSet::refuseTakenPaths(const std::vector<LineWriter*>& pages) const
{
    std::vector<std::string> taken;
    for (const std::filesystem::path& input : readOnly_) {
        // An input that is a link is read through it: neither the link nor its file may go.
        taken.push_back(fileIdentity(input, false));
        taken.push_back(fileIdentity(input, true));
    }
    const std::size_t inputs = taken.size();
    for (const LineWriter* page : pages) {
        // The rename replaces the final name itself, never a file a link there leads to.
        const std::string identity = fileIdentity(page->finalPath(), false);
        const auto found = std::find(taken.begin(), taken.end(), identity);
        if (found != taken.end())
            throw FileError(FailureKind::UnsafePageName, page->name(), 0,
                            found < taken.begin() + static_cast<std::ptrdiff_t>(inputs)
                                ? MIRELTA_TR("FileError", "the same file as an input, which is only read")
                                : MIRELTA_TR("FileError", "two pages are written to the same file"));
        taken.push_back(identity);
    }
}

void PageSet::publish()
{
    std::vector<LineWriter*> pages;
    for (const auto& page : pages_)
        if (!page->name().empty() && !page->tempPath().empty())
            pages.push_back(page.get());
    if (pages.empty()) {
        removeStale();
        return;
    }
    refuseTakenPaths(pages);
    // A page whose bytes are already in place is compared before any waits for the disk: only
    // the pages that replace an old one (or are new) are synced.
    for (LineWriter* page : pages)
        page->close();
    // A folder standing where a page goes would fail its rename.
    for (LineWriter* page : pages) {
        struct stat info {};
        if (::lstat(page->finalPath().c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            throw FileError(FailureKind::NotAFile, page->name(), 0,
                            MIRELTA_TR("FileError", "a folder of the same name is in the way"));
    }
    if (keepUnchanged_) {
        // A page made again from the same inputs keeps its old file, so a publish by rsync or
        // similar sends only what changed.
        std::erase_if(pages, [](LineWriter* page) {
            if (!sameFileBytes(page->tempPath(), page->finalPath()))
                return false;
            page->discard();
            return true;
        });
        if (pages.empty()) {
            removeStale();
            return;
        }
    }
    // Every page reaches the disk before any replaces an old one.
    for (LineWriter* page : pages)
        page->sync();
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
    removeStale();
}

void PageSet::removeStale() noexcept
{
    for (const std::filesystem::path& stale : stale_)
        sys::removePath(stale);
    stale_.clear();
}

bool sameFileBytes(const std::filesystem::path& page, const std::filesystem::path& existing)
{
    struct stat pageInfo {};
    struct stat existingInfo {};
    if (::stat(page.c_str(), &pageInfo) != 0 || ::lstat(existing.c_str(), &existingInfo) != 0 ||
        !S_ISREG(existingInfo.st_mode) || pageInfo.st_size != existingInfo.st_size)
        return false;
    UniqueFd one;
    UniqueFd other;
    if (sys::openFile(page, O_RDONLY | O_CLOEXEC, 0, one) != 0 ||
        sys::openFile(existing, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0, other) != 0)
        return false;
    // Left uninitialised: each piece is read before it is compared.
    constexpr std::size_t kPiece = 64 * 1024;
    const std::unique_ptr<char[]> a(new char[kPiece]);
    const std::unique_ptr<char[]> b(new char[kPiece]);
    for (;;) {
        std::size_t gotA = 0;
        std::size_t gotB = 0;
        if (sys::readFully(one.get(), a.get(), kPiece, gotA) != 0 ||
            sys::readFully(other.get(), b.get(), kPiece, gotB) != 0 || gotA != gotB ||
            std::memcmp(a.get(), b.get(), gotA) != 0)
            return false;
        if (gotA < kPiece)
            return true;
    }
}

bool fileHoldsBytes(const std::filesystem::path& existing, std::initializer_list<std::string_view> pieces)
{
    std::size_t size = 0;
    for (std::string_view piece : pieces)
        size += piece.size();
    // The file opened is the one judged: not a link (no-follow), a plain file of that size.
    UniqueFd fd;
    if (sys::openFile(existing, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0, fd) != 0)
        return false;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || static_cast<std::size_t>(info.st_size) != size)
        return false;
    // Read a chunk at a time (a small file at once, whatever its pieces), each compared with the
    // pieces it covers.
    constexpr std::size_t kChunk = 64 * 1024;
    const std::unique_ptr<char[]> read(new char[std::min(size, kChunk) + 1]);
    const std::string_view* piece = pieces.begin();
    std::string_view want;
    for (std::size_t left = size; left > 0;) {
        const std::size_t chunk = std::min(left, kChunk);
        std::size_t got = 0;
        if (sys::readFully(fd.get(), read.get(), chunk, got) != 0 || got != chunk)
            return false;
        for (std::size_t at = 0; at < chunk;) {
            while (want.empty())
                want = *piece++;
            const std::size_t part = std::min(want.size(), chunk - at);
            if (std::memcmp(read.get() + at, want.data(), part) != 0)
                return false;
            at += part;
            want.remove_prefix(part);
        }
        left -= chunk;
    }
    return true;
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
