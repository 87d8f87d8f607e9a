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
        // Broken three-byte forms: each of their bytes is U+FFFD on its own, and reading goes on.
        {"\xE3\x81", "\uFFFD\uFFFD"},  // cut short at the end
        {"\xE3\x81"
         "a",
         "\uFFFD\uFFFDa"},                           // cut short before a letter
        {"\xED\xA0\x80雪", "\uFFFD\uFFFD\uFFFD雪"},  // a surrogate
        {"\xE0\x80\xAF", "\uFFFD\uFFFD\uFFFD"},      // overlong (a slash)
        {"\xE3\xC1\x82", "\uFFFD\uFFFD\uFFFD"},      // a lead where a continuation goes
        {"\xEF\xBD\xB6\xEF\xBE\x9E", "ガ"},          // ｶﾞ written out byte by byte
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
        // Marks past the first sixteen bytes, and at the edges of sixteen-byte blocks.
        {"0123456789abcdefghij<b>京都</b>0123456789abcdef&amp;x", "0123456789abcdefghij京都0123456789abcdef&x"},
        {"0123456789abcde<i>0123456789abcde&lt;0123456789abcdef", "0123456789abcde0123456789abcde<0123456789abcdef"},
        {"長い長い長い長い長い長い長い長い長い長い&gt;", "長い長い長い長い長い長い長い長い長い長い>"},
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

class SearchIndexFiles : public ScratchFolder {
protected:
    bool haveNode() { return std::system("node --version > /dev/null 2>&1") == 0; }

    void writeIndex(const std::vector<std::pair<PageMonth, std::vector<SearchDay>>>& months)
    {
        PageSet pages(folder_);
        SearchIndexWriter index(folder_);
        for (const auto& [month, days] : months)
            index.addMonth(month, days);
        index.finish();
        index.handTo(pages);
        pages.publish();
    }

    // Runs `body` in node with `api` (search.js of the folder) and `loaded` (the files the
    // script loaded, in order) defined; returns what it writes to out.txt.
    std::string runNode(const std::string& body)
    {
        std::ofstream(folder_ / "driver.js") << R"(
const fs = require('fs'), path = require('path');
const dir = process.argv[2];
const api = require(path.join(dir, 'search.js'));
const loaded = [];
api.setLoader(name => {
  const file = path.join(dir, 'search-' + name + '.js');
  loaded.push(name);
  delete require.cache[file];
  require(file);
  return Promise.resolve();
});
const queries = fs.readFileSync(path.join(dir, 'queries.txt'), 'utf8').split('\n').filter(q => q.length > 0);
(async () => {
  let out = '';
)" << body << R"(
  fs.writeFileSync(path.join(dir, 'out.txt'), out);
})();
)";
        EXPECT_EQ(std::system(("node " + (folder_ / "driver.js").string() + " " + folder_.string()).c_str()), 0);
        return readAll(folder_ / "out.txt");
    }
};

// The script's answers, from the files the index writer wrote, are exactly the days a plain scan
// of the folded texts finds, newest first, with that count.
TEST_F(SearchIndexFiles, ScriptFindsExactlyWhatAScanFinds)
{
    if (!haveNode())
        GTEST_SKIP() << "node is not installed";
    const auto months = generatedDiary(6);
    writeIndex(months);
    std::vector<std::string> queries = {
        "𠮷",   "𠮷野",     "ＡＢＣ",  "ABC",         "abc",        "ｶﾀｶﾅ",     "カタカナ", "雪",
        "初雪", "花",       "京都 雪", "ABC 花 ｶﾀｶﾅ", "ガッコウ",   "ｶﾞｯｺｳ",    "パン",     "ﾊﾟﾝ",
        "Rust", "Ｒｕｓｔ", "1999",    "19991999",    "🍣",          "&",        "<",        "\"",
        "\\",   "「雪",     "ー",      "ｰ",           "　雪　花　", "の は を", "ない",     "雪雪雪雪雪雪雪雪"};
    // And pieces of the days themselves, one to four characters long, and longer ones (a long
    // word looks up only some of its pairs).
    std::mt19937 random(7);
    for (int i = 0; i < 400; ++i) {
        const auto& days = months[random() % months.size()].second;
        const SearchDay& day = days[random() % days.size()];
        const std::u32string text = foldedCodePoints(day.paragraphs.back());
        const std::size_t length = i < 300 ? 1 + random() % 4 : 5 + random() % 12;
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
    const std::string answers = runNode(R"(
  let shards = '';
  for (const q of queries) {
    loaded.length = 0;
    api.reset();
    const answer = await api.search(q);
    out += [answer.count].concat(answer.days.map(d => d.date)).join(' ') + '\n';
    shards += loaded.filter(n => n.startsWith('shard-')).length + '\n';
  }
  fs.writeFileSync(path.join(dir, 'shards.txt'), shards);)");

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
    // A word, however long, loads at most three shards.
    std::istringstream shards(readAll(folder_ / "shards.txt"));
    for (const std::string& query : queries) {
        int loaded = 0;
        shards >> loaded;
        if (queryWords(foldForSearch(query)).size() == 1) {
            EXPECT_LE(loaded, 3) << "query " << query;
        }
    }
}

// A common query loads the meta file, its shards and only the newest months that hold the days
// shown, not the whole diary; a word of two characters or fewer is counted from the index alone.
// The day lists of keys held by thousands of days (a digit and a comma each, written a piece at
// a time), with differences of one digit and of two, come out whole in their shard.
TEST_F(SearchIndexFiles, LongDayListsAreWrittenWhole)
{
    std::vector<std::pair<PageMonth, std::vector<SearchDay>>> months;
    for (int m = 0; m < 200; ++m) {
        const PageMonth month{2000 + m / 12, 1 + m % 12};
        std::vector<SearchDay> days;
        for (int d = 1; d <= 25; ++d) {
            char date[16];
            std::snprintf(date, sizeof date, "%04d-%02d-%02d", month.year, month.month, d);
            days.push_back({date, date, "x.html", {"", d == 13 ? "雪と雨" : "雪"}});
        }
        months.emplace_back(month, std::move(days));
    }
    writeIndex(months);
    // The ids of `key`'s days, from the one shard that lists it.
    const auto idsOf = [&](const std::string& key) {
        std::vector<long> ids;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            const std::string text = readAll(entry.path());
            const std::size_t at = text.find("\"" + key + "\":[");
            if (!entry.path().filename().string().starts_with("search-shard-") || at == std::string::npos)
                continue;
            EXPECT_TRUE(ids.empty()) << key << " in two shards";
            std::istringstream list(text.substr(at + key.size() + 4, text.find(']', at) - at - key.size() - 4));
            long id = 0;
            for (std::string difference; std::getline(list, difference, ',');)
                ids.push_back(id += std::stol(difference));
        }
        return ids;
    };
    std::vector<long> every(5000), thirteenth;
    for (long i = 0; i < 5000; ++i) {
        every[i] = i;
        if (i % 25 == 12)
            thirteenth.push_back(i);
    }
    EXPECT_EQ(idsOf("雪"), every);
    EXPECT_EQ(idsOf("雨"), thirteenth);
}

TEST_F(SearchIndexFiles, CommonQueryLoadsOnlyTheMonthsShown)
{
    if (!haveNode())
        GTEST_SKIP() << "node is not installed";
    const auto months = generatedDiary(6);
    writeIndex(months);
    std::ofstream(folder_ / "queries.txt", std::ios::binary) << "京都\nの\n図書館\n";
    const std::string out = runNode(R"(
  for (const q of queries) {
    loaded.length = 0;
    api.reset();
    const answer = await api.search(q, 20);
    const days = loaded.filter(n => n.startsWith('days-'));
    const bytes = loaded.reduce((sum, n) => sum + fs.statSync(path.join(dir, 'search-' + n + '.js')).size, 0);
    out += [answer.count, answer.atLeast, answer.days.length, days.join(','), bytes].join(' ') + '\n';
  })");
    std::uint64_t allBytes = 0;
    for (const auto& entry : fs::directory_iterator(folder_))
        if (entry.path().filename().string().starts_with("search-"))
            allBytes += entry.file_size();
    const auto scanCount = [&](const std::string& word) {
        int count = 0;
        for (const auto& [month, days] : months)
            for (const SearchDay& day : days)
                count += holdsEveryWord(foldedDayText(day), {word}) ? 1 : 0;
        return count;
    };
    std::istringstream lines(out);
    for (const std::string word : {"京都", "の", "図書館"}) {
        SCOPED_TRACE(word);
        std::string line;
        std::getline(lines, line);
        std::istringstream fields(line);
        int count = 0, shown = 0;
        std::string atLeast, days;
        std::uint64_t bytes = 0;
        fields >> count >> atLeast >> shown >> days >> bytes;
        ASSERT_GT(scanCount(word), 100);
        EXPECT_EQ(shown, 20);
        // The newest months first; a few of the 72 are enough for 20 days.
        EXPECT_TRUE(days.starts_with("days-200612,days-200611")) << days;
        EXPECT_LE(std::count(days.begin(), days.end(), ','), 6) << days;
        EXPECT_LT(bytes * 5, allBytes) << bytes << " of " << allBytes;
        if (word != "図書館") {
            EXPECT_EQ(count, scanCount(word));
            EXPECT_EQ(atLeast, "false");
        } else {
            EXPECT_EQ(atLeast, "true");
            EXPECT_GE(count, 20);
            EXPECT_LT(count, scanCount(word));
        }
    }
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
    EXPECT_EQ(meta,
              "mireltaSearch.put(\"meta\",{\"shards\":1,\"days\":3,\"months\":[[202611,0,1],[202612,1,1],"
              "[202701,2,1]]});\r\n");
    EXPECT_EQ(get("search-days-202611.js"),
              "mireltaSearch.put(\"days-202611\",{\"first\":0,\"days\":[[\"2026-11-01\",\"2026年11月01日（日）\","
              "\"202611_1.html\",[\"\",\"ｶﾀｶﾅ\"]]]});\r\n");
    const std::string december = get("search-days-202612.js");
    EXPECT_NE(december.find("初雪𠮷"), std::string::npos);
    EXPECT_EQ(december.find("wins"), std::string::npos);
    EXPECT_NE(get("search-shard-000.js").find("\"AB\":[2]"), std::string::npos);
    EXPECT_FALSE(get("search.js").empty());
}

// A save that changes the newest month rewrites that month's file, the meta file and the shards
// of the keys it touches; the other months keep their files as they were.
TEST_F(SearchRun, SaveRewritesOnlyTheFilesItChanges)
{
    putTemplates();
    put("mirelta.toml", "marks = true\n[pages]\nform = \"html5\"\n[search]\non = true\n");
    putDiary({{"20261208火", "初雪"}});
    fs::create_directories(folder_ / "archive");
    put("archive/202610.txt", sjLines(diaryLines({{"20261001木", "紅葉"}})));
    put("archive/202611.txt", sjLines(diaryLines({{"20261101日", "ｶﾀｶﾅ"}})));
    run();
    putDiary({{"20261208火", "初雪"}, {"20261209水", "雪"}});
    std::vector<std::string> written;
    for (const fs::path& page : run().pages)
        if (page.filename().string().starts_with("search"))
            written.push_back(page.filename().string());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"search-days-202612.js", "search-meta.js", "search-shard-000.js"}));
}

// Index files that a run no longer writes go once the new ones are in place: shards beyond a
// smaller count, months without days, and the year files of the earlier layout.
TEST_F(SearchRun, FilesNoLongerWrittenAreRemoved)
{
    putTemplates();
    put("mirelta.toml", "marks = true\n[search]\non = true\n");
    std::string longText;
    for (int i = 0; i < 2000; ++i)
        longText += "雪が降る日" + std::to_string(i);
    putDiary({{"20261208火", longText}});
    fs::create_directories(folder_ / "archive");
    put("archive/202611.txt", sjLines(diaryLines({{"20261101日", "ｶﾀｶﾅ"}})));
    run();
    ASSERT_TRUE(fs::exists(folder_ / "search-shard-001.js")) << listing();
    ASSERT_TRUE(fs::exists(folder_ / "search-days-202611.js"));
    put("search-days-2026.js", "mireltaSearch.put(\"days-2026\",{});\r\n");
    put("search-notes.txt", "mine\r\n");
    fs::remove(folder_ / "archive/202611.txt");
    putDiary({{"20261208火", "雪"}});
    run();
    const std::string files = listing();
    EXPECT_TRUE(fs::exists(folder_ / "search-shard-000.js")) << files;
    EXPECT_TRUE(fs::exists(folder_ / "search-days-202612.js")) << files;
    EXPECT_TRUE(fs::exists(folder_ / "search-notes.txt")) << files;
    for (const char* gone : {"search-shard-001.js", "search-days-202611.js", "search-days-2026.js"}) {
        SCOPED_TRACE(gone);
        EXPECT_FALSE(fs::exists(folder_ / gone)) << files;
    }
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
