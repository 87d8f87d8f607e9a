/*
 * Checks the sitemap a run writes into a work folder, and the writer on its own. The fixture's
 * helpers lay out templates, settings, diaries and old pages, run the generator and read
 * sitemap.xml back. The listing is compared line by line, then checked against the protocol's
 * schema when xmllint can be found. A folder without a site url is checked to get no sitemap.
 */
#include "sitemap_writer.h"

#include "run_folder.h"
#include "string_sink.h"

#include <gtest/gtest.h>

#include <sys/time.h>

namespace {

namespace fs = std::filesystem;

// Sets both the access and the modification time of `path` to `when` seconds, with no
// microseconds, so the lastmod the sitemap prints is known to the second; a failing utimes fails
// the test.
void setChangeTime(const fs::path& path, std::time_t when)
{
    const struct timeval times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::utimes(path.c_str(), times), 0);
}

class SitemapRun : public RunFolder {};

// Every page, its address and its last change; the schema of the sitemap protocol accepts it.
TEST_F(SitemapRun, ListsEveryPageWithItsLastChange)
{
    putTemplates();
    put("mirelta.toml", "marks = true\n[site]\nurl = \"https://example.org/日記\"\n");
    fs::create_directories(folder_ / "archive");
    put("archive/202611.txt", sjLines(diaryLines({{"20261101日", "a"}})));
    putDiary({{"20261208火", "b"}, {"20270102土", "c"}});
    put("202611_1.html", "made by an earlier run\r\n");
    setChangeTime(folder_ / "archive/202611.txt", 1000000000);  // 2001-09-09T01:46:40Z
    setChangeTime(folder_ / "mirelta.txt", 1700000000);         // 2023-11-14T22:13:20Z
    // In the listing below index.html comes first and the month pages follow newest first. The
    // pages made from mirelta.txt carry its change time, and the url's non-ASCII path is written
    // percent-encoded.
    run();
    // 202611_1.html, from an earlier run, changes when its kept diary changes.
    EXPECT_EQ(crlfLines(get("sitemap.xml")),
              (std::vector<std::string>{"<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
                                        "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">",
                                        "<url><loc>https://example.org/%E6%97%A5%E8%A8%98/index.html</"
                                        "loc><lastmod>2023-11-14T22:13:20Z</lastmod></url>",
                                        "<url><loc>https://example.org/%E6%97%A5%E8%A8%98/202701_1.html</"
                                        "loc><lastmod>2023-11-14T22:13:20Z</lastmod></url>",
                                        "<url><loc>https://example.org/%E6%97%A5%E8%A8%98/202612_1.html</"
                                        "loc><lastmod>2023-11-14T22:13:20Z</lastmod></url>",
                                        "<url><loc>https://example.org/%E6%97%A5%E8%A8%98/202611_1.html</"
                                        "loc><lastmod>2001-09-09T01:46:40Z</lastmod></url>",
                                        "</urlset>"}));
    // The listing is already checked above, so without xmllint only the schema check is skipped.
    if (std::system("xmllint --version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xmllint is not installed";
    // The schema path macro is joined to the literal at compile time, so it must expand to a
    // string literal.
    const std::string check = "xmllint --noout --schema " MIRELTA_SITEMAP_XSD " " + (folder_ / "sitemap.xml").string();
    EXPECT_EQ(std::system(check.c_str()), 0) << check;
}

TEST_F(SitemapRun, NoUrlNoSitemap)
{
    putTemplates();
    put("mirelta.toml", "marks = true\n");
    putDiary({{"20261208火", "b"}});
    run();
    EXPECT_FALSE(fs::exists(folder_ / "sitemap.xml"));
}

// '&' in the url becomes &amp;, a url already ending in '/' gets no second one, and a change time
// of 0 prints the epoch.
TEST(SitemapWriter, EscapesTheAddress)
{
    StringSink out;
    writeSitemap(out, "https://example.org/a&b/", {{"index.html", 0}});
    EXPECT_NE(out.text.find("<loc>https://example.org/a&amp;b/index.html</loc><lastmod>1970-01-01T00:00:00Z"),
              std::string::npos)
        << out.text;
}

}  // namespace
