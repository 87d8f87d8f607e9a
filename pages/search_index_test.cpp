#include "search_index.h"

#include "field_reader.h"
#include "page_set.h"
#include "run_folder.h"
#include "search_text.h"
#include "test_folder.h"
#include "text_encoding.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

namespace {

namespace fs = std::filesystem;

TEST(SearchText, FoldsWidths)
{
    struct Row {
        const char* in;
        const char* folded;
    } rows[] = {
        {"ＡＢＣ１２３！", "ABC123!"},
        {"ABC", "ABC"},
        {"ｶﾀｶﾅ", "カタカナ"},
        {"ｶﾞｯｺｳ ﾊﾟﾝ ｳﾞｧ ﾜﾞ", "ガッコウ パン ヴァ ヷ"},
        {"カﾞ", "ガ"},               // a half-width mark composes with a full-width letter
        {"ｱﾞ", "ア\u3099"},          // no composed form: the combining mark stays
        {"ﾞ", "\u3099"},             // nothing before it
        {"｢ｰ｣､｡･", "「ー」、。・"},  // the half-width punctuation
        {"a　b\u00A0c", "a b c"},    // the ideographic space and the no-break space
        {"𠮷野家", "𠮷野家"},        // outside the BMP, left as it is
        {"初雪", "初雪"},
        {"abc", "abc"},  // no case folding: the match is exact
        {"\xFF", "\uFFFD"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.in);
        EXPECT_EQ(foldForSearch(row.in), row.folded);
    }
}

TEST(SearchText, PlainTextLeavesTagsOutAndDecodesReferences)
{
    struct Row {
        const char* in;
        const char* plain;
    } rows[] = {
        {"<b>京都</b>へ", "京都へ"},
        {"<a href=\"x.html\">写真</a>", "写真"},
        {"a<!-- メモ <b> -->b", "ab"},
        {"&amp;&lt;&gt;&quot;&apos;", "&<>\"'"},
        {"&#x20BB7;野家 &#26149;", "𠮷野家 春"},
        {"1 < 2 and 3<", "1 < 2 and 3<"},  // no tag
        {"<b unclosed", "<b unclosed"},
        {"&foo; &#0; &#xD800; &#; &", "&foo; &#0; &#xD800; &#; &"},  // no references
        {"&nbsp;", "\u00A0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.in);
        EXPECT_EQ(plainText(row.in), row.plain);
    }
}

TEST(SearchText, QueryWordsAllOccur)
{
    EXPECT_EQ(queryWords(foldForSearch("　京都  雪\t")), (std::vector<std::string>{"京都", "雪"}));
    EXPECT_TRUE(holdsEveryWord("京都は初雪", {"京都", "雪"}));
    EXPECT_FALSE(holdsEveryWord("京都は初雪", {"京都", "花"}));
    EXPECT_FALSE(holdsEveryWord("京都", {}));
}

TEST(SearchDays, ReadsDaysAndParagraphs)
{
    FieldReader reader;
    reader.openBytes(sj("2026,12\r\n前書き\r\n<date>\r\n20261208火\r\n朝\r\n<par>\r\n<b>初雪</b>\r\n二行目\r\n"
                        "<par>\r\n&amp;\r\n<date>\r\n20270101金\r\n<par>\r\n元日\r\n"),
                     "mirelta.txt");
    const std::vector<SearchDay> days = readSearchDays(reader, cp932Encoding());
    ASSERT_EQ(days.size(), 2u);
    EXPECT_EQ(days[0].date, "2026-12-08");
    EXPECT_EQ(days[0].heading, "2026年12月08日（火）");
    EXPECT_EQ(days[0].page, "202612_1.html");
    EXPECT_EQ(days[0].paragraphs, (std::vector<std::string>{"朝", "初雪\n二行目", "&"}));
    EXPECT_EQ(days[1].page, "202701_1.html");
    EXPECT_EQ(days[1].paragraphs, (std::vector<std::string>{"", "元日"}));
    EXPECT_EQ(monthOfDay(days[1]), (PageMonth{2027, 1}));
    EXPECT_EQ(foldedDayText(days[0]), "朝\n初雪\n二行目\n&");
}

// A diary of several years whose days mix the forms a search must find alike.
std::vector<std::pair<PageMonth, std::vector<SearchDay>>> generatedDiary(int years)
{
    const std::vector<std::string> pieces = {
        "初雪",     "雪",     "花",     "花見", "ＡＢＣ", "ABC", "abc",  "ｶﾀｶﾅ",     "カタカナ", "ｶﾞｯｺｳ",
        "ガッコウ", "𠮷野家", "京都",   "東京", "の",     "は",  "を",   "に",       "、",       "。",
        "雨",       "晴れ",   "図書館", "　",   " ",      "ﾊﾟﾝ", "パン", "Ｒｕｓｔ", "Kyoto",    "1999",
        "１９９９", "🍣",      "「",     "」",   "ー",     "ｰ",   "&",    "<",        "\"",       "\\"};
    std::mt19937 random(31);
    std::vector<std::pair<PageMonth, std::vector<SearchDay>>> months;
    for (int year = 2001; year < 2001 + years; ++year)
        for (int month = 1; month <= 12; ++month) {
            std::vector<SearchDay> days;
            for (int d = 1; d <= 28; d += 1 + static_cast<int>(random() % 3)) {
                char date[16], page[16];
                std::snprintf(date, sizeof date, "%04d-%02d-%02d", year, month, d);
                std::snprintf(page, sizeof page, "%04d%02d_1.html", year, month);
                SearchDay day{date, std::string(date) + "（月）", page, {""}};
                const int paragraphs = 1 + static_cast<int>(random() % 3);
                for (int p = 0; p < paragraphs; ++p) {
                    std::string text;
                    const int count = 3 + static_cast<int>(random() % 12);
                    for (int i = 0; i < count; ++i)
                        text += pieces[random() % pieces.size()];
                    day.paragraphs.push_back(text);
                }
                days.push_back(std::move(day));
            }
            months.emplace_back(PageMonth{year, month}, std::move(days));
        }
    return months;
}

std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class SearchIndexFiles : public ScratchFolder {};

// The script's answers, from the files the index writer wrote, are exactly the days a plain scan
// of the folded texts finds, newest first.
TEST_F(SearchIndexFiles, ScriptFindsExactlyWhatAScanFinds)
{
    if (std::system("node --version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "node is not installed";
    const auto months = generatedDiary(6);
    {
        PageSet pages(folder_);
        SearchIndexWriter index(pages, folder_);
        for (const auto& [month, days] : months)
            index.addMonth(month, days);
        index.finish();
        pages.publish();
    }
    std::vector<std::string> queries = {
        "𠮷",   "𠮷野",     "ＡＢＣ",  "ABC",         "abc",        "ｶﾀｶﾅ",     "カタカナ", "雪",
        "初雪", "花",       "京都 雪", "ABC 花 ｶﾀｶﾅ", "ガッコウ",   "ｶﾞｯｺｳ",    "パン",     "ﾊﾟﾝ",
        "Rust", "Ｒｕｓｔ", "1999",    "19991999",    "🍣",          "&",        "<",        "\"",
        "\\",   "「雪",     "ー",      "ｰ",           "　雪　花　", "の は を", "ない",     "雪雪雪雪雪雪雪雪"};
    // And pieces of the days themselves, one to four characters long.
    std::mt19937 random(7);
    for (int i = 0; i < 300; ++i) {
        const auto& days = months[random() % months.size()].second;
        const SearchDay& day = days[random() % days.size()];
        const std::u32string text = foldedCodePoints(day.paragraphs.back());
        const std::size_t length = 1 + random() % 4;
        if (text.size() < length)
            continue;
        std::string query;
        for (char32_t code : text.substr(random() % (text.size() - length + 1), length))
            appendUtf8(query, code);
        queries.push_back(query);
    }

    std::string expected;
    std::ofstream list(folder_ / "queries.txt", std::ios::binary);
    for (const std::string& query : queries) {
        list << query << '\n';
        const std::vector<std::string> words = queryWords(foldForSearch(query));
        std::vector<std::string> dates;
        for (const auto& [month, days] : months)
            for (const SearchDay& day : days)
                if (holdsEveryWord(foldedDayText(day), words))
                    dates.push_back(day.date);
        std::sort(dates.rbegin(), dates.rend());
        expected += std::to_string(dates.size());
        for (const std::string& date : dates)
            expected += " " + date;
        expected += "\n";
    }
    list.close();
    std::ofstream(folder_ / "driver.js") << R"(
const fs = require('fs'), path = require('path');
const dir = process.argv[2];
const api = require(path.join(dir, 'search.js'));
api.setLoader(name => { require(path.join(dir, 'search-' + name + '.js')); return Promise.resolve(); });
const queries = fs.readFileSync(path.join(dir, 'queries.txt'), 'utf8').split('\n').filter(q => q.length > 0);
(async () => {
  let out = '';
  for (const q of queries) {
    const answer = await api.search(q);
    out += [answer.count].concat(answer.days.map(d => d.date)).join(' ') + '\n';
  }
  fs.writeFileSync(path.join(dir, 'answers.txt'), out);
})();
)";
    ASSERT_EQ(std::system(("node " + (folder_ / "driver.js").string() + " " + folder_.string()).c_str()), 0);
    const std::string answers = readAll(folder_ / "answers.txt");
    std::istringstream want(expected), got(answers);
    std::string wantLine, gotLine;
    for (const std::string& query : queries) {
        std::getline(want, wantLine);
        std::getline(got, gotLine);
        EXPECT_EQ(gotLine, wantLine) << "query " << query;
    }
    // The forms found alike, and something found for each.
    const auto countOf = [&](const std::string& query) {
        const auto at = std::find(queries.begin(), queries.end(), query) - queries.begin();
        std::istringstream lines(answers);
        std::string line;
        for (long i = 0; i <= at; ++i)
            std::getline(lines, line);
        return std::stol(line);
    };
    EXPECT_GT(countOf("ABC"), 0);
    EXPECT_EQ(countOf("ABC"), countOf("ＡＢＣ"));
    EXPECT_EQ(countOf("カタカナ"), countOf("ｶﾀｶﾅ"));
    EXPECT_GT(countOf("𠮷"), 0);
    EXPECT_GT(countOf("雪"), countOf("初雪"));
    EXPECT_EQ(countOf("ない"), 0);
}

class SearchRun : public RunFolder {};

TEST_F(SearchRun, IndexCoversTheDiaryAndEveryKeptMonth)
{
    putTemplates();
    put("header_index.txt", "<!-- mirelta:search -->\r\n");
    put("mirelta.toml", "marks = true\n[search]\non = true\n");
    putDiary({{"20261208火", "初雪&#x20BB7;"}, {"20270102土", "ＡＢＣ"}});
    fs::create_directories(folder_ / "archive");
    put("archive/202611.txt", sjLines(diaryLines({{"20261101日", "ｶﾀｶﾅ"}})));
    put("archive/202612.txt", sjLines(diaryLines({{"20261201火", "the diary's month wins"}})));
    run();
    EXPECT_NE(get("index.html").find("<script src=\"search.js\" defer></script>"), std::string::npos);
    const std::string meta = get("search-meta.js");
    EXPECT_EQ(meta, "mireltaSearch.put(\"meta\",{\"shards\":1,\"days\":3,\"years\":[[2026,0,2],[2027,2,1]]});\r\n");
    const std::string days = get("search-days-2026.js");
    EXPECT_NE(days.find("[\"2026-11-01\",\"2026年11月01日（日）\",\"202611_1.html\",[\"\",\"ｶﾀｶﾅ\"]]"),
              std::string::npos);
    EXPECT_NE(days.find("初雪𠮷"), std::string::npos);
    EXPECT_EQ(days.find("wins"), std::string::npos);
    EXPECT_NE(get("search-shard-000.js").find("\"AB\":[2]"), std::string::npos);
    EXPECT_FALSE(get("search.js").empty());
}

TEST_F(SearchRun, OffWritesNoIndexAndAnEmptyMark)
{
    putTemplates();
    put("header_index.txt", "<!-- mirelta:search -->\r\n");
    put("mirelta.toml", "marks = true\n");
    putDiary({{"20261208火", "雪"}});
    run();
    EXPECT_EQ(listing().find("search"), std::string::npos) << listing();
    EXPECT_EQ(crlfLines(get("index.html")).front(), "");
}

}  // namespace
