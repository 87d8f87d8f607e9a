/*
 * Copies the listed names from one folder to the same places in another, recursing through
 * folders; Copier collects what it copied and what it skipped in one report. Links, files that are
 * not regular and paths that cannot be looked at are reported and skipped, while failures to list,
 * read or write throw. A file is left alone when the old copy is a regular file of the same size
 * and permission bits with either the same modification time or the same bytes. Every copy is
 * written to a hidden temporary in the target folder, synced, then renamed over the target.
 */
#include "copy_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <memory>
#include <system_error>

#include "file_error.h"
#include "input_file.h"
#include "message_text.h"
#include "system_calls.h"

namespace {

// 64 KiB, the piece size for both copying and comparing.
constexpr std::size_t kPiece = 64 * 1024;

bool sameTime(const struct stat& a, const struct stat& b)
{
    // Nanoseconds count too, so a file changed within the same second still has another time.
    return a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

class Copier {
public:
    Copier(std::filesystem::path from, std::filesystem::path to, std::filesystem::path leaveOut)
        : from_(std::move(from)), to_(std::move(to)), leaveOut_(std::move(leaveOut))
    {
    }

    void copy(const std::filesystem::path& relative)
    {
        const std::filesystem::path source = from_ / relative;
        std::error_code error;
        // With an error_code, a check that cannot be made yields false and the copy goes on.
        if (!leaveOut_.empty() && std::filesystem::equivalent(source, leaveOut_, error))
            return;  // the pages' own folder is never copied into itself
        struct stat info {};
        // lstat, not stat, so a link is seen as the link itself.
        if (::lstat(source.c_str(), &info) != 0) {
            report.skipped.push_back(
                relative.string() + ": " +
                (errno == ENOENT ? MIRELTA_TR("Copy", "not there; not copied") : std::string(std::strerror(errno))));
            return;
        }
        if (S_ISLNK(info.st_mode)) {
            // A link may lead out of the working folder: what it names is never copied.
            report.skipped.push_back(relative.string() + ": " +
                                     MIRELTA_TR("Copy", "a link; links are not followed, not copied"));
            return;
        }
        if (S_ISDIR(info.st_mode)) {
            makeFolder(relative);
            // The listing is finished, and its iterator gone, before the recursion opens the next
            // folder.
            std::vector<std::filesystem::path> entries;
            for (std::filesystem::directory_iterator entry(source, error), end; !error && entry != end;
                 entry.increment(error))
                entries.push_back(relative / entry->path().filename());
            if (error)
                throw systemError(FailureKind::ReadFailed, relative.string(), error.value());
            for (const std::filesystem::path& entry : entries)
                copy(entry);
            return;
        }
        if (!S_ISREG(info.st_mode)) {
            report.skipped.push_back(relative.string() + ": " + MIRELTA_TR("Copy", "not a regular file; not copied"));
            return;
        }
        copyFile(relative, info);
    }

    CopyReport report;

private:
    void makeFolder(const std::filesystem::path& relative)
    {
        const std::filesystem::path target = to_ / relative;
        struct stat info {};
        // An existing folder is reused; a file or a link in its place throws NotAFile, since lstat
        // does not follow the link.
        if (::lstat(target.c_str(), &info) == 0) {
            if (!S_ISDIR(info.st_mode))
                throw FileError(FailureKind::NotAFile, relative.string(), 0,
                                MIRELTA_TR("Copy", "something that is not a folder is in the way of the copy"));
            return;
        }
        // EEXIST is let through for a folder made between the lstat and the mkdir.
        if (::mkdir(target.c_str(), 0777) != 0 && errno != EEXIST)
            throw systemError(FailureKind::WriteFailed, relative.string(), errno);
    }

    void copyFile(const std::filesystem::path& relative, const struct stat& source)
    {
        const std::filesystem::path sourcePath = from_ / relative;
        const std::filesystem::path target = to_ / relative;
        const std::string name = relative.string();
        struct stat old {};
        const bool exists = ::lstat(target.c_str(), &old) == 0;
        if (exists && S_ISDIR(old.st_mode))
            throw FileError(FailureKind::NotAFile, name, 0,
                            MIRELTA_TR("Copy", "a folder of the same name is in the way of the copy"));
        // Trace: old and new both 1200 bytes and 0644 but with other times, so sameBytes() reads
        // both and, when they match, nothing is written; a mode of 0600 against 0644 rewrites even
        // identical bytes.
        if (exists && S_ISREG(old.st_mode) && old.st_size == source.st_size &&
            (old.st_mode & 0777) == (source.st_mode & 0777) &&
            (sameTime(old, source) || sameBytes(sourcePath, name, target, name)))
            return;
        // Needed when a listed name reaches here directly and its folders are missing in the
        // target; after recursion they already exist and makeFolder() returns early.
        if (!relative.parent_path().empty())
            makeFolders(relative.parent_path());
        writeCopy(sourcePath, target, name, source);
        report.copied.push_back(target);
    }

    void makeFolders(const std::filesystem::path& relative)
    {
        std::filesystem::path part;
        // Iterating a path yields its parts, so `part` grows "a", then "a/b", each made in turn.
        for (const auto& piece : relative) {
            part /= piece;
            makeFolder(part);
        }
    }

    // The copy is complete and on disk under a hidden name before it replaces the old one.
    static void writeCopy(const std::filesystem::path& sourcePath, const std::filesystem::path& target,
                          const std::string& name, const struct stat& source)
    {
        InputFile input(sourcePath, name);
        const std::filesystem::path folder = target.parent_path();
        const std::string hiddenPrefix = "." + target.filename().string();
        UniqueFd fd;
        std::filesystem::path named;
        // `named` may come back empty, for a file with no name yet; it gets one below before the
        // rename.
        if (const int error = sys::openTemporary(folder, hiddenPrefix, O_WRONLY, fd, named))
            throw systemError(FailureKind::WriteFailed, name, error);
        // Removes the temporary on any throw; the path is cleared once renamed, so the new target
        // is kept.
        struct Remove {
            std::filesystem::path path;
            ~Remove()
            {
                if (!path.empty())
                    sys::removePath(path);
            }
        } remove{named};
        // As private as the file copied, before a byte of it is written.
        if (::fchmod(fd.get(), source.st_mode & 0777) != 0)
            throw systemError(FailureKind::WriteFailed, name, errno);
        const auto buffer = std::make_unique<char[]>(kPiece);
        for (;;) {
            const std::size_t got = input.read(buffer.get(), kPiece);
            if (got == 0)
                break;
            if (const int error = sys::writeFully(fd.get(), buffer.get(), got))
                throw systemError(FailureKind::WriteFailed, name, error);
        }
        // Set after the last write, which would otherwise change the modification time again.
        const std::array<timespec, 2> times{source.st_atim, source.st_mtim};
        if (::futimens(fd.get(), times.data()) != 0)
            throw systemError(FailureKind::WriteFailed, name, errno);
        if (const int error = sys::syncFile(fd.get()))
            throw systemError(FailureKind::WriteFailed, name, error);
        if (named.empty()) {
            // Hidden names are tried while they are taken (EEXIST), 102 in all; any other error
            // throws at once.
            for (int attempt = 0;; ++attempt) {
                named = folder / (hiddenPrefix + sys::hiddenSuffix("tmp"));
                const int error = sys::linkUnnamed(fd.get(), named);
                if (error == 0)
                    break;
                named.clear();
                if (error != EEXIST || attempt > 100)
                    throw systemError(FailureKind::WriteFailed, name, error);
            }
            remove.path = named;
        }
        if (const int error = sys::renamePath(named, target))
            throw systemError(FailureKind::WriteFailed, name, error);
        remove.path.clear();
        sys::syncFolder(folder);
    }

    std::filesystem::path from_;
    std::filesystem::path to_;
    std::filesystem::path leaveOut_;
};

}  // namespace

CopyReport copyChangedFiles(const std::filesystem::path& from, const std::filesystem::path& to,
                            const std::vector<std::string>& names, const std::filesystem::path& leaveOut)
{
    Copier copier(from, to, leaveOut);
    for (const std::string& name : names) {
        // Each folder on the way must be a folder of its own, not a link leading elsewhere.
        const std::filesystem::path relative = std::filesystem::path(name).lexically_normal();
        std::filesystem::path part;
        bool linked = false;
        // Every part but the last is checked with lstat; the last is left to copy(), which reports
        // a link itself. For "img/logo.png" with "img" a link, the loop stops with `part` "img",
        // and that is what is reported.
        for (auto piece = relative.begin(); piece != relative.end() && !linked; ++piece) {
            part /= *piece;
            struct stat info {};
            linked = std::next(piece) != relative.end() && ::lstat((from / part).c_str(), &info) == 0 &&
                     S_ISLNK(info.st_mode);
        }
        if (linked) {
            copier.report.skipped.push_back(part.string() + ": " +
                                            MIRELTA_TR("Copy", "a link; links are not followed, not copied"));
            continue;
        }
        // A name under a missing folder, or under a file, is reported as not there rather than
        // with the system's message.
        if (!relative.parent_path().empty()) {
            std::error_code error;
            if (!std::filesystem::is_directory(from / relative.parent_path(), error)) {
                copier.report.skipped.push_back(name + ": " + MIRELTA_TR("Copy", "not there; not copied"));
                continue;
            }
        }
        copier.copy(relative);
    }
    return std::move(copier.report);
}

bool sameBytes(const std::filesystem::path& a, const std::string& nameA, const std::filesystem::path& b,
               const std::string& nameB)
{
    InputFile first(a, nameA);
    InputFile second(b, nameB);
    // Files of other sizes at open differ without a byte read.
    if (first.sizeAtOpen() != second.sizeAtOpen())
        return false;
    const auto one = std::make_unique<char[]>(kPiece);
    const auto two = std::make_unique<char[]>(kPiece);
    for (;;) {
        const std::size_t gotOne = first.read(one.get(), kPiece);
        const std::size_t gotTwo = second.read(two.get(), kPiece);
        // The files match only when every pair of pieces has the same count and bytes, until both
        // reads return 0 together.
        if (gotOne != gotTwo || std::memcmp(one.get(), two.get(), gotOne) != 0)
            return false;
        if (gotOne == 0)
            return true;
    }
}
