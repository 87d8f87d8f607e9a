#pragma once
// The working folder's settings, read from its optional mirelta.toml. A missing file means every
// default (the behaviour of a folder without settings); a file that cannot be read, is not valid TOML,
// or holds an unknown key, a wrong type or a bad value throws FileError naming the file, line and key.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

enum class EncodingSetting { Auto, Cp932, Utf8 };
enum class LinesSetting { Fields, Verbatim };
// How the index counts its latest days: calendar days up to the newest day, or days with an entry.
enum class LatestBy { Days, Entries };
// How pages are written: the classic form byte for byte, or HTML5 that validators accept (id
// anchors that keep the classic names, <time>, named permalinks, headings in order).
enum class PageForm { Classic, Html5 };

struct PagesSettings {
    PageForm form = PageForm::Classic;
};

struct SiteSettings {
    std::string url;  // empty, or "http://..." / "https://..." as written; a set url enables the feed
    std::string title;
    std::string author;
};

struct FeedSettings {
    std::string file = "atom.xml";  // a plain name ending in ".xml", never starting with "."
};

struct IndexSettings {
    static constexpr int kMinLatest = 1;
    static constexpr int kMaxLatest = 100;
    int latest = 5;  // kMinLatest..kMaxLatest
    LatestBy by = LatestBy::Days;
};

// The site's search: an index of every day and the script that reads it (search_index.h).
struct SearchSettings {
    bool on = false;
};

// Tags: "[name]" at the start of a paragraph, and a page for each tag (tag_pages.h).
struct TagsSettings {
    bool on = false;
};

struct FolderSettings {
    EncodingSetting encoding = EncodingSetting::Auto;
    LinesSetting lines = LinesSetting::Fields;
    std::filesystem::path output = ".";  // never empty; relative to the working folder unless absolute
    bool strict = false;
    std::string publish;  // empty: nothing is run after a run
    SiteSettings site;
    FeedSettings feed;
    bool marks = false;  // replace the marks "<!-- mirelta:NAME -->" of the templates
    IndexSettings index;
    PagesSettings pages;
    SearchSettings search;
    TagsSettings tags;
    // Files and folders of the working folder copied beside the pages after each run, when the
    // pages go to another folder: relative paths (UTF-8) that stay inside the working folder.
    std::vector<std::string> copy;

    // The folder the pages are written to: `output` as it is when absolute, else inside `workFolder`
    // (`workFolder` itself for ".").
    std::filesystem::path outputFolder(const std::filesystem::path& workFolder) const;
};

// The name of the settings file in a working folder.
inline constexpr const char* kSettingsFileName = "mirelta.toml";

// The size of the file, checked before the text is parsed (its keys are checked as
// parseTomlDocument does, toml_document.h).
inline constexpr std::size_t kMaxSettingsBytes = 64 * 1024;

// The settings that `text`, the bytes of a mirelta.toml (UTF-8), gives. Throws FileError (BadSetting)
// naming mirelta.toml: for a text over kMaxSettingsBytes; with the line for a key of more than
// kMaxKeyParts parts, and with the parser's reason for a syntax error (or bytes that are not UTF-8);
// with the line and the key (dotted, such as "site.url") for an unknown key, a wrong type or a bad
// value (among them control characters in `output`, `feed.file` or `copy`, a feed file name that is
// not a plain name ending in ".xml", and a `copy` path that is absolute, empty or holds ".."). Of several problems, the
// one nearest the start is reported.
FolderSettings parseFolderSettings(std::string_view text);

// Reads `workFolder`/mirelta.toml and parses it as parseFolderSettings does. Returns the defaults
// when the file does not exist. A file over kMaxSettingsBytes is refused unread (BadSetting); one that
// cannot be read throws FileError: NotAFile (a folder, a FIFO), AccessRefused or ReadFailed.
FolderSettings loadFolderSettings(const std::filesystem::path& workFolder);
