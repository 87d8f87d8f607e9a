// Writes a large, realistic working folder for benchmarks: a 31-day month of diary with many
// paragraphs a day, mixed Japanese and ASCII content, and the five templates.
//   make_diary FOLDER MEGABYTES [SEED] [ENCODING] [KIND]
// ENCODING is cp932 (the default) or utf-8; a utf-8 folder also gets a mirelta.toml that reads
// each line verbatim. KIND is what the lines hold (see kKinds); plain, the default, is the
// diary of the golden pages test. The same arguments always give the same bytes.

#include "cp932_codec.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

const char* const kPhrases[] = {
    "朝から雨。",
    "傘を持って図書館へ行った。",
    "<b>読んだ本</b>：",
    "「表現の技術」",
    "晴れ。",
    "散歩をした。",
    "ｶﾀｶﾅ",
    "ソフトの能力について考えた。",
    "夜は早く寝た。",
    "<a href=\"https://example.org/\">リンク</a>",
    "The quick brown fox.",
    "Meeting at 10:30.",
    "コーヒーを飲む。",
    "友だちに手紙を書いた。",
    "<i>memo</i>",
    "ＡＢＣ１２３",
};
// Phrases of the other kinds. ASCII commas as English text, code and attributes hold them.
const char* const kCommaPhrases[] = {
    "Yes, it rained.", "Tom, Ann and Bob came.", "f(x, y)", "1,280円", "<img src=\"a.png\" alt=\"海, 山\">",
    "a,b,c",           "はい, そうです。",       "Well, ",
};
// A quoted field keeps its commas; text after the closing quote stays part of the field.
const char* const kQuotedLines[] = {
    "\"東京, 大阪, 名古屋\"",          "\"Hello, world\" と書いた。",   "\"a, b\"c,d",
    "\"<a href=x>リンク, その2</a>\"", "\"ｶﾀｶﾅ, ひらがな\" memo, more", "\"開いたままの引用, 行末まで",
};
const char* const kShortLines[] = {
    "", "はい。", "OK", "<br>", "。", "---", "a,b", "晴れ", "ﾒﾓ", "<hr>", "x", "1, 2",
};
const char* const kKatakanaPhrases[] = {
    "ｶﾀｶﾅ", "ﾃﾞｰﾀﾍﾞｰｽ", "ｺﾝﾋﾟｭｰﾀｰ", "ｱｲｳｴｵ", "ﾊﾟｿｺﾝを買った。", "ｿﾌﾄ", "ﾒｰﾙ", "ｷｰﾎﾞｰﾄﾞ", "ﾌﾟﾛｸﾞﾗﾑ ",
};
const char* const kWeekdays[] = {"日", "月", "火", "水", "木", "金", "土"};

// What the lines of a diary hold.
enum class Kind { Plain, Commas, Quoted, Short, Long, Katakana, Mixed };
struct KindName {
    const char* name;
    Kind kind;
};
const KindName kKinds[] = {
    {"plain", Kind::Plain},        // lines of 3-8 phrases, no ASCII comma nor line that opens with a quote
    {"commas", Kind::Commas},      // as plain, one line in three with ASCII commas
    {"quoted", Kind::Quoted},      // as commas, one line in four a quoted field (commas inside, text after)
    {"short", Kind::Short},        // lines of 0-12 bytes, many a paragraph
    {"long", Kind::Long},          // lines of 1-10 KB
    {"katakana", Kind::Katakana},  // as plain, mostly half-width katakana
    {"mixed", Kind::Mixed},        // each paragraph one of the kinds above
};

class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed * 6364136223846793005ULL + 1442695040888963407ULL) {}
    unsigned next(unsigned bound)
    {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<unsigned>((state_ >> 33) % bound);
    }

private:
    std::uint64_t state_;
};

bool utf8Folder = false;

std::string encoded(const std::string& utf8)
{
    return utf8Folder ? utf8 : cp932::fromUtf8(utf8);
}

void writeFile(const std::filesystem::path& path, const std::string& utf8Lines)
{
    std::string bytes = encoded(utf8Lines);
    std::string crlf;
    for (char c : bytes)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    std::ofstream(path, std::ios::binary) << crlf;
}

std::vector<std::string> encodedAll(const auto& texts)
{
    std::vector<std::string> all;
    for (const char* text : texts)
        all.push_back(encoded(text));
    return all;
}

struct Phrases {
    std::vector<std::string> plain = encodedAll(kPhrases);
    std::vector<std::string> commas = encodedAll(kCommaPhrases);
    std::vector<std::string> quoted = encodedAll(kQuotedLines);
    std::vector<std::string> shortLines = encodedAll(kShortLines);
    std::vector<std::string> katakana = encodedAll(kKatakanaPhrases);
};

const std::string& pick(const std::vector<std::string>& from, Random& random)
{
    return from[random.next(static_cast<unsigned>(from.size()))];
}

// How many lines a paragraph of `kind` has.
unsigned linesOf(Kind kind, Random& random)
{
    return kind == Kind::Short ? 1 + random.next(20) : kind == Kind::Long ? 1 + random.next(2) : 1 + random.next(4);
}

// One line of `kind`, without its line end, into `line`.
void makeLine(std::string& line, Kind kind, Random& random, const Phrases& phrases)
{
    line.clear();
    switch (kind) {
        case Kind::Plain:
        case Kind::Mixed:
            break;
        case Kind::Short:
            line = pick(phrases.shortLines, random);
            return;
        case Kind::Long:
            for (unsigned p = 0, pieces = 60 + random.next(600); p < pieces; ++p)
                line += pick(phrases.plain, random);
            return;
        case Kind::Katakana:
            for (unsigned p = 0, pieces = 3 + random.next(6); p < pieces; ++p)
                line += pick(random.next(4) == 0 ? phrases.plain : phrases.katakana, random);
            return;
        case Kind::Quoted:
            if (random.next(4) == 0) {
                line = pick(phrases.quoted, random);
                if (random.next(2) == 0)
                    line += pick(phrases.plain, random);
                return;
            }
            [[fallthrough]];
        case Kind::Commas:
            if (random.next(3) == 0) {
                const unsigned pieces = 3 + random.next(6);
                const unsigned comma = random.next(pieces);
                for (unsigned p = 0; p < pieces; ++p)
                    line += pick(p == comma || random.next(4) == 0 ? phrases.commas : phrases.plain, random);
                return;
            }
            break;
    }
    const unsigned pieces = 3 + random.next(6);
    for (unsigned p = 0; p < pieces; ++p)
        line += pick(phrases.plain, random);
}

}  // namespace

int main(int argc, char** argv)
{
    Kind kind = Kind::Plain;
    bool knownKind = true;
    if (argc > 5) {
        knownKind = false;
        for (const KindName& name : kKinds)
            if (std::string(argv[5]) == name.name) {
                kind = name.kind;
                knownKind = true;
            }
    }
    if (argc < 3 || !knownKind) {
        std::fprintf(stderr,
                     "usage: make_diary FOLDER MEGABYTES [SEED] [cp932|utf-8] "
                     "[plain|commas|quoted|short|long|katakana|mixed]\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const double megabytes = std::atof(argv[2]);
    Random random(argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1);
    utf8Folder = argc > 4 && std::string(argv[4]) == "utf-8";
    std::filesystem::create_directories(folder);
    if (utf8Folder)
        std::ofstream(folder / "mirelta.toml") << "encoding = \"utf-8\"\nlines = \"verbatim\"\n";

    const Phrases phrases;
    const std::uint64_t total = static_cast<std::uint64_t>(megabytes * 1e6);
    const std::uint64_t perDay = total / 31;

    std::ofstream diary(folder / "mirelta.txt", std::ios::binary);
    std::string line;
    for (int day = 1; day <= 31; ++day) {
        char date[16];
        std::snprintf(date, sizeof date, "202612%02d", day);
        diary << "<date>\r\n" << date << encoded(kWeekdays[(day + 1) % 7]) << "\r\n";
        for (std::uint64_t written = 0; written < perDay;) {
            diary << "<par>\r\n";
            const Kind paragraph = kind == Kind::Mixed ? kKinds[random.next(6)].kind : kind;
            const unsigned lines = linesOf(paragraph, random);
            for (unsigned i = 0; i < lines; ++i) {
                makeLine(line, paragraph, random, phrases);
                diary << line << "\r\n";
                written += line.size() + 2;
            }
            written += 7;
        }
    }
    writeFile(folder / "header_tuki.txt",
              "<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" +
                  std::string(utf8Folder ? "UTF-8" : "Shift_JIS") +
                  "\">\n"
                  "<title>日記 2026年12月</title>\n</head>\n<body>\n");
    writeFile(folder / "footer_tuki.txt", "</body>\n</html>\n");
    writeFile(folder / "header_index.txt", "<html>\n<head>\n<title>日記</title>\n</head>\n<body>\n");
    writeFile(folder / "footer_index.txt", "</body>\n</html>\n");
    writeFile(folder / "tuki.txt", "<ul>\n<li><a href=\"202612_1.html\">2026年12月</a></li>\n</ul>\n");
    return 0;
}
