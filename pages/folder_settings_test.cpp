/*
 * Tests for reading mirelta.toml: parseFolderSettings over text, loadFolderSettings over a real
 * folder, and FolderSettings::outputFolder. Most tests are tables of rows run in one loop, with
 * SCOPED_TRACE naming the failing row. Parsed settings are compared through describe, which
 * flattens every field into one string, so a difference shows the whole result side by side.
 * Failures are caught as FileError, directly or through thrownError, and checked for their kind,
 * the file they name, their line and the start or whole of their message. The file tests use the
 * ScratchFolder fixture's folder_ and put, and one runs its checks in an unprivileged child.
 */
#include "folder_settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>

#include "file_error.h"
#include "test_files.h"
#include "thrown_error.h"
#include "unprivileged_child.h"

namespace {

namespace fs = std::filesystem;

// Every setting on one line, so that a table row shows the whole result when it differs.
std::string describe(const FolderSettings& s)
{
    // The arrays are indexed by the enums' integer values, so they assume the enumerators are
    // declared in this order from zero; if an enum is reordered or extended, these names must
    // follow it.
    const char* encodings[] = {"auto", "cp932", "utf-8"};
    const char* lines[] = {"fields", "verbatim"};
    return std::string("encoding=") + encodings[static_cast<int>(s.encoding)] +
           " lines=" + lines[static_cast<int>(s.lines)] + " output=" + s.output.string() +
           " strict=" + (s.strict ? "true" : "false") + " publish=" + s.publish + " site.url=" + s.site.url +
           " site.title=" + s.site.title + " site.author=" + s.site.author + " feed.file=" + s.feed.file +
           " marks=" + (s.marks ? "true" : "false") + " index.latest=" + std::to_string(s.index.latest) +
           " index.by=" + (s.index.by == LatestBy::Days ? "days" : "entries") +
           " pages.form=" + (s.pages.form == PageForm::Html5 ? "html5" : "classic") +
           " search.on=" + (s.search.on ? "true" : "false") + " copy=" + [&] {
               // Each path is wrapped in brackets, so an empty list ("") is told apart from a list
               // holding one empty path ("[]"). For example, {"x", "y"} gives "[x][y]".
               std::string list;
               for (const std::string& path : s.copy)
                   list += "[" + path + "]";
               return list;
           }();
}

// `count` times `part`, joined by dots: a key of `count` parts.
std::string dottedKey(int count, const std::string& part = "a")
{
    // A count of 1 or less gives `part` alone. dottedKey(3) gives "a.a.a", and dottedKey(2, "'b'")
    // gives "'b'.'b'", a key made of quoted parts.
    std::string key = part;
    for (int i = 1; i < count; ++i)
        key += "." + part;
    return key;
}

// Each row starts from a default FolderSettings and sets only what its text changes, so every key
// the text leaves out must keep its default.
TEST(FolderSettingsText, ReadsEveryKeyAndKeepsTheDefaultsOfTheOthers)
{
    struct Row {
        const char* name;
        std::string toml;
        // Turns the defaults into the expected result; an empty lambda means the text must give
        // exactly the defaults.
        std::function<void(FolderSettings&)> expect;
    } rows[] = {
        {"empty file", "", [](FolderSettings&) {}},
        {"comments and blank lines", "# settings\n\n   # none yet\n\n", [](FolderSettings&) {}},
        {"every default written out",
         "encoding = \"auto\"  # auto | cp932 | utf-8\nlines = \"fields\"\noutput = \".\"\nstrict = false\n"
         "publish = \"\"\nmarks = false\n[site]\nurl = \"\"\ntitle = \"\"\nauthor = \"\"\n[feed]\nfile = \"atom.xml\"\n"
         "[index]\nlatest = 5\nby = \"days\"\n",
         [](FolderSettings&) {}},
        {"every key set",
         "encoding = \"utf-8\"\nlines = \"verbatim\"\noutput = \"public\"\nstrict = true\n"
         "publish = \"rsync -a public/ host:diary/\"\n[site]\nurl = \"https://example.org/diary/\"\n"
         "title = \"みれるたの日記\"\nauthor = \"山田\"\n[feed]\nfile = \"feed.xml\"\n",
         [](FolderSettings& s) {
             s.encoding = EncodingSetting::Utf8;
             s.lines = LinesSetting::Verbatim;
             s.output = "public";
             s.strict = true;
             s.publish = "rsync -a public/ host:diary/";
             s.site = {"https://example.org/diary/", "みれるたの日記", "山田"};
             s.feed.file = "feed.xml";
         }},
        {"marks and the latest days", "marks = true\n[index]\nlatest = 100\nby = \"entries\"\n",
         [](FolderSettings& s) {
             s.marks = true;
             s.index = {100, LatestBy::Entries};
         }},
        {"the html5 page form", "[pages]\nform = \"html5\"\n",
         [](FolderSettings& s) { s.pages.form = PageForm::Html5; }},
        {"search on", "[search]\non = true\n", [](FolderSettings& s) { s.search.on = true; }},
        {"search off", "search.on = false\n", [](FolderSettings&) {}},
        {"the fewest latest days", "index.latest = 1\n", [](FolderSettings& s) { s.index.latest = 1; }},
        {"cp932", "encoding = \"cp932\"\n", [](FolderSettings& s) { s.encoding = EncodingSetting::Cp932; }},
        {"dotted keys and an inline table", "site.url = \"http://example.org/\"\nfeed = { file = \"d.xml\" }\n",
         [](FolderSettings& s) {
             s.site.url = "http://example.org/";
             s.feed.file = "d.xml";
         }},
        {"names with spaces, dots and Japanese", "output = \"my site/公開.d\"\n[feed]\nfile = \"日記 feed.v2.xml\"\n",
         [](FolderSettings& s) {
             s.output = "my site/公開.d";
             s.feed.file = "日記 feed.v2.xml";
         }},
        {"a key of sixteen parts in a string and a comment are no keys",
         "# " + dottedKey(40) + "\npublish = \"echo " + dottedKey(40) + "\"\n[site]\ntitle = \"\"\"\n" + dottedKey(40) +
             "\n\\\"\"\"\"\"\n",
         [](FolderSettings& s) {
             // The 40-part keys here sit in a comment, a string value and a multi-line string,
             // well over the 16-part limit, yet must not be refused: the key-length check has to
             // skip comments and strings.
             s.publish = "echo " + dottedKey(40);
             // The TOML value trims the newline right after the opening """. It then reads the
             // key, a newline, \" as one quote, and one more quote, leaving """ to close the
             // string. That is where the two quotes at the end come from.
             s.site.title = dottedKey(40) + "\n\"\"";
         }},
        {"byte order mark and CR LF", "\xEF\xBB\xBFstrict = true\r\noutput = '/srv/www'\r\n",
         [](FolderSettings& s) {
             s.strict = true;
             s.output = "/srv/www";
         }},
        {"files copied beside the pages",
         "copy = [\"photos\", \"style.css\", \"img/写真/a b.png\", \"./x\", \"a..b\"]\n",
         [](FolderSettings& s) {
             s.copy = {"photos", "style.css", "img/写真/a b.png", "./x", "a..b"};
         }},
        {"no files copied", "copy = []\n", [](FolderSettings&) {}},
        {"scheme in capitals, output outside", "output = \"../site\"\n[site]\nurl = \"HTTPS://Example.org\"\n",
         [](FolderSettings& s) {
             s.output = "../site";
             s.site.url = "HTTPS://Example.org";
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FolderSettings expected;
        row.expect(expected);
        // Comparing the describe strings, not the structs, means a new field is checked here only
        // once describe prints it.
        EXPECT_EQ(describe(parseFolderSettings(row.toml)), describe(expected));
    }
}

TEST(FolderSettingsText, BadTextNamesTheLineAndTheKey)
{
    struct Row {
        std::string toml;
        long line;
        // The detail is compared as a prefix, so a row may give just enough of the message to
        // identify the check that fired.
        std::string detail;  // the start of the text in parentheses
    } rows[] = {
        // Not TOML at all.
        {"strict = true\nstrict =\n", 2, "TOML として読めません"},
        {"output = \"a\"\n\noutput = \"b\"\n", 3, "TOML として読めません"},
        {"title = \"\xFF\"\n", 1, "TOML として読めません"},
        // Unknown keys, at the top, in a table, as a table; a quoted key is shown quoted.
        {"# mine\noutptu = \"public\"\n", 2,
         "outptu: 知らないキーです。使えるキーは copy, encoding, feed, index, lines, marks, output, "},
        {"[site]\nurl = \"\"\nurll = \"https://example.org/\"\n", 3,
         "site.urll: 知らないキーです。使えるキーは author, title, url です"},
        {"[sight]\nurl = \"\"\n", 1, "sight: 知らないキーです"},
        {"[feed]\n[feed.extra]\nx = 1\n", 2, "feed.extra: 知らないキーです。使えるキーは file です"},
        {"\"a\\nb\" = 1\n", 1, "\"a\\u000Ab\": 知らないキーです"},
        // Wrong types.
        {"strict = \"true\"\n", 1, "strict: true か false を指定してください"},
        {"\nencoding = 932\n", 2, "encoding: 文字列を \"...\" で指定してください"},
        {"output = [\"public\"]\n", 1, "output: 文字列を"},
        {"site = \"https://example.org/\"\n", 1, "site: 表 [site] として書いてください"},
        {"[[feed]]\nfile = \"a.xml\"\n", 1, "feed: 表 [feed] として書いてください"},
        {"[site]\ntitle = 2026-12-01\n", 2, "site.title: 文字列を"},
        {"marks = \"on\"\n", 1, "marks: true か false を指定してください"},
        {"[index]\nlatest = \"5\"\n", 2, "index.latest: 1 から 100 までの整数を指定してください"},
        {"[index]\nlatest = 5.0\n", 2, "index.latest: 1 から 100"},
        {"[index]\nby = true\n", 2, "index.by: 文字列を"},
        {"index = 5\n", 1, "index: 表 [index] として書いてください"},
        {"[index]\nlast = 5\n", 2, "index.last: 知らないキーです。使えるキーは by, latest です"},
        // Bad values.
        {"[index]\nlatest = 0\n", 2, "index.latest: 0 は範囲外です。1 から 100 までの整数を指定してください"},
        {"[index]\nlatest = 101\n", 2, "index.latest: 101 は範囲外です"},
        {"[index]\nlatest = -9223372036854775808\n", 2, "index.latest: -9223372036854775808 は範囲外です"},
        {"[search]\non = \"yes\"\n", 2, "search.on: "},
        {"[search]\nin = true\n", 2, "search.in: 知らないキーです。使えるキーは on です"},
        {"[index]\nby = \"Entries\"\n", 2, "index.by: \"days\" か \"entries\" を指定してください"},
        {"[pages]\nform = \"html\"\n", 2, "pages.form: \"classic\" か \"html5\" を指定してください"},
        {"encoding = \"utf8\"\n", 1, "encoding: \"auto\"、\"cp932\"、\"utf-8\" のどれかを指定してください"},
        {"encoding = \"UTF-8\"\n", 1, "encoding: \"auto\""},
        {"output = \"\"\n", 1, "output: 空にはできません"},
        {"publish = \"echo a\\u0000b\"\n", 1, "publish: NUL 文字は使えません"},
        {"output = \"pub\\n\"\n", 1, "output: 改行やタブなどの制御文字は使えません"},
        {"\n\noutput = \"\"\"\npub\n\"\"\"\n", 3, "output: 改行やタブなどの制御文字は使えません"},
        {"output = \"a\\tb\"\n", 1, "output: 改行やタブ"},
        {"output = \"a\\u007F\"\n", 1, "output: 改行やタブ"},
        {"output = \"a\\u0085b\"\n", 1, "output: 改行やタブ"},
        {"[feed]\nfile = \"../atom.xml\"\n", 2,
         "feed.file: \".\" で始まらず \"/\" を含まない、\".xml\" で終わるファイルの名前を指定してください"},
        {"[feed]\nfile = \"feeds/atom.xml\"\n", 2, "feed.file: \".\" で始まらず"},
        {"[feed]\nfile = \"..\"\n", 2, "feed.file: \".\" で始まらず"},
        {"[feed]\nfile = \"\"\n", 2, "feed.file: \".\" で始まらず"},
        {"[feed]\nfile = \".atom.xml\"\n", 2, "feed.file: \".\" で始まらず"},
        {"[feed]\nfile = \".xml\"\n", 2, "feed.file: \".\" で始まらず"},
        {"[feed]\nfile = \"index.html\"\n", 2, "feed.file: \".\" で始まらず"},
        {"[feed]\nfile = \"mirelta.txt\"\n", 2, "feed.file: \".\" で始まらず"},
        {"[feed]\nfile = \"atom.XML\"\n", 2, "feed.file: \".\" で始まらず"},
        {"[feed]\nfile = \"atom\\r.xml\"\n", 2, "feed.file: 改行やタブなどの制御文字は使えません"},
        {"[site]\nurl = \"example.org/diary/\"\n", 2, "site.url: \"http://\" か \"https://\" で始まる"},
        {"[site]\nurl = \"ftp://example.org/\"\n", 2, "site.url: "},
        {"[site]\nurl = \"https://\"\n", 2, "site.url: "},
        {"[site]\nurl = \"https://example.org/my diary/\"\n", 2, "site.url: "},
        // Files copied beside the pages stay inside the working folder; each path is checked.
        {"copy = \"photos\"\n", 1, "copy: 文字列の配列"},
        {"copy = [\"photos\", 3]\n", 1, "copy: 文字列の配列"},
        {"\ncopy = [\"../secret\"]\n", 2, "copy: 作業フォルダの中のファイルかフォルダを"},
        {"copy = [\"photos/../../x\"]\n", 1, "copy: 作業フォルダの中の"},
        {"copy = [\"/etc/passwd\"]\n", 1, "copy: 作業フォルダの中の"},
        {"copy = [\"\"]\n", 1, "copy: 作業フォルダの中の"},
        {"copy = [\".\"]\n", 1, "copy: 作業フォルダの中の"},
        {"copy = [\"a\\nb\"]\n", 1, "copy: 改行やタブなどの制御文字は使えません"},
        {"copy = [\"a\\u0000b\"]\n", 1, "copy: NUL 文字は使えません"},
        {"copy = [\n  \"ok\",\n  \"../no\",\n]\n", 3, "copy: 作業フォルダの中の"},
        // Of several problems the earliest in the file, not the first key in order.
        {"zeta = 1\nencoding = \"x\"\n", 1, "zeta: "},
        {"strict = 1\nencoding = \"x\"\n", 1, "strict: "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.toml);
        // thrownError yields an empty result when the call throws nothing, which ASSERT_TRUE
        // catches before any member is read.
        const auto error = thrownError([&] { parseFolderSettings(row.toml); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), FailureKind::BadSetting);
        EXPECT_EQ(error->file(), "mirelta.toml");
        EXPECT_EQ(error->line(), row.line);
        // Every message begins with a fixed prefix, the file name, the line number followed by 行目,
        // and an opening parenthesis. For example, the row "[index]\nlatest = 0\n" must produce a
        // message that starts with "... mirelta.toml 2行目 (index.latest: 0 は範囲外です".
        const std::string start =
            "設定が正しくありません: mirelta.toml " + std::to_string(row.line) + "行目 (" + row.detail;
        // If what() is shorter than the expected start, substr returns all of it, and the
        // comparison fails instead of reading past the end.
        EXPECT_EQ(std::string(error->what()).substr(0, start.size()), start) << error->what();
    }
}

TEST(FolderSettingsText, WholeMessageForABadWord)
{
    const auto error = thrownError(
        [&] { parseFolderSettings("encoding = \"auto\"\n# how lines become fields\nlines = \"field\"\n"); });
    ASSERT_TRUE(error);
    EXPECT_STREQ(error->what(),
                 "設定が正しくありません: mirelta.toml 3行目 (lines: \"fields\" か \"verbatim\" を指定してください)");
}

// Limits are checked before the parser sees the text: a key of thousands of parts overflowed the
// parser's stack, a huge file took all memory.
TEST(FolderSettingsText, LimitsAreRefusedBeforeParsing)
{
    const std::string keyTooLong =
        "設定が正しくありません: mirelta.toml 3行目 (\".\" で区切ったキーが長すぎます。区切れるのは 16 個までです)";
    // The size refusal names no line, because the text is refused as a whole before any line is
    // looked at.
    const std::string tooLarge =
        "設定が正しくありません: mirelta.toml (64 KiB を超えています。設定ファイルは 64 KiB "
        "(65536 バイト) までです)";
    struct Row {
        const char* name;
        std::string toml;
        std::string message;  // empty: no error
    } rows[] = {
        {"sixteen parts", "\n\n" + dottedKey(16) + " = 1\n",
         "設定が正しくありません: mirelta.toml 3行目 (a: 知らないキーです。使えるキーは copy, encoding, feed, index, "
         "lines, marks, output, pages, publish, search, site, strict, tags です)"},
        {"seventeen parts", "\n\n" + dottedKey(17) + " = 1\n", keyTooLong},
        {"thirty thousand parts", "\n\n" + dottedKey(30000) + " = 1\n", keyTooLong},
        {"in a table header", "\n\n[" + dottedKey(17) + "]\n", keyTooLong},
        {"in an array of tables", "\n\n[[" + dottedKey(17) + "]]\n", keyTooLong},
        {"in an inline table", "\n\nx = { " + dottedKey(17) + " = 1 }\n", keyTooLong},
        {"spaces around the dots", "\n\na . a. a .a .a.a.a.a.a.a.a.a.a.a.a.a.a = 1\n", keyTooLong},
        {"quoted parts", "\n\n\"a\"." + dottedKey(16, "'b'") + " = 1\n", keyTooLong},
        {"Japanese parts", "\n\n" + dottedKey(17, "あ") + " = 1\n", keyTooLong},
        {"after a multi-line string", "x = \"\"\"\n\"\"\"\n" + dottedKey(17) + " = 1\n", keyTooLong},
        {"64 KiB exactly", "# " + std::string(64 * 1024 - 3, 'x') + "\n", ""},
        {"one byte more", "# " + std::string(64 * 1024 - 2, 'x') + "\n", tooLarge},
    };
    // The size rows work out as follows. "# " (2 bytes) plus 65533 x's plus "\n" is exactly 65536
    // bytes and must parse. With 65534 x's the text is 65537 bytes and must be refused.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        try {
            parseFolderSettings(row.toml);
            // A row expecting an error that parses without one fails here, because its message is
            // not empty.
            EXPECT_EQ(row.message, "");
        } catch (const FileError& error) {
            // A row expecting success that throws fails here, because what() is compared with the
            // empty string.
            EXPECT_EQ(error.what(), row.message);
            EXPECT_EQ(error.kind(), FailureKind::BadSetting);
        }
    }
}

class FolderSettingsFile : public ScratchFolder {};

TEST_F(FolderSettingsFile, MissingFileGivesTheDefaultsAndAPresentOneIsParsed)
{
    // With no mirelta.toml in the scratch folder, loading must give exactly the defaults instead
    // of failing.
    EXPECT_EQ(describe(loadFolderSettings(folder_)), describe(FolderSettings{}));
    put("mirelta.toml", "strict = true\n");
    EXPECT_TRUE(loadFolderSettings(folder_).strict);
}

// A file over the limit is refused from its size, unread; the line of a long key is reported
// from a file as from a text.
TEST_F(FolderSettingsFile, LimitsHoldForAFile)
{
    put("mirelta.toml", "");
    // The file is 600 MiB in size but sparse. The test expects it to be refused from its size
    // alone, without its bytes being read into memory.
    fs::resize_file(folder_ / "mirelta.toml", 600u * 1024 * 1024);  // sparse: takes no room
    const auto error = thrownError([&] { loadFolderSettings(folder_); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), FailureKind::BadSetting);
    EXPECT_EQ(error->file(), "mirelta.toml");
    EXPECT_NE(std::string(error->what()).find("64 KiB"), std::string::npos) << error->what();
    put("mirelta.toml", "strict = true\n" + dottedKey(30000) + " = 1\n");
    const auto longKey = thrownError([&] { loadFolderSettings(folder_); });
    ASSERT_TRUE(longKey);
    EXPECT_EQ(longKey->line(), 2);
}

TEST_F(FolderSettingsFile, UnreadableFileFailsLikeOtherInputs)
{
    // A folder standing where the settings file should be must fail as NotAFile, naming
    // mirelta.toml.
    fs::create_directory(folder_ / "mirelta.toml");
    const auto error = thrownError([&] { loadFolderSettings(folder_); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), FailureKind::NotAFile);
    EXPECT_EQ(error->file(), "mirelta.toml");
    fs::remove(folder_ / "mirelta.toml");

    // A FIFO is refused at once, never waited on.
    ASSERT_EQ(::mkfifo((folder_ / "mirelta.toml").c_str(), 0600), 0);
    const auto fifo = thrownError([&] { loadFolderSettings(folder_); });
    ASSERT_TRUE(fifo);
    EXPECT_EQ(fifo->kind(), FailureKind::NotAFile);
    fs::remove(folder_ / "mirelta.toml");

    // Refused by its permission bits, as its owner meets them; once readable, it is read.
    put("mirelta.toml", "strict = true\n");
    // No permission bits at all. The check runs in a child without privileges, because a
    // privileged process can read the file despite its bits.
    fs::permissions(folder_ / "mirelta.toml", fs::perms::none);
    ASSERT_TRUE(handToUnprivileged(folder_));
    // Both results are put into one string, so a single comparison shows whether the refusal, the
    // later read or both went wrong.
    const std::string outcome = inUnprivilegedChild([&] {
        std::string text;
        try {
            loadFolderSettings(folder_);
            text = "no error for an unreadable file";
        } catch (const FileError& error) {
            text = (error.kind() == FailureKind::AccessRefused ? "refused " : "other failure ") + error.file();
        }
        // Read permission is given back inside the child, which then reads the same file
        // successfully; this shows the first failure came from the bits alone.
        fs::permissions(folder_ / "mirelta.toml", fs::perms::owner_read);
        return text + (loadFolderSettings(folder_).strict ? ", then read" : ", then not read");
    });
    EXPECT_EQ(outcome, "refused mirelta.toml, then read");
}

// outputFolder joins a relative output to the working folder given. A "." yields the folder
// itself, "../site" is kept without normalizing, and an absolute path replaces the folder
// entirely.
TEST(FolderSettingsOutput, RelativeOutputIsInsideTheWorkingFolder)
{
    struct Row {
        const char* output;
        const char* expected;
    } rows[] = {
        {".", "/home/me/diary"},
        {"public", "/home/me/diary/public"},
        {"../site", "/home/me/diary/../site"},
        {"/srv/www", "/srv/www"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.output);
        FolderSettings settings;
        settings.output = row.output;
        EXPECT_EQ(settings.outputFolder("/home/me/diary"), fs::path(row.expected));
    }
}

}  // namespace
