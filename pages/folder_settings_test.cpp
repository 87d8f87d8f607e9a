#include "folder_settings.h"

#include <unistd.h>

#include <functional>
#include <optional>

#include "file_error.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

// Every setting on one line, so that a table row shows the whole result when it differs.
std::string describe(const FolderSettings& s)
{
    const char* encodings[] = {"auto", "cp932", "utf-8"};
    const char* lines[] = {"fields", "verbatim"};
    return std::string("encoding=") + encodings[static_cast<int>(s.encoding)] +
           " lines=" + lines[static_cast<int>(s.lines)] + " output=" + s.output.string() +
           " strict=" + (s.strict ? "true" : "false") + " publish=" + s.publish + " site.url=" + s.site.url +
           " site.title=" + s.site.title + " site.author=" + s.site.author + " feed.file=" + s.feed.file;
}

class FolderSettingsFile : public ScratchFolder {};

TEST_F(FolderSettingsFile, ReadsEveryKeyAndKeepsTheDefaultsOfTheOthers)
{
    struct Row {
        const char* name;
        std::optional<std::string> toml;  // nullopt: no mirelta.toml at all
        std::function<void(FolderSettings&)> expect;
    } rows[] = {
        {"no file", std::nullopt, [](FolderSettings&) {}},
        {"empty file", "", [](FolderSettings&) {}},
        {"comments and blank lines", "# settings\n\n   # none yet\n\n", [](FolderSettings&) {}},
        {"every default written out",
         "encoding = \"auto\"  # auto | cp932 | utf-8\nlines = \"fields\"\noutput = \".\"\nstrict = false\n"
         "publish = \"\"\n[site]\nurl = \"\"\ntitle = \"\"\nauthor = \"\"\n[feed]\nfile = \"atom.xml\"\n",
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
        {"cp932", "encoding = \"cp932\"\n", [](FolderSettings& s) { s.encoding = EncodingSetting::Cp932; }},
        {"dotted keys and an inline table", "site.url = \"http://example.org/\"\nfeed = { file = \"d.atom\" }\n",
         [](FolderSettings& s) {
             s.site.url = "http://example.org/";
             s.feed.file = "d.atom";
         }},
        {"byte order mark and CR LF", "\xEF\xBB\xBFstrict = true\r\noutput = '/srv/www'\r\n",
         [](FolderSettings& s) {
             s.strict = true;
             s.output = "/srv/www";
         }},
        {"scheme in capitals, output outside", "output = \"../site\"\n[site]\nurl = \"HTTPS://Example.org\"\n",
         [](FolderSettings& s) {
             s.output = "../site";
             s.site.url = "HTTPS://Example.org";
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove(folder_ / "mirelta.toml");
        if (row.toml)
            put("mirelta.toml", *row.toml);
        FolderSettings expected;
        row.expect(expected);
        EXPECT_EQ(describe(loadFolderSettings(folder_)), describe(expected));
    }
}

TEST_F(FolderSettingsFile, BadFileNamesTheLineAndTheKey)
{
    struct Row {
        std::string toml;
        long line;
        std::string detail;  // the start of the text in parentheses
    } rows[] = {
        // Not TOML at all.
        {"strict = true\nstrict =\n", 2, "TOML として読めません"},
        {"output = \"a\"\n\noutput = \"b\"\n", 3, "TOML として読めません"},
        {"title = \"\xFF\"\n", 1, "TOML として読めません"},
        // Unknown keys, at the top, in a table, as a table; a quoted key is shown quoted.
        {"# mine\noutptu = \"public\"\n", 2, "outptu: 知らないキーです。使えるキーは encoding, feed, lines, output, "},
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
        // Bad values.
        {"encoding = \"utf8\"\n", 1, "encoding: \"auto\"、\"cp932\"、\"utf-8\" のどれかを指定してください"},
        {"encoding = \"UTF-8\"\n", 1, "encoding: \"auto\""},
        {"output = \"\"\n", 1, "output: 空にはできません"},
        {"publish = \"echo a\\u0000b\"\n", 1, "publish: NUL 文字は使えません"},
        {"[feed]\nfile = \"../atom.xml\"\n", 2, "feed.file: \"/\" を含まないファイルの名前"},
        {"[feed]\nfile = \"feeds/atom.xml\"\n", 2, "feed.file: \"/\" を含まないファイルの名前"},
        {"[feed]\nfile = \"..\"\n", 2, "feed.file: "},
        {"[feed]\nfile = \"\"\n", 2, "feed.file: "},
        {"[site]\nurl = \"example.org/diary/\"\n", 2, "site.url: \"http://\" か \"https://\" で始まる"},
        {"[site]\nurl = \"ftp://example.org/\"\n", 2, "site.url: "},
        {"[site]\nurl = \"https://\"\n", 2, "site.url: "},
        {"[site]\nurl = \"https://example.org/my diary/\"\n", 2, "site.url: "},
        // Of several problems the earliest in the file, not the first key in order.
        {"zeta = 1\nencoding = \"x\"\n", 1, "zeta: "},
        {"strict = 1\nencoding = \"x\"\n", 1, "strict: "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.toml);
        put("mirelta.toml", row.toml);
        try {
            loadFolderSettings(folder_);
            ADD_FAILURE() << "no error";
        } catch (const FileError& error) {
            EXPECT_EQ(error.kind(), FailureKind::BadSetting);
            EXPECT_EQ(error.file(), "mirelta.toml");
            EXPECT_EQ(error.line(), row.line);
            const std::string start =
                "設定が正しくありません: mirelta.toml " + std::to_string(row.line) + "行目 (" + row.detail;
            EXPECT_EQ(std::string(error.what()).substr(0, start.size()), start) << error.what();
        }
    }
}

TEST_F(FolderSettingsFile, WholeMessageForABadWord)
{
    put("mirelta.toml", "encoding = \"auto\"\n# how lines become fields\nlines = \"field\"\n");
    try {
        loadFolderSettings(folder_);
        FAIL() << "no error";
    } catch (const FileError& error) {
        EXPECT_STREQ(
            error.what(),
            "設定が正しくありません: mirelta.toml 3行目 (lines: \"fields\" か \"verbatim\" を指定してください)");
    }
}

TEST_F(FolderSettingsFile, UnreadableFileFailsLikeOtherInputs)
{
    fs::create_directory(folder_ / "mirelta.toml");
    try {
        loadFolderSettings(folder_);
        ADD_FAILURE() << "no error for a folder";
    } catch (const FileError& error) {
        EXPECT_EQ(error.kind(), FailureKind::NotAFile);
        EXPECT_EQ(error.file(), "mirelta.toml");
    }
    fs::remove(folder_ / "mirelta.toml");

    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    put("mirelta.toml", "strict = true\n");
    fs::permissions(folder_ / "mirelta.toml", fs::perms::none);
    try {
        loadFolderSettings(folder_);
        ADD_FAILURE() << "no error for an unreadable file";
    } catch (const FileError& error) {
        EXPECT_EQ(error.kind(), FailureKind::AccessRefused);
        EXPECT_EQ(error.file(), "mirelta.toml");
    }
}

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
