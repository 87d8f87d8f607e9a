// Writes a large, realistic working folder for benchmarks: a 31-day month of diary with many
// paragraphs a day, mixed Japanese and ASCII content, and the five templates.
//   make_diary FOLDER MEGABYTES [SEED] [ENCODING]
// ENCODING is cp932 (the default) or utf-8; a utf-8 folder also gets a mirelta.toml that reads
// each line verbatim. The same arguments always give the same bytes.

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
const char* const kWeekdays[] = {"日", "月", "火", "水", "木", "金", "土"};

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

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_diary FOLDER MEGABYTES [SEED] [cp932|utf-8]\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const double megabytes = std::atof(argv[2]);
    Random random(argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1);
    utf8Folder = argc > 4 && std::string(argv[4]) == "utf-8";
    std::filesystem::create_directories(folder);
    if (utf8Folder)
        std::ofstream(folder / "mirelta.toml") << "encoding = \"utf-8\"\nlines = \"verbatim\"\n";

    std::vector<std::string> phrases;
    for (const char* phrase : kPhrases)
        phrases.push_back(encoded(phrase));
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
            const unsigned lines = 1 + random.next(4);
            for (unsigned i = 0; i < lines; ++i) {
                line.clear();
                const unsigned pieces = 3 + random.next(6);
                for (unsigned p = 0; p < pieces; ++p)
                    line += phrases[random.next(static_cast<unsigned>(phrases.size()))];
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
