#include "feed_writer.h"

#include <cctype>
#include <cstdio>
#include <functional>
#include <set>

#include "calendar_text.h"
#include "day_record.h"
#include "folder_settings.h"
#include "line_sink.h"
#include "line_writer.h"
#include "page_lines.h"
#include "scratch_texts.h"
#include "text_encoding.h"
#include "utf8.h"

namespace feed {

std::string joinUrl(std::string_view url, std::string_view path)
{
    std::string joined(url);
    while (!joined.empty() && joined.back() == '/')
        joined.pop_back();
    std::size_t start = 0;
    while (start < path.size() && path[start] == '/')
        ++start;
    joined.append("/").append(path.substr(start));
    return joined;
}

void appendXmlText(std::string& out, std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        const utf8::Decoded c = utf8::decode(text, at);
        const std::size_t length = c.length;
        const auto byte = static_cast<unsigned char>(text[at]);
        if (!c.valid || c.code == 0xFFFE || c.code == 0xFFFF) {
            at += length;  // not UTF-8, or not a character XML can hold
            continue;
        }
        switch (byte) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\t':
            case '\r':
            case '\n':
                out += static_cast<char>(byte);
                break;
            default:
                if (byte >= 0x20)
                    out.append(text.substr(at, length));
        }
        at += length;
    }
}

namespace {

std::string formatLocal(const std::tm& local)
{
    const long offset = local.tm_gmtoff;
    const long minutes = (offset < 0 ? -offset : offset) / 60;
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, offset < 0 ? '-' : '+',
                  minutes / 60, minutes % 60);
    return text;
}

}  // namespace

std::string rfc3339(std::time_t when)
{
    std::tm local{};
    localtime_r(&when, &local);
    return formatLocal(local);
}

std::string dayStart(std::string_view anchor)
{
    if (anchor.size() != 10 || anchor[4] != '-' || anchor[7] != '-')
        return {};
    const auto date = parseDate(anchor.substr(0, 4), anchor.substr(5, 2), anchor.substr(8, 2));
    if (!date)
        return {};
    const std::chrono::year_month_day day(*date);
    std::tm local{};
    local.tm_year = static_cast<int>(day.year()) - 1900;
    local.tm_mon = static_cast<int>(static_cast<unsigned>(day.month())) - 1;
    local.tm_mday = static_cast<int>(static_cast<unsigned>(day.day()));
    local.tm_isdst = -1;
    // Where midnight does not exist (a clock change at 00:00), the day starts at the first
    // time that does: mktime moves the time forward and sets the offset of the result.
    std::mktime(&local);
    return formatLocal(local);
}

Utf8Pieces::Utf8Pieces(const TextEncoding& encoding, std::function<void(std::string_view)> out, std::size_t chunk)
    : encoding_(encoding), out_(std::move(out)), chunk_(chunk)
{
}

void Utf8Pieces::add(std::string_view bytes)
{
    pending_.append(bytes);
    if (pending_.size() >= chunk_)
        flush(false);
}

void Utf8Pieces::flush(bool all)
{
    // A character cut at the end is held back: its bytes count as at most four characters.
    constexpr std::size_t kHeldChars = 4;
    std::string_view text = pending_;
    if (!all) {
        const std::size_t count = encoding_.charCount(text);
        text = encoding_.firstChars(text, count > kHeldChars ? count - kHeldChars : 0);
    }
    if (!text.empty())
        out_(encoding_.toUtf8(text));
    pending_.erase(0, text.size());
}

}  // namespace feed

namespace {

// A name as it may stand in a URL: what a URL cannot hold as it is, percent-encoded.
std::string urlPath(std::string_view utf8)
{
    static constexpr std::string_view kKept = "-._~!$&'()*+,;=:@/";
    std::string path;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        const bool alnum = (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
        if (alnum || byte >= 0x80 || kKept.find(c) != std::string_view::npos) {
            path += c;
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
            path += escaped;
        }
    }
    return path;
}

// The text of an HTML line: its tags left out, blanks at either end trimmed.
std::string withoutTags(std::string_view html)
{
    std::string text;
    bool inTag = false;
    for (const char c : html) {
        if (c == '<')
            inTag = true;
        else if (c == '>' && inTag)
            inTag = false;
        else if (!inTag)
            text += c;
    }
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string xml(std::string_view utf8)
{
    std::string out;
    feed::appendXmlText(out, utf8);
    return out;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

// The lines of a day as a feed reader should show them (UTF-8 in, in pieces of whole characters):
// the "*" permalink that opens a paragraph, the <end> marker and the rule and blank lines that
// close the block are the pages' own furniture, not the day's text. Blank lines and rules are held
// until text follows them, so that only those at the end are left out. A line longer than
// kLongLine cannot be one of these; its start is written once that much is held.
class EntryLines {
public:
    explicit EntryLines(std::function<void(std::string_view)> out) : out_(std::move(out)) {}

    void add(std::string_view utf8)
    {
        while (!utf8.empty()) {
            const std::size_t end = utf8.find('\n');
            const std::string_view part = utf8.substr(0, end == std::string_view::npos ? utf8.size() : end + 1);
            utf8.remove_prefix(part.size());
            if (passing_) {
                out_(part);
                passing_ = part.back() != '\n';
                continue;
            }
            line_.append(part);
            if (line_.back() == '\n') {
                take();
            } else if (line_.size() > kLongLine) {
                out_(held_);
                held_.clear();
                writeWithoutPermalink(line_);
                line_.clear();
                passing_ = true;
            }
        }
    }
    // The last line without a line end; what is still held is the end of the block and is dropped.
    void finish()
    {
        if (!line_.empty())
            take();
    }

private:
    static constexpr std::size_t kLongLine = 64 * 1024;

    void take()
    {
        std::string_view text = line_;
        while (!text.empty() && isBlank(text.front()))
            text.remove_prefix(1);
        while (!text.empty() && isBlank(text.back()))
            text.remove_suffix(1);
        if (text == page::kEndMarker || text == page::kHtml5EndMarker) {
            // dropped
        } else if (text.empty() || text == "<hr>") {
            held_.append(line_);
        } else {
            if (!held_.empty())
                out_(held_);
            held_.clear();
            writeWithoutPermalink(line_);
        }
        line_.clear();
    }

    // "<p><a href="202612_1.html#03-1" name="03-1">*</a>rest" is written as "<p>rest"; so is the
    // html5 form's "<p id="03-1"><a class="permalink" href="..." aria-label="...">*</a>rest".
    void writeWithoutPermalink(std::string_view line)
    {
        static constexpr std::string_view kHtml5Open = "<p id=\"";
        static constexpr std::string_view kHtml5Link = "\"><a class=\"permalink\" href=\"";
        if (line.starts_with(kHtml5Open)) {
            const std::size_t link = line.find(kHtml5Link);
            const std::size_t star = line.find("\">*</a>");
            if (link != std::string_view::npos && star != std::string_view::npos && link < star &&
                line.find('>', kHtml5Open.size()) == link + 1) {
                out_("<p>");
                line.remove_prefix(star + std::string_view("\">*</a>").size());
                out_(line);
                return;
            }
        }
        static constexpr std::string_view kOpen = "<p><a href=\"";
        static constexpr std::string_view kClose = "\">*</a>";
        if (line.substr(0, kOpen.size()) == kOpen) {
            const std::size_t close = line.find(kClose);
            // The anchor's tag must end where the permalink's star begins.
            if (close != std::string_view::npos && line.find('>', kOpen.size()) == close + 1) {
                out_("<p>");
                line.remove_prefix(close + kClose.size());
            }
        }
        out_(line);
    }

    std::function<void(std::string_view)> out_;
    std::string line_;
    std::string held_;
    bool passing_ = false;  // inside a long line whose start is written
};

// The start of a day's text for its entry's title: tags left out, each run of blanks one space,
// at most kSummaryChars characters, a character reference counting as one.
class EntrySummary {
public:
    void add(std::string_view utf8)
    {
        for (const char c : utf8) {
            if (text_.size() >= kMaxBytes)
                return;
            if (inTag_) {
                inTag_ = c != '>';
            } else if (c == '<') {
                inTag_ = true;
            } else if (isBlank(c)) {
                blank_ = !text_.empty();
            } else {
                if (blank_)
                    text_ += ' ';
                blank_ = false;
                text_ += c;
            }
        }
    }
    // The summary, "…" after it when the text goes on.
    std::string text() const
    {
        std::size_t chars = 0;
        std::size_t at = 0;
        while (at < text_.size() && chars < kSummaryChars) {
            at += referenceLength(at);
            ++chars;
        }
        std::string summary = text_.substr(0, at);
        if (at < text_.size())
            summary += "…";
        return summary;
    }

    static constexpr std::size_t kSummaryChars = 40;

private:
    // Enough for kSummaryChars of the longest character references, and then some.
    static constexpr std::size_t kMaxBytes = 2048;

    // The bytes of the character or character reference ("&amp;", "&#x1F600;") at `at`.
    std::size_t referenceLength(std::size_t at) const
    {
        if (text_[at] == '&') {
            std::size_t end = at + 1;
            while (end < text_.size() && end - at <= 32 &&
                   (std::isalnum(static_cast<unsigned char>(text_[end])) || text_[end] == '#'))
                ++end;
            if (end < text_.size() && text_[end] == ';' && end > at + 1)
                return end - at + 1;
        }
        return utf8::sequenceLength(text_, at);
    }

    std::string text_;
    bool inTag_ = false;
    bool blank_ = false;
};

// Hands each piece of a day's body, in the folder's encoding, to `out` as the feed shows it.
void visitEntryText(const DayRecord& day, const TextEncoding& text, const std::function<void(std::string_view)>& out)
{
    EntryLines lines(out);
    feed::Utf8Pieces body(text, [&](std::string_view utf8) { lines.add(utf8); });
    day.visitBody([&](std::string_view bytes) { body.add(bytes); });
    body.finish();
    lines.finish();
}

}  // namespace

bool wantsFeed(const FolderSettings& settings)
{
    return !settings.site.url.empty();
}

void writeFeed(LineSink& feed, const SiteSettings& site, std::string_view feedFile, const TextEncoding& text,
               const ScratchTexts& days, std::time_t updated)
{
    const std::string& url = site.url;
    const std::string title = site.title.empty() ? url : site.title;
    const std::string author = site.author.empty() ? title : site.author;
    const std::string self = feed::joinUrl(url, urlPath(feedFile));

    feed.writeLine(R"(<?xml version="1.0" encoding="utf-8"?>)");
    feed.writeLine(R"(<feed xmlns="http://www.w3.org/2005/Atom">)");
    feed.writeLine({"<title>", xml(title), "</title>"});
    feed.writeLine({R"(<link rel="self" type="application/atom+xml" href=")", xml(self), "\"/>"});
    feed.writeLine({R"(<link rel="alternate" type="text/html" href=")", xml(feed::joinUrl(url, "index.html")), "\"/>"});
    feed.writeLine({"<id>", xml(self), "</id>"});
    feed.writeLine({"<updated>", feed::rfc3339(updated), "</updated>"});
    feed.writeLine({"<author><name>", xml(author), "</name></author>"});

    std::set<std::string> written;  // a day written twice in the diary is one entry, the newest
    days.visitDays([&](const DayRecord& day) {
        const std::optional<std::string> anchor = day.anchor();
        const std::string dayUpdated = anchor ? feed::dayStart(*anchor) : std::string();
        if (dayUpdated.empty())
            return;  // not a day header: no entry
        const std::string page = feed::joinUrl(url, urlPath(text.toUtf8(day.page())));
        const std::string link = page + "#" + *anchor;
        if (!written.insert(link).second)
            return;
        std::string heading = withoutTags(text.toUtf8(day.headerLine()));
        if (heading.empty())
            heading = *anchor;
        // The title says what the day is about: a first pass over the day reads its start.
        EntrySummary summary;
        visitEntryText(day, text, [&](std::string_view utf8) { summary.add(utf8); });
        if (const std::string start = summary.text(); !start.empty())
            heading.append(" ").append(start);
        feed.writeLine("<entry>");
        feed.writeLine({R"(<title type="html">)", xml(heading), "</title>"});
        feed.writeLine({R"(<link rel="alternate" type="text/html" href=")", xml(link), "\"/>"});
        feed.writeLine({"<id>", xml(link), "</id>"});
        feed.writeLine({"<updated>", dayUpdated, "</updated>"});
        // Links in the day's lines are relative to its month page: xml:base makes them whole.
        feed.write(R"(<content type="html" xml:base=")");
        feed.write(xml(page));
        feed.write("\">");
        std::string escaped;
        visitEntryText(day, text, [&](std::string_view utf8) {
            escaped.clear();
            feed::appendXmlText(escaped, utf8);
            feed.write(escaped);
        });
        feed.writeLine("</content>");
        feed.writeLine("</entry>");
    });
    feed.writeLine("</feed>");
}

void writeFeedPage(LineWriter& page, const std::filesystem::path& output, const FolderSettings& settings,
                   const TextEncoding& text, const ScratchTexts& days, std::time_t updated)
{
    page.open(output, settings.feed.file);
    writeFeed(page, settings.site, settings.feed.file, text, days, updated);
    page.close();
}
