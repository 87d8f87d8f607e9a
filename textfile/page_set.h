#pragma once
// The pages of one run, published together: every page is written, put on disk and checked
// before any replaces its old page, and when one cannot replace its old page, the pages
// already replaced are put back, so that either all pages are new or all are as they were.
// A set that is never published leaves the old pages and no temporary file. Making a set
// first removes the hidden files that runs which are gone left in the folder. A set never
// replaces a file that its run only reads, nor holds two pages for one file.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

#include "line_writer.h"

class PageSet {
public:
    // Pages go to `folder`. Removes stale hidden files there (removeStaleTemporaries()).
    explicit PageSet(std::filesystem::path folder);
    ~PageSet();  // an unpublished set removes its temporary files; never throws
    PageSet(const PageSet&) = delete;
    PageSet& operator=(const PageSet&) = delete;

    // A new page of the set, not yet open: open it in the set's folder (LineWriter::open or
    // copyHeaderTemplate). It lives as long as the set; its address does not change.
    LineWriter& add();
    // A page written apart from the set (it may be open, written or closed), now one of its pages.
    void adopt(std::unique_ptr<LineWriter> page) { pages_.push_back(std::move(page)); }
    std::size_t size() const { return pages_.size(); }
    LineWriter& operator[](std::size_t i) { return *pages_[i]; }

    // A file the run only reads (its diary, a template, its settings, a kept month diary): no
    // page may take its place. A file that the run reads and then rewrites is not one.
    void addReadOnly(std::filesystem::path input) { readOnly_.push_back(std::move(input)); }

    // Puts every opened page on disk and renames each over its final name, all or none (pages
    // never opened are left out). Throws FileError: before any page is put on disk when two
    // pages have one final path or a page's final path is a read-only input (UnsafePageName,
    // naming the page; paths are compared as the files they name: the same device and inode
    // where the file exists, else the same path with links and dots resolved); before any
    // rename when a page cannot be written or a folder stands where a page goes; after putting
    // the old pages back when a rename fails.
    void publish();
    // With `keep` set, publish() leaves out each page whose bytes are those of the file at its
    // final name: that file is not replaced (its time stays) and is not among the published.
    void keepUnchanged(bool keep) { keepUnchanged_ = keep; }
    bool keepsUnchanged() const { return keepUnchanged_; }

    // A file of an earlier run that no page of this set refers to any more: publish() removes it
    // once the pages are in place (also when no page changed). One that cannot be removed stays,
    // as it harms nothing; a set that is not published leaves it.
    void removeWhenPublished(std::filesystem::path stale) { stale_.push_back(std::move(stale)); }

    // The final paths of the published pages, in the order they were added.
    std::vector<std::filesystem::path> publishedPaths() const { return published_; }

    // The rename the set uses (tests put in one that fails); returns 0 or an errno.
    using Rename = std::function<int(const std::filesystem::path& from, const std::filesystem::path& to)>;
    void setRename(Rename rename) { rename_ = std::move(rename); }

private:
    struct Backup;
    void removeStale() noexcept;
    void keepOldPage(const LineWriter& page, Backup& backup);
    void putBack(std::vector<Backup>& backups, std::size_t renamed) noexcept;
    void refuseTakenPaths(const std::vector<LineWriter*>& pages) const;

    std::filesystem::path folder_;
    std::vector<std::unique_ptr<LineWriter>> pages_;
    std::vector<std::filesystem::path> published_;
    std::vector<std::filesystem::path> readOnly_;
    std::vector<std::filesystem::path> stale_;
    Rename rename_;
    bool keepUnchanged_ = false;
};

// Whether the regular file `existing` holds exactly the bytes of `page`, read piece by piece.
// A missing or unreadable file, or one of another kind, is no match.
bool sameFileBytes(const std::filesystem::path& page, const std::filesystem::path& existing);
// Whether the regular file `existing` (not a link) holds exactly `pieces`, one after another.
bool fileHoldsBytes(const std::filesystem::path& existing, std::initializer_list<std::string_view> pieces);

// Removes from `folder` the hidden files of mirelta's naming whose process is gone: pages
// being written, and old pages kept while publishing (an old page whose final name is empty
// goes back there). Never throws; what cannot be removed stays.
void removeStaleTemporaries(const std::filesystem::path& folder) noexcept;
