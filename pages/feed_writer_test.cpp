// The feed's pieces: XML text, URLs, the days' times, and entries made from day records.

#include "feed_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "folder_settings.h"
#include "scratch_texts.h"
#include "string_sink.h"
#include "test_folder.h"
#include "text_encoding.h"

namespace {

// Counts matches that do not overlap, because each search resumes after the whole match: in
// "aaaa", "aa" is found twice, not three times.
std::size_t count(const std::string& text, std::string_view what)
{
    std::size_t found = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++found;
    return found;
}

TEST(FeedXmlText, EscapesMarkupAndDropsWhatXmlCannotHold)
{
    // The third case's text holds a NUL, so its view is built with an explicit length of 9 bytes;
    // a view built from the literal alone would end at the NUL. Only '\t', '\r' and '\n' survive
    // among the control bytes.
    const struct {
        std::string_view text;
        std::string_view xml;
    } cases[] = {
        {R"(<a href="x">&</a>)", "&lt;a href=&quot;x&quot;&gt;&amp;&lt;/a&gt;"},
        {"tab\tCR\rLF\n", "tab\tCR\rLF\n"},
        {std::string_view("a\0b\x01\x08\x0B\x0C\x1F"
                          "c",
                          9),
         "abc"},
        {"x\xEF\xBF\xBEy\xEF\xBF\xBFz", "xyz"},                            // U+FFFE, U+FFFF
        {"\xEF\xBF\xBD\xEF\xBF\xBC\x7F", "\xEF\xBF\xBD\xEF\xBF\xBC\x7F"},  // U+FFFD, U+FFFC, DEL stay
        {"\xF0\x9F\x98\x80 日", "\xF0\x9F\x98\x80 日"},
        {"a\x80"
         "b\xE3\x81"
         "c\xFF",
         "abc"},  // bytes that are not UTF-8
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        std::string out;
        feed::appendXmlText(out, c.text);
        EXPECT_EQ(out, c.xml);
    }
}

TEST(FeedUrl, JoinsWithExactlyOneSlash)
{
    // joinUrl strips every trailing '/' from the URL and every leading '/' from the path, then
    // puts exactly one between them, so all three URL forms give the same result.
    for (std::string_view url :
         {"https://example.org/diary", "https://example.org/diary/", "https://example.org/diary//"}) {
        SCOPED_TRACE(std::string(url));
        EXPECT_EQ(feed::joinUrl(url, "202612_1.html"), "https://example.org/diary/202612_1.html");
        EXPECT_EQ(feed::joinUrl(url, "/index.html"), "https://example.org/diary/index.html");
    }
}

TEST(FeedUtf8Pieces, WholeCharactersWhereverThePiecesAreCut)
{
    const struct {
        const TextEncoding& encoding;
        std::string text;
    } cases[] = {
        {cp932Encoding(), sj("xあ表ｶ") + "\x81"},                           // ends in a lone lead byte
        {utf8Encoding(), "x\xE3\x81\x82\xF0\x9F\x98\x80\xC3\xA9\xE3\x81"},  // ends cut short
    };
    for (const auto& c : cases) {
        const std::string whole = c.encoding.toUtf8(c.text);
        // Every chunk size from 1 byte up, with every cut point, must give the same UTF-8 as
        // converting the whole text at once. Both texts end in an incomplete character, which only
        // finish() hands on.
        for (std::size_t chunk = 1; chunk <= c.text.size(); ++chunk) {
            for (std::size_t cut = 0; cut <= c.text.size(); ++cut) {
                SCOPED_TRACE(std::string(c.encoding.name()) + " chunk " + std::to_string(chunk) + " cut " +
                             std::to_string(cut));
                std::string out;
                feed::Utf8Pieces pieces(
                    c.encoding, [&](std::string_view utf8) { out.append(utf8); }, chunk);
                pieces.add(std::string_view(c.text).substr(0, cut));
                pieces.add(std::string_view(c.text).substr(cut));
                pieces.finish();
                EXPECT_EQ(out, whole);
            }
        }
    }
}

// Sets TZ for its lifetime and calls tzset so that localtime_r and mktime see the zone. On
// destruction it restores the earlier TZ, or sets "UTC" when none was set.
class TimeZone {
public:
    explicit TimeZone(const char* zone)
    {
        if (const char* old = std::getenv("TZ"))
            old_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZone()
    {
        setenv("TZ", old_.c_str(), 1);
        tzset();
    }

private:
    std::string old_ = "UTC";
};

TEST(FeedTime, DayStartsAtLocalMidnightWithItsOffset)
{
    const struct {
        const char* zone;
        std::string_view anchor;
        std::string_view time;
    } cases[] = {
        {"UTC0", "2026-12-03", "2026-12-03T00:00:00+00:00"},
        {"JST-9", "2026-12-03", "2026-12-03T00:00:00+09:00"},
        {"EST5", "0001-01-01", "0001-01-01T00:00:00-05:00"},
        {"IST-5:30", "2024-02-29", "2024-02-29T00:00:00+05:30"},
        // Summer time begins at midnight: the day begins at 01:00.
        {"XST3XDT,M10.1.0/0,M2.3.0/0", "2026-10-04", "2026-10-04T01:00:00-02:00"},
        {"UTC0", "2026-02-29", ""},
        {"UTC0", "2026-13-01", ""},
        {"UTC0", "2026-12-00", ""},
        {"UTC0", "2026-12-3", ""},
        {"UTC0", "2026/12/03", ""},
        {"UTC0", "２０２６-12-03", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + std::string(c.anchor));
        TimeZone zone(c.zone);
        EXPECT_EQ(feed::dayStart(c.anchor), c.time);
    }
    TimeZone zone("JST-9");
    // 946674303 is 21:05:03 UTC on 31 December 1999, which is 06:05:03 the next day at +09:00.
    EXPECT_EQ(feed::rfc3339(946674303), "2000-01-01T06:05:03+09:00");
}

class FeedEntries : public ::testing::Test {
protected:
    FeedEntries() { site.url = "https://example.org/d"; }

    // Collects a day as the extraction would: its header line, then its body.
    void collect(std::string_view page, std::string_view header, std::string_view body)
    {
        scratch.setSourcePage(page);
        scratch.setDayBlock(std::string(header) + "\r\n" + std::string(body));
        scratch.collectDayBlock();
    }
    std::string feed()
    {
        StringSink sink;
        writeFeed(sink, site, feedFile, cp932Encoding(), scratch, 946674303);
        return sink.text;
    }

    SiteSettings site;
    std::string feedFile = "atom.xml";
    ScratchTexts scratch{1000};  // small, so that days come in many pieces
};

TEST_F(FeedEntries, OneEntryPerDayNewestFirstWithItsHeadingAndLink)
{
    // Collected in this order, so visitDays gives them back reversed. The "<hr>" header has no
    // anchor, so it makes no entry. The second 2026-11-30 sits on another page, so its link
    // differs and it is not merged with the first.
    collect("202611_1.html", sj("<h4><a name=\"2026-11-30\">2026年11月30日</a>（月）</h4>"), sj("月末\r\n"));
    collect("202612_1.html", sj("<h4><a name=\"2026-12-01\">2026年12月01日</a>（火）</h4>"),
            sj("<p>朝 & <a href=\"x.html\">夜</a>\r\n"));
    collect("202612_1.html", "<hr>", "not a day\r\n");
    collect("202612_1.html", sj("<h4><a name=\"2026-11-30\">2026年11月30日</a>（月）</h4>"), "again\r\n");
    const std::string text = feed();
    EXPECT_EQ(count(text, "<entry>"), 3u);
    // The entries by their ids, which differ: newest collected first.
    std::vector<std::string> ids;
    // Only entry ids start with ".../d/2"; the feed's own id ends in "atom.xml" and is skipped.
    for (std::size_t at = text.find("<id>https://example.org/d/2"); at != std::string::npos;
         at = text.find("<id>https://example.org/d/2", at + 1))
        ids.push_back(text.substr(at + 4, text.find("</id>", at) - at - 4));
    EXPECT_EQ(ids, (std::vector<std::string>{"https://example.org/d/202612_1.html#2026-11-30",
                                             "https://example.org/d/202612_1.html#2026-12-01",
                                             "https://example.org/d/202611_1.html#2026-11-30"}));
    // The title is the header without its tags, a space, then the summary of the body. The '&' is
    // escaped once, by xml().
    EXPECT_NE(text.find("<title type=\"html\">2026年12月01日（火） 朝 &amp; 夜</title>"), std::string::npos);
    EXPECT_NE(text.find("xml:base=\"https://example.org/d/202612_1.html\">&lt;p&gt;朝 &amp; &lt;a "
                        "href=&quot;x.html&quot;&gt;夜&lt;/a&gt;\r\n</content>"),
              std::string::npos);
    EXPECT_EQ(text.find("not a day"), std::string::npos);
}

// What lies between "<NAME" and "</NAME>" after the first "<entry>", the start tag's rest included.
std::string entryPart(const std::string& text, const std::string& name)
{
    // The start tag is found after the first entry, and content begins after the '>' that ends it,
    // so attributes such as xml:base are skipped. A part that is missing gives "(no NAME)", which
    // makes the failing expectation readable.
    const std::size_t entry = text.find("<entry>");
    const std::size_t open = text.find(">", text.find("<" + name, entry));
    const std::size_t close = text.find("</" + name + ">", open);
    if (entry == std::string::npos || open == std::string::npos || close == std::string::npos)
        return "(no " + name + ")";
    return text.substr(open + 1, close - open - 1);
}

TEST_F(FeedEntries, ContentIsTheDaysTextAndTheTitleItsStart)
{
    const std::string permalink = "<p><a href=\"202612_1.html#03-1\" name=\"03-1\">*</a>";
    const std::string forty = "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十";
    struct Case {
        const char* what;
        std::string body;     // UTF-8, as the index holds it
        std::string content;  // as escaped in the feed
        std::string title;    // after the heading and a space; empty: the heading alone
    };
    // In each case, trailing blank lines, rules and the end marker are dropped, and the permalink
    // is cut to "<p>". A rule or blank line followed by text is kept. The third case starts like a
    // permalink but has no "\">*</a>", so it stays whole.
    const Case cases[] = {
        {"the latest day: permalink, marker and rule left out, blank lines inside kept",
         permalink + "\r\n<pre>\r\n    字下げ\r\n\r\n</pre>\r\n\r\n<end>\r\n\r\n\r\n<hr>\r\n",
         "&lt;p&gt;\r\n&lt;pre&gt;\r\n    字下げ\r\n\r\n&lt;/pre&gt;\r\n", "字下げ"},
        {"a rule between paragraphs is the day's own", permalink + "朝\r\n<hr>\r\n" + permalink + "夜\r\n \r\n<hr>\r\n",
         "&lt;p&gt;朝\r\n&lt;hr&gt;\r\n&lt;p&gt;夜\r\n", "朝 夜"},
        {"a star link of the day's own stays", "<p><a href=\"x.html\" name=\"y\">本</a>*</a>\r\n",
         "&lt;p&gt;&lt;a href=&quot;x.html&quot; name=&quot;y&quot;&gt;本&lt;/a&gt;*&lt;/a&gt;\r\n", "本*"},
        {"tags across lines and runs of blanks", permalink + "朝\r\n  から \t <b\r\nclass=x>雨</b>\r\n<end>",
         "&lt;p&gt;朝\r\n  から \t &lt;b\r\nclass=x&gt;雨&lt;/b&gt;\r\n", "朝 から 雨"},
        {"the last line without a line end", permalink + "\r\n夜", "&lt;p&gt;\r\n夜", "夜"},
        {"forty characters are the whole title", permalink + forty + "\r\n", "&lt;p&gt;" + forty + "\r\n", forty},
        {"beyond forty the title is cut, a character reference counting as one", permalink + "&amp;" + forty + "\r\n",
         "&lt;p&gt;&amp;amp;" + forty + "\r\n", "&amp;amp;" + forty.substr(0, 39 * 3) + "…"},
        {"a day of no text has its date for a title", permalink + "\r\n<end>\r\n<hr>\r\n", "&lt;p&gt;\r\n", ""},
    };
    const std::string heading = "2026年12月03日（木）";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh set of days per case, so the first entry is this case's day.
        ScratchTexts days{1000};
        days.setSourcePage("202612_1.html");
        days.setDayBlock(sj("<h4><a name=\"2026-12-03\">2026年12月03日</a>（木）</h4>\r\n" + c.body));
        days.collectDayBlock();
        StringSink sink;
        writeFeed(sink, site, feedFile, cp932Encoding(), days, 946674303);
        const std::string& text = sink.text;
        EXPECT_EQ(entryPart(text, "content"), c.content);
        EXPECT_EQ(entryPart(text, "title"), c.title.empty() ? heading : heading + " " + c.title);
    }
}

TEST_F(FeedEntries, ALineLongerThanTheFilterHoldsPassesWhole)
{
    // The line comes in many pieces: its permalink still goes, and nothing of it is lost.
    const std::string line = std::string(100 * 1024, 'a') + "\r\n";
    // 100 KiB of 'a' is longer than the 64 KiB that EntryLines holds. Its start is written with
    // the permalink removed, and the rest is passed on piece by piece. The blank line and rule
    // after it end the block and are dropped.
    collect("202612_1.html", "<h4><a name=\"2026-12-03\">x</a></h4>",
            "<p><a href=\"202612_1.html#03-1\" name=\"03-1\">*</a>" + line + "\r\n<hr>\r\n");
    const std::string text = feed();
    EXPECT_EQ(entryPart(text, "content"), "&lt;p&gt;" + line);
    EXPECT_EQ(entryPart(text, "title"), "x " + std::string(40, 'a') + "…");
}

TEST_F(FeedEntries, SettingsFillTheFeedAndFallBackToTheUrl)
{
    // With no title or author set, both fall back to the URL. Once a title is set, the author
    // falls back to the title.
    EXPECT_NE(feed().find("<title>https://example.org/d</title>"), std::string::npos);
    EXPECT_NE(feed().find("<author><name>https://example.org/d</name></author>"), std::string::npos);
    site.title = "A & B";
    feedFile = "my feed.xml";
    const std::string text = feed();
    EXPECT_NE(text.find("<title>A &amp; B</title>"), std::string::npos);
    EXPECT_NE(text.find("<author><name>A &amp; B</name></author>"), std::string::npos);
    // The space in the feed's file name is percent-encoded in the self link.
    EXPECT_NE(text.find("href=\"https://example.org/d/my%20feed.xml\""), std::string::npos);
    // This is the instant from FeedTime, shown with a zero offset. No TimeZone is set here, so
    // this expects the process's zone to be UTC.
    EXPECT_NE(text.find("<updated>1999-12-31T21:05:03+00:00</updated>"), std::string::npos);
}

}  // namespace
