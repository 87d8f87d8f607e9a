/*
 * Tests decideFolderEncoding, folderEncoding and pageEncoding, both on files written into a
 * scratch folder and on the sample folders. Each table-driven case puts mirelta.txt,
 * header_tuki.txt, header_index.txt and tuki.txt, decides with the row's setting, and compares
 * three things: the chosen encoding's name, the declared charsets rendered one per line in file
 * order, and the object that folderEncoding returns. `put` and `folder_` come from ScratchFolder,
 * since FolderEncodingTest adds nothing of its own.
 */
#include "folder_encoding.h"

#include <optional>

#include "file_error.h"
#include "test_folder.h"

namespace {

namespace fs = std::filesystem;

// "none" stands for a null encoding, so a row can expect a declaration that names no known
// encoding, as with euc-jp.
std::string nameOf(const TextEncoding* encoding)
{
    return encoding == nullptr ? "none" : std::string(encoding->name());
}

// The declarations on one line each: "file:line charset -> encoding".
std::string describe(const std::vector<DeclaredCharset>& declared)
{
    std::string text;
    for (const DeclaredCharset& charset : declared)
        text += charset.file + ":" + std::to_string(charset.line) + " " + charset.charset + " -> " +
                nameOf(charset.encoding) + "\n";
    return text;
}

// The Shift_JIS tag is in upper case with a mixed-case charset; rows expect "shift_jis", so tag
// and attribute names match without case and the charset is reported lowered.
const std::string kUtf8Meta = "<meta charset=\"utf-8\">\n";
const std::string kSjisMeta = "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=Shift_JIS\">\n";

class FolderEncodingTest : public ScratchFolder {};

// A diary of ASCII only leaves the choice to the templates: what their header declares decides
// before their bytes do. A diary whose bytes decide is not overruled by any declaration.
TEST_F(FolderEncodingTest, DeclaredCharsetDecidesWhereTheDiaryLeavesItOpen)
{
    // Every byte is below 0x80, so the diary alone leaves the choice open.
    const std::string asciiDiary = "<date>\n20261201\n<par>\nhello\n";
    // monthList holds UTF-8 Japanese text in some rows, so the templates' bytes can decide when no
    // agreeing declaration does.
    struct Row {
        const char* name;
        std::string diary;
        std::string monthHeader;
        std::string indexHeader;
        std::string monthList;  // tuki.txt
        EncodingSetting setting;
        std::string expected;
        std::string declared;
    } rows[] = {
        {"ASCII diary, templates declaring utf-8", asciiDiary, "<head>\n" + kUtf8Meta, kUtf8Meta, "",
         EncodingSetting::Auto, "utf-8", "header_tuki.txt:2 utf-8 -> utf-8\nheader_index.txt:1 utf-8 -> utf-8\n"},
        {"ASCII diary, Shift_JIS declared in UTF-8 looking templates", asciiDiary, kSjisMeta, kSjisMeta,
         "<li>日記</li>\n", EncodingSetting::Auto, "cp932",
         "header_tuki.txt:1 shift_jis -> cp932\nheader_index.txt:1 shift_jis -> cp932\n"},
        {"one declaration is enough", asciiDiary, "<p>\n<meta\n  charset='Windows-31J' />\n", "", "",
         EncodingSetting::Auto, "cp932", "header_tuki.txt:2 windows-31j -> cp932\n"},
        {"cp932 and x-sjis agree", asciiDiary, "<meta charset=cp932>", "<meta charset=\"X-SJIS\">", "<li>日記</li>\n",
         EncodingSetting::Auto, "cp932", "header_tuki.txt:1 cp932 -> cp932\nheader_index.txt:1 x-sjis -> cp932\n"},
        {"disagreeing declarations leave it to the bytes", asciiDiary, kUtf8Meta, kSjisMeta, "<li>日記</li>\n",
         EncodingSetting::Auto, "utf-8", "header_tuki.txt:1 utf-8 -> utf-8\nheader_index.txt:1 shift_jis -> cp932\n"},
        {"an unknown charset leaves it to the bytes", asciiDiary, "<meta charset=\"euc-jp\">", "", "<li>日記</li>\n",
         EncodingSetting::Auto, "utf-8", "header_tuki.txt:1 euc-jp -> none\n"},
        {"no declaration: the bytes as before", asciiDiary, "<title>x</title>", "", "<li>日記</li>\n",
         EncodingSetting::Auto, "utf-8", ""},
        {"no declaration, ASCII only: code page 932 as before", asciiDiary, "", "", "", EncodingSetting::Auto, "cp932",
         ""},
        {"commented out, or not a meta tag", asciiDiary,
         "<!-- <meta charset=\"utf-8\"> -->\n<metadata charset=\"utf-8\">\n<p>charset=utf-8</p>\n",
         "<meta name=\"x\" content=\"text/html; charset=utf-8\">\n", "", EncodingSetting::Auto, "cp932", ""},
        {"a Japanese code page 932 diary decides as before", sj("<date>\n20261201\n<par>\n日記\n"), kUtf8Meta,
         kUtf8Meta, "", EncodingSetting::Auto, "cp932",
         "header_tuki.txt:1 utf-8 -> utf-8\nheader_index.txt:1 utf-8 -> utf-8\n"},
        {"a Japanese UTF-8 diary decides as before", "<date>\n20261201\n<par>\n日記\n", kSjisMeta, kSjisMeta, "",
         EncodingSetting::Auto, "utf-8",
         "header_tuki.txt:1 shift_jis -> cp932\nheader_index.txt:1 shift_jis -> cp932\n"},
        {"a set encoding is kept, declarations still listed", asciiDiary, kUtf8Meta, "", "", EncodingSetting::Cp932,
         "cp932", "header_tuki.txt:1 utf-8 -> utf-8\n"},
    };
    // Every row puts all four files, empty ones included, rather than only the files it cares
    // about.
    for (const Row& row : rows) {
        // Labels any failure inside the loop with the row's name.
        SCOPED_TRACE(row.name);
        put("mirelta.txt", row.diary);
        put("header_tuki.txt", row.monthHeader);
        put("header_index.txt", row.indexHeader);
        put("tuki.txt", row.monthList);
        const EncodingDecision decision = decideFolderEncoding(folder_, row.setting);
        EXPECT_EQ(nameOf(decision.encoding), row.expected);
        EXPECT_EQ(describe(decision.declared), row.declared);
        // Compared by address: folderEncoding must hand back the very object the decision chose,
        // and a second decision on the same files must pick it again.
        EXPECT_EQ(&folderEncoding(folder_, row.setting), decision.encoding);
    }
}

// The fault this prevents: templates of ASCII only that declare UTF-8 made an ASCII diary's
// folder code page 932, and last month's UTF-8 page was then read in one encoding and the new
// page written in another.
TEST_F(FolderEncodingTest, PreviousUtf8PageMatchesAFolderDeclaringUtf8)
{
    // An ASCII-only diary with templates declaring UTF-8 and last month's page holding UTF-8
    // bytes.
    put("mirelta.txt", "<date>\n20261201\n<par>\nhello\n");
    put("header_tuki.txt", kUtf8Meta);
    put("header_index.txt", kUtf8Meta);
    put("202611_1.html", "<p>先月の日記</p>\n");
    const TextEncoding& folder = folderEncoding(folder_, EncodingSetting::Auto);
    EXPECT_EQ(folder.name(), "utf-8");
    // The page looks UTF-8, and the folder, decided by the declarations, is UTF-8 too; both must
    // be the same object.
    EXPECT_EQ(&pageEncoding(folder_ / "202611_1.html", "202611_1.html", folder), &folder);
}

TEST(FolderEncodingSamples, SampleFoldersDecideAsBefore)
{
    struct Row {
        const char* folder;
        const char* expected;
        const char* declared;
    } rows[] = {
        {MIRELTA_EXAMPLES, "cp932", "header_tuki.txt:3 shift_jis -> cp932\nheader_index.txt:3 shift_jis -> cp932\n"},
        {MIRELTA_EXAMPLES "-utf8", "utf-8", "header_tuki.txt:3 utf-8 -> utf-8\nheader_index.txt:3 utf-8 -> utf-8\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.folder);
        const EncodingDecision decision = decideFolderEncoding(row.folder, EncodingSetting::Auto);
        EXPECT_EQ(nameOf(decision.encoding), row.expected);
        EXPECT_EQ(describe(decision.declared), row.declared);
    }
}

}  // namespace
