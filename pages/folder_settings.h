#pragma once
// The working folder's settings, read from its optional mirelta.toml. A missing file means every
// default (the behaviour of a folder without settings); a file that cannot be read, is not valid TOML,
// or holds an unknown key, a wrong type or a bad value throws FileError naming the file, line and key.

#include <filesystem>
#include <string>

enum class EncodingSetting { Auto, Cp932, Utf8 };
enum class LinesSetting { Fields, Verbatim };

struct SiteSettings {
    std::string url;  // empty, or "http://..." / "https://..." as written; a set url enables the feed
    std::string title;
    std::string author;
};

struct FeedSettings {
    std::string file = "atom.xml";  // a plain file name inside the output folder
};

struct FolderSettings {
    EncodingSetting encoding = EncodingSetting::Auto;
    LinesSetting lines = LinesSetting::Fields;
    std::filesystem::path output = ".";  // never empty; relative to the working folder unless absolute
    bool strict = false;
    std::string publish;  // empty: nothing is run after a run
    SiteSettings site;
    FeedSettings feed;

    // The folder the pages are written to: `output` as it is when absolute, else inside `workFolder`
    // (`workFolder` itself for ".").
    std::filesystem::path outputFolder(const std::filesystem::path& workFolder) const;
};

// The name of the settings file in a working folder.
inline constexpr const char* kSettingsFileName = "mirelta.toml";

// Reads `workFolder`/mirelta.toml (UTF-8). Returns the defaults when the file does not exist.
// Throws FileError: NotAFile / AccessRefused / ReadFailed when it cannot be read; BadSetting with the
// line and the parser's reason for a syntax error (or bytes that are not UTF-8), and with the line and
// the key (dotted, such as "site.url") for an unknown key, a wrong type or a bad value. Of several
// problems, the one nearest the start of the file is reported.
FolderSettings loadFolderSettings(const std::filesystem::path& workFolder);
