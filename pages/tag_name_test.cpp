// Tags at the start of a paragraph, and the file names of their pages.

#include "tag_name.h"

#include "tag_links.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>

namespace {

// Each tag gives the expected file name, and the file name gives the tag back. Upper case, '_',
// '-', '.', path separators and each byte of a non-ASCII name are escaped, while a lower-case
// device name such as nul stays as it is.
TEST(TagFileName, NamesFromTags)
{
    const struct Case {
        std::string tag;
        std::string file;
    } cases[] = {
        {"kyoto", "tag-kyoto.html"},
        {"2027", "tag-2027.html"},
        // Upper case is encoded, so no two pages differ only in letter case.
        {"Kyoto", "tag-_4byoto.html"},
        {"_4byoto", "tag-_5f4byoto.html"},
        {"旅行", "tag-_e6_97_85_e8_a1_8c.html"},
        {"𠮷", "tag-_f0_a0_ae_b7.html"},
        {"../etc", "tag-_2e_2e_2fetc.html"},
        {"a\\b", "tag-a_5cb.html"},
        {"CON", "tag-_43_4f_4e.html"},
        {"nul", "tag-nul.html"},
        {"a b.", "tag-a_20b_2e.html"},
        {"a-b", "tag-a_2db.html"},
        {"<script>", "tag-_3cscript_3e.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(tagFileName(c.tag), c.file);
        EXPECT_EQ(tagOfFileName(c.file), c.tag);
    }
}

// Whatever the tag, its page's name is short, plain, unique where case is ignored, and the same
// in every run.
TEST(TagFileName, HostileTagsGiveSafeDistinctNames)
{
    // Device names, dots, path and shell characters, blanks, escapes, half-width and full-width
    // letters, names differing only in case, and a control byte.
    std::vector<std::string> tags = {"con",   "CON",  "Con",      "aux.txt", "COM1",       "LPT9",  ".",
                                     "..",    "...",  "/",        "\\",      "a/b",        "a:b",   "a*b",
                                     "a?b",   "a\"b", "a|b",      "a<b>",    " trailing ", "tab\t", "%2e%2e",
                                     "&amp;", "ｶﾀｶﾅ", "カタカナ", "ＡＢＣ",  "abc",        "ABC",   "\x7f"};
    // Two names sharing their first 200 bytes keep the same 96 encoded bytes and differ only in
    // the hash.
    tags.push_back(std::string(200, 'a'));
    tags.push_back(std::string(200, 'a') + "b");
    // 64 three-byte characters: 96 encoded bytes keep 32 bytes, which end inside the eleventh
    // character, so reading the name back must drop a partial character.
    std::string longJapanese;
    for (int i = 0; i < 64; ++i)
        longJapanese += "旅";
    tags.push_back(longJapanese);
    // Still 64 characters, with the same kept bytes as the name before, so again only the hash
    // tells them apart.
    tags.push_back(longJapanese.substr(3) + "行");
    std::set<std::string> folded;
    for (const std::string& tag : tags) {
        SCOPED_TRACE(tag);
        const std::string file = tagFileName(tag);
        EXPECT_EQ(tagFileName(tag), file);
        EXPECT_TRUE(file.starts_with("tag-")) << file;
        EXPECT_TRUE(file.ends_with(".html")) << file;
        // "tag-", the kept bytes, a dash and 16 hex digits, then ".html".
        EXPECT_LE(file.size(), 4 + kMaxEncodedBytes + 17 + 5) << file;
        // A single dot: the name adds no second extension.
        EXPECT_EQ(std::count(file.begin(), file.end(), '.'), 1) << file;
        for (const char c : file)
            EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.') << file;
        // Lower-casing whole names into a set finds any two tags whose pages would clash on a file
        // system that ignores case.
        std::string lower = file;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        EXPECT_TRUE(folded.insert(lower).second) << "two tags share " << file;
        const std::optional<std::string> back = tagOfFileName(file);
        ASSERT_TRUE(back.has_value()) << file;
        // A shortened tag comes back as a prefix of the tag followed by the ellipsis.
        if (back->ends_with("…"))
            EXPECT_TRUE(tag.starts_with(back->substr(0, back->size() - std::string("…").size()))) << *back;
        else
            EXPECT_EQ(*back, tag);
    }
}

TEST(TagFileName, OtherFileNamesAreNoTagPages)
{
    // Refused: an empty name, upper case, upper-case or cut-off hex, the wrong extension, a hash
    // of the wrong length and a wrong prefix.
    for (const char* name : {"index.html", "tag-.html", "tag-Kyoto.html", "tag-_4B.html", "tag-_4.html", "tag-a.htm",
                             "202701_1.html", "tag-a-0123.html", "xtag-a.html"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(tagOfFileName(name), std::nullopt);
    }
}

// Blanks, ideographic spaces included, may stand before and between tags, and repeated names are
// all listed. Brackets after the text are neither tags nor unclosed, and 65 characters is one too
// many.
TEST(LeadingTags, TagsAtTheStartOfALine)
{
    const struct Case {
        std::string line;
        std::vector<std::string> tags;
        std::string text;  // the line after the tags
        std::optional<std::size_t> unclosed;
    } cases[] = {
        {"[旅行][京都]今日は京都へ。", {"旅行", "京都"}, "今日は京都へ。", std::nullopt},
        {"  [a] [b]　text", {"a", "b"}, "text", std::nullopt},
        {"[ a ]x", {"a"}, "x", std::nullopt},
        {"[a][a]x", {"a", "a"}, "x", std::nullopt},
        {"[<b>太字</b>]x", {"太字"}, "x", std::nullopt},
        {"[R&amp;D]x", {"R&D"}, "x", std::nullopt},
        {"本文 [a]", {}, "本文 [a]", std::nullopt},
        {"[]x", {}, "[]x", std::nullopt},
        {"[ ]x", {}, "[ ]x", std::nullopt},
        {"[a", {}, "[a", 0},
        {"[a][b", {"a"}, "[b", 3},
        {"[a [b]", {}, "[a [b]", 0},
        {"[a]x[b", {"a"}, "x[b", std::nullopt},
        {"[" + std::string(65, 'x') + "]", {}, "[" + std::string(65, 'x') + "]", std::nullopt},
        {"[" + std::string(64, 'x') + "]", {std::string(64, 'x')}, "", std::nullopt},
        {"", {}, "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const LeadingTags found = leadingTags(c.line);
        std::vector<std::string> names;
        for (const LeadingTag& tag : found.tags)
            names.push_back(tag.name);
        EXPECT_EQ(names, c.tags);
        EXPECT_EQ(c.line.substr(found.textStart), c.text);
        EXPECT_EQ(found.unclosed, c.unclosed);
    }
}

// Only leading tags are linked. The link text keeps the brackets' contents as written, and an
// unclosed tag leaves the line unchanged.
TEST(TagLinks, TagTextBecomesLinksAndTheRestStays)
{
    const struct Case {
        std::string line;
        std::string linked;
    } cases[] = {
        {"[旅行][京都]今日は",
         "[<a class=\"tag\" href=\"tag-_e6_97_85_e8_a1_8c.html\">旅行</a>]"
         "[<a class=\"tag\" href=\"tag-_e4_ba_ac_e9_83_bd.html\">京都</a>]今日は"},
        {" [ a ] b", " [<a class=\"tag\" href=\"tag-a.html\"> a </a>] b"},
        {"[R&amp;D]", "[<a class=\"tag\" href=\"tag-_52_26_44.html\">R&amp;D</a>]"},
        {"[a", "[a"},
        {"text [a]", "text [a]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(tagLinkedLine(c.line), c.linked);
    }
}

}  // namespace
