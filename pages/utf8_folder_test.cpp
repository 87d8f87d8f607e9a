// Folders in UTF-8 against their code page 932 twins, the choice of a folder's encoding, and
// inputs that a UTF-8 folder refuses.

#include <map>

#include "diary_check.h"
#include "file_error.h"
#include "folder_encoding.h"
#include "generation_run.h"
#include "latest_days_extractor.h"
#include "run_context.h"
#include "run_folder.h"
#include "run_setup.h"
#include "thrown_error.h"
#include "utf8.h"

namespace {

using Files = std::map<std::string, std::string>;  // name -> bytes

// The folder is emptied first, so pages from an earlier run under the same name cannot leak into
// the next one.
void writeFiles(const std::filesystem::path& folder, const Files& files)
{
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    for (const auto& [name, bytes] : files)
        std::ofstream(folder / name, std::ios::binary) << bytes;
}

// Binary, so CR LF and multi-byte sequences come back byte for byte.
std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The five templates, one Japanese line each, as UTF-8 text.
Files templateTexts()
{
    // Plain UTF-8; asCp932 gives the code page 932 folder, and tuki.txt links to the November page
    // the tests provide.
    return {{"header_tuki.txt", "<html><title>月の日記</title>\r\n"},
            {"footer_tuki.txt", "<p>おわり</p></html>\r\n"},
            {"header_index.txt", "<html><title>最新の日記</title>\r\n"},
            {"footer_index.txt", "<p>おわり</p></html>\r\n"},
            {"tuki.txt", "<a href=\"202611_1.html\">先月</a>\r\n"}};
}

Files asCp932(const Files& utf8Files)
{
    Files files;
    for (const auto& [name, text] : utf8Files)
        files[name] = sj(text);
    return files;
}

// UTF-8 with CR LF. Unlike putDiary it does no conversion, so each caller picks the folder's
// encoding.
std::string diaryText(const std::vector<DiaryDay>& days)
{
    std::string text;
    for (const std::string& line : diaryLines(days))
        text += line + "\r\n";
    return text;
}

class Utf8Folder : public RunFolder {
protected:
    // Runs `files` in a folder of its own; the pages written, each as UTF-8 text read in
    // `encoding`.
    Files runPages(const std::string& name, const Files& files, const TextEncoding& encoding)
    {
        // Each name gets its own subfolder of folder_, so the "reference" and "twin" runs cannot
        // see each other's pages.
        const auto folder = folder_ / name;
        writeFiles(folder, files);
        // A fresh RunState per run, so the encoding chosen by one run does not carry over. It is
        // compared by address with the expected encoding object.
        RunState runState;
        const RunResult result = runGeneration(folder, runState, host, scratch);
        EXPECT_EQ(runState.encoding, &encoding) << name;
        Files pages;
        for (const auto& page : result.pages) {
            const std::string bytes = readFile(page);
            // A UTF-8 folder must get pages that are valid UTF-8 and have no byte order mark.
            if (&encoding == &utf8Encoding()) {
                EXPECT_TRUE(utf8::isValid(bytes)) << page;
                EXPECT_FALSE(bytes.starts_with("\xEF\xBB\xBF")) << page;
            }
            // The feed is UTF-8 whatever the folder's encoding.
            const bool feed = page.extension() == ".xml";
            // Converting every page to UTF-8 lets a code page 932 run and a UTF-8 run be compared
            // as text; pages are keyed by file name.
            pages[page.filename().string()] = feed ? bytes : encoding.toUtf8(bytes);
        }
        return pages;
    }

    // `cp932Files` is a code page 932 folder; `previousPages` name the pages in it that earlier
    // runs wrote. The folder is run as it is and as its UTF-8 twin, each with the earlier pages
    // in code page 932 and in UTF-8: every run gives the same text.
    Files expectTwinsAgree(const Files& cp932Files, const std::vector<std::string>& previousPages)
    {
        const Files expected = runPages("reference", cp932Files, cp932Encoding());
        // At least two pages, so that a run writing nothing cannot pass as agreement.
        EXPECT_GE(expected.size(), 2u);
        // Four runs: folder in code page 932 or UTF-8, crossed with earlier pages in either
        // encoding. A UTF-8 earlier page in a code page 932 folder must still give the same text.
        for (const bool utf8Folder : {false, true}) {
            for (const bool utf8Previous : {false, true}) {
                SCOPED_TRACE(std::string(utf8Folder ? "UTF-8" : "cp932") + " folder, previous pages in " +
                             (utf8Previous ? "UTF-8" : "cp932"));
                Files files;
                for (const auto& [name, bytes] : cp932Files) {
                    const bool previous =
                        std::find(previousPages.begin(), previousPages.end(), name) != previousPages.end();
                    // mirelta.toml is UTF-8 in every folder.
                    const bool convert = name != "mirelta.toml" && (previous ? utf8Previous : utf8Folder);
                    // Conversion is from code page 932 bytes to UTF-8; unconverted files stay as
                    // given.
                    files[name] = convert ? cp932::toUtf8(bytes) : bytes;
                }
                // The expected encoding follows the folder's own files, not the earlier pages.
                EXPECT_EQ(runPages("twin", files, utf8Folder ? utf8Encoding() : cp932Encoding()), expected);
            }
        }
        return expected;
    }
};

TEST_F(Utf8Folder, SampleTwinsGiveTheSameText)
{
    Files files;
    // Only regular files of the example folder are copied.
    for (const auto& entry : std::filesystem::directory_iterator(MIRELTA_EXAMPLES))
        if (entry.is_regular_file())
            files[entry.path().filename().string()] = readFile(entry.path());
    // The example must carry an earlier month page for the previous-page handling to be exercised.
    ASSERT_TRUE(files.contains("202611_1.html"));
    expectTwinsAgree(files, {"202611_1.html"});
}

TEST_F(Utf8Folder, GeneratedDiaryTwinsGiveTheSameText)
{
    // The previous month's page, as a code page 932 run writes it.
    const std::vector<DiaryDay> november = {{"20261127金", "紅葉を見に行った。"},
                                            {"20261128土", "ｶﾀｶﾅ と 漢字、①②、～。"},
                                            {"20261129日", "\"引用, そのまま\" 後ろ"},
                                            {"20261130月", "  先頭の空白,読点のあと"}};
    // A first code page 932 run over November's diary writes the earlier page. runPages hands it
    // back as UTF-8, so it is converted back to code page 932 below.
    Files previous = asCp932(templateTexts());
    previous["mirelta.txt"] = sj(diaryText(november));
    const std::string novemberPage = runPages("november", previous, cp932Encoding()).at("202611_1.html");

    // Each row is a December diary run against that November page. The half-width weekday "ﾓ" is
    // one byte in code page 932 but three in UTF-8.
    struct Row {
        const char* what;
        std::vector<DiaryDay> days;
    } rows[] = {
        {"reaching into the previous month", {{"20261201火", "雨。図書館へ。"}, {"20261202水", "晴れ。"}}},
        {"weekdays of one and of three bytes", {{"20261203ﾓ", "半角の曜日"}, {"20261204金", "全角の曜日"}}},
        {"commas, quotes and blanks", {{"20261201火", "一,二,三"}, {"20261202水", "\"a,b\"c,  d"}}},
        {"one month only", {{"20261215火", "髙橋さんと会った。"}, {"20261220日", "€ は書けない"}}},
        {"a day that looks like a header", {{"20261201火", "<h4>見出し"}, {"20261202水", "<end>"}}},
        {"crossing into a new month",
         {{"20261230水", "大掃除。"}, {"20261231木", "年越し。"}, {"20270101金", "元日。"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Files files = asCp932(templateTexts());
        files["mirelta.txt"] = sj(diaryText(row.days));
        files["202611_1.html"] = cp932::fromUtf8(novemberPage);
        // A site URL makes the run write atom.xml, checked below. mirelta.toml stays UTF-8 in
        // every twin.
        files["mirelta.toml"] = "[site]\nurl = \"https://example.org/diary/\"\ntitle = \"日記\"\n";
        EXPECT_TRUE(expectTwinsAgree(files, {"202611_1.html"}).contains("atom.xml"));
    }
}

TEST_F(Utf8Folder, CharacterThatCodePage932CannotHoldBecomesAReference)
{
    // A UTF-8 page of last month read into a code page 932 folder.
    Files files = asCp932(templateTexts());
    files["mirelta.txt"] = sj(diaryText({{"20261201火", "雨。"}}));
    // A UTF-8 earlier page in a code page 932 folder. 😀 (U+1F600) and é (U+E9) must reach
    // index.html as hexadecimal character references.
    files["202611_1.html"] = "<h4><a name=\"2026-11-30\">2026年11月30日</a>（月）</h4>\r\n😀 と é\r\n<end>\r\n";
    const Files pages = runPages("cp932", files, cp932Encoding());
    EXPECT_NE(pages.at("index.html").find("&#x1F600; と &#xE9;\r\n"), std::string::npos);
}

TEST_F(Utf8Folder, ByteOrderMarksAreNotText)
{
    Files files = templateTexts();
    files["mirelta.txt"] = diaryText({{"20261201火", "雨。"}});
    const Files plain = runPages("plain", files, utf8Encoding());
    // Every file, the diary included, gets the UTF-8 byte order mark. The pages must match the
    // unmarked folder's and the folder must still count as UTF-8.
    for (auto& [name, text] : files)
        text = "\xEF\xBB\xBF" + text;
    EXPECT_EQ(runPages("marked", files, utf8Encoding()), plain);
}

TEST_F(Utf8Folder, EncodingOfTheFolder)
{
    const std::string ascii = "<date>\r\n20261201\r\nrain\r\n";
    const std::string utf8Diary = diaryText({{"20261201火", "雨"}});
    // Each row adds its templates over five one-line ASCII ones and expects the encoding chosen
    // for the folder. A set encoding wins over what the bytes suggest, and "auto" decides from the
    // bytes.
    struct Row {
        const char* what;
        std::string settings;
        std::string diary;
        Files templates;  // over one-line ASCII templates
        const char* expected;
    } rows[] = {
        {"UTF-8 diary", "", utf8Diary, {}, "utf-8"},
        {"code page 932 diary", "", sj(utf8Diary), {}, "cp932"},
        {"byte order mark over ASCII", "", "\xEF\xBB\xBF" + ascii, {}, "utf-8"},
        {"ASCII everywhere", "", ascii, {}, "cp932"},
        {"ASCII diary, a UTF-8 template", "", ascii, {{"tuki.txt", "先月\r\n"}}, "utf-8"},
        {"ASCII diary, a template in each",
         "",
         ascii,
         {{"tuki.txt", "先月\r\n"}, {"footer_index.txt", sj("完")}},
         "cp932"},
        {"ASCII diary, a template missing", "", ascii, {{"tuki.txt", ""}}, "cp932"},
        {"UTF-8 split at the end of a read",
         "",
         ascii + std::string(65535 - ascii.size() - 1, 'x') + "日",
         {},
         "utf-8"},
        {"sequence cut short at the end", "", ascii + "\xE6\x97", {}, "cp932"},
        {"surrogate written as UTF-8", "", ascii + "\xED\xA0\x80", {}, "cp932"},
        {"set to code page 932", "encoding = \"cp932\"\n", utf8Diary, {}, "cp932"},
        {"set to UTF-8", "encoding = \"utf-8\"\n", ascii, {}, "utf-8"},
        {"set to auto", "encoding = \"auto\"\n", utf8Diary, {}, "utf-8"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Files files;
        for (const char* name : {"header_tuki", "footer_tuki", "header_index", "footer_index", "tuki"})
            files[std::string(name) + ".txt"] = "<!-- -->\r\n";
        for (const auto& [name, bytes] : row.templates)
            files[name] = bytes;
        // An empty tuki.txt in a row means the template is missing, not empty.
        if (row.templates.contains("tuki.txt") && row.templates.at("tuki.txt").empty())
            files.erase("tuki.txt");
        files["mirelta.txt"] = row.diary;
        // Rows without settings have no mirelta.toml at all.
        if (!row.settings.empty())
            files["mirelta.toml"] = row.settings;
        writeFiles(folder_, files);
        // The encoding is decided from the folder's files and the loaded setting, without a run.
        const TextEncoding& text = folderEncoding(folder_, loadFolderSettings(folder_).encoding);
        EXPECT_EQ(text.name(), row.expected);
    }
}

// What a UTF-8 folder refuses fails the run naming the file and line, and writes nothing.
TEST_F(Utf8Folder, InputsThatAreNotUtf8Fail)
{
    struct Row {
        const char* what;
        const char* file;
        std::string bytes;
        FailureKind kind;
        long line;
    } rows[] = {
        {"diary content", "mirelta.txt", "<date>\r\n20261201火\r\n<par>\r\n\x93\xFA\r\n", FailureKind::NotUtf8, 4},
        {"diary date", "mirelta.txt", "<date>\r\n20261201\x89\xCE\r\n", FailureKind::NotUtf8, 2},
        {"month header", "header_tuki.txt", "<html>\r\n<title>\x93\xFA</title>\r\n", FailureKind::NotUtf8, 2},
        {"month list", "tuki.txt", "\xFF", FailureKind::NotUtf8, 1},
        {"index footer, after a comma", "footer_index.txt", "a\r\nb,c\xC3", FailureKind::NotUtf8, 2},
        {"UTF-16 little end first", "mirelta.txt", std::string("\xFF\xFE<\0d\0", 6), FailureKind::Utf16Text, 1},
        {"UTF-16 big end first", "mirelta.txt", std::string("\xFE\xFF\0<\0d", 6), FailureKind::Utf16Text, 1},
    };
    // Each row runs with UTF-8 set and then with no setting. Without one, only the UTF-16 rows
    // still fail.
    for (const std::string settings : {"encoding = \"utf-8\"\n", ""}) {
        for (const Row& row : rows) {
            if (settings.empty() && row.kind == FailureKind::NotUtf8)
                continue;  // left to decide, such a folder is code page 932
            SCOPED_TRACE(row.what + (" / " + settings));
            Files files = templateTexts();
            files["mirelta.txt"] = diaryText({{"20261201火", "雨"}});
            // mirelta.toml is written even when empty.
            files["mirelta.toml"] = settings;
            files[row.file] = row.bytes;
            writeFiles(folder_, files);
            const auto error = thrownError([&] { run(); });
            ASSERT_TRUE(error);
            EXPECT_EQ(error->kind(), row.kind);
            EXPECT_EQ(error->file(), row.file);
            EXPECT_EQ(error->line(), row.line);
            // A failed run writes neither the index nor the December page.
            EXPECT_FALSE(std::filesystem::exists(folder_ / "index.html"));
            EXPECT_FALSE(std::filesystem::exists(folder_ / "202612_1.html"));
        }
    }
}

TEST_F(Utf8Folder, PreviousPageConvertedWholeWhenItsFieldsComeInParts)
{
    // Last month's page in code page 932, read into a UTF-8 run with a long line in parts, so
    // that part boundaries fall inside characters (the day header, shorter, comes whole).
    std::string line;
    // Eight copies of a line mixing half-width katakana and kanji make a line long enough to be
    // read in several parts.
    for (int i = 0; i < 8; ++i)
        line += "十一月も終わり。ｶﾀｶﾅと漢字の、とても長い行。";
    const std::string block = "<h4><a name=\"2026-11-30\">2026年11月30日</a>（月）</h4>\r\n" + line + "\r\n";
    put("202611_1.html", sj(block + "<end>\r\n"));
    // A December page holding the 2026-12-01 day, which the extractor runs against.
    put("202612_1.html", "<h4><a name=\"2026-12-01\">x</a>\r\n<end>\r\n");
    // Small limits (60–63, 77) move the part boundaries through different bytes of multi-byte
    // characters; 1 << 20 holds the whole line at once.
    for (std::size_t maxHeld : {60u, 61u, 62u, 63u, 77u, 1u << 20}) {
        SCOPED_TRACE(maxHeld);
        RunState runState;
        ScratchTexts texts;
        // The context is set up by hand as a run would: UTF-8 encoding, the input rules, the held
        // limit, then the month file and last date the extractor reads.
        RunContext context(folder_, runState, host, texts);
        runState.encoding = &utf8Encoding();
        context.input.setRules(inputRules(context));
        context.input.setMaxHeldBytes(maxHeld);
        runState.monthFile = "202612_1.html";
        runState.lastDate = {"2026", "12", "01", "火", 2};
        LatestDaysExtractor(context, folder_ / "202612_1.html").collect();
        // The code page 932 block must come out whole and correctly converted, whatever the part
        // size.
        EXPECT_NE(texts.collectedDays().find(block), std::string::npos) << texts.collectedDays();
    }
}

TEST_F(Utf8Folder, CheckReadsTheFolderAsARunDoes)
{
    // In UTF-8 the weekday is one character of three bytes; a byte that is not UTF-8 is an
    // error of the check, as it fails a run.
    Files files = templateTexts();
    files["mirelta.txt"] = "<date>\r\n20261201火\r\n<par>\r\n雨\x93\r\n";
    files["mirelta.toml"] = "encoding = \"utf-8\"\nlines = \"verbatim\"\n";
    writeFiles(folder_, files);
    CollectingReporter reporter;
    checkDiary(folder_, reporter);
    // The check reports the bad byte as one problem instead of throwing.
    ASSERT_EQ(reporter.problems.size(), 1u);
    // Column 2, though 雨 takes three bytes: the column counts characters. Only the first 40 bytes
    // are compared.
    EXPECT_EQ(formatProblem(reporter.problems[0], "mirelta.txt").substr(0, 40),
              std::string("mirelta.txt:4:2: error: utf-8の文字でないバイト 0x93").substr(0, 40));
    // A run over the same folder fails where the check only reported.
    EXPECT_THROW(run(), FileError);
}

}  // namespace
