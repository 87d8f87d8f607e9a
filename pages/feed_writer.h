#pragma once
// Writes the Atom feed of the latest days (the days the index page shows, newest first), in
// UTF-8 whatever the folder's encoding, from the run's day records. The feed goes to a line sink;
// a write that fails throws FileError from the sink, and nothing else here fails.

#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

class LineSink;
class LineWriter;
class ScratchTexts;
class TextEncoding;
struct FolderSettings;
struct SiteSettings;

// Writes the whole feed into `feed`: its links from `site` and the feed's file name `feedFile`,
// one entry per day of `days` (their text in `text`), newest first; its time is `updated` (the
// page time of the run).
void writeFeed(LineSink& feed, const SiteSettings& site, std::string_view feedFile, const TextEncoding& text,
               const ScratchTexts& days, std::time_t updated);

// Whether the settings ask for a feed (a site URL is set).
bool wantsFeed(const FolderSettings& settings);

// Starts the feed file named by `settings` in `output`, writes the feed of `days` and closes it,
// unpublished. Throws FileError when the file cannot be created or written.
void writeFeedPage(LineWriter& page, const std::filesystem::path& output, const FolderSettings& settings,
                   const TextEncoding& text, const ScratchTexts& days, std::time_t updated);

namespace feed {

// `url` and `path` joined with exactly one '/'.
std::string joinUrl(std::string_view url, std::string_view path);
// Appends UTF-8 `text` escaped for XML text and attribute values; characters that XML cannot hold
// (control characters but tab, CR and LF; U+FFFE, U+FFFF) and bytes that are not UTF-8 are dropped.
void appendXmlText(std::string& out, std::string_view text);
// "YYYY-MM-DDTHH:MM:SS+HH:MM" in local time.
std::string rfc3339(std::time_t when);
// Text in a folder's encoding given in pieces, handed on as UTF-8 in pieces that end at whole
// characters; holds back at most about `chunk` bytes.
class Utf8Pieces {
public:
    Utf8Pieces(const TextEncoding& encoding, std::function<void(std::string_view)> out, std::size_t chunk = 64 * 1024);
    void add(std::string_view bytes);
    void finish() { flush(true); }

private:
    void flush(bool all);

    const TextEncoding& encoding_;
    std::function<void(std::string_view)> out_;
    std::size_t chunk_;
    std::string pending_;
};

// Midnight in local time of the day named by an anchor "YYYY-MM-DD" as RFC 3339, or an empty
// string when `anchor` names no date.
std::string dayStart(std::string_view anchor);

}  // namespace feed
