// Writes a working folder of many years for benchmarks: a kept month diary in archive/ for each
// month before the current one, the current month's mirelta.txt, the five templates with marks
// (months, month, prev, next, feed) and a mirelta.toml with marks = true, the pages written to
// public/ inside the folder and the feed on.
//   make_site FOLDER [YEARS=20] [KILOBYTES_A_MONTH=14] [SEED=1] [ENCODING=cp932] [LIST=index]
// ENCODING is cp932 or utf-8. LIST "every" puts the month list on every month page as well (its
// footer), so that a new month changes every page. The months end with 2026年12月, the current one. The same
// arguments always give the same bytes.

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
    "夜は早く寝た。",
    "It rained.",
    "Meeting at 10:30.",
    "コーヒーを飲む。",
    "<i>memo</i>",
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

// UTF-8 text with "\n" line ends, in the folder's encoding with CR LF.
std::string encoded(const std::string& utf8)
{
    const std::string bytes = utf8Folder ? utf8 : cp932::fromUtf8(utf8);
    std::string crlf;
    for (char c : bytes)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return crlf;
}

void writeFile(const std::filesystem::path& path, const std::string& utf8Lines)
{
    std::ofstream(path, std::ios::binary) << encoded(utf8Lines);
}

int daysIn(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// Sunday = 0 (Sakamoto's method).
int weekday(int year, int month, int day)
{
    static const int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (month < 3)
        --year;
    return (year + year / 4 - year / 100 + year / 400 + offsets[month - 1] + day) % 7;
}

// The diary of one month: every day dated, paragraphs of phrases up to about `bytes`.
std::string monthDiary(int year, int month, std::uint64_t bytes, Random& random)
{
    const int days = daysIn(year, month);
    const std::uint64_t perDay = bytes / static_cast<std::uint64_t>(days);
    std::string text;
    for (int day = 1; day <= days; ++day) {
        char date[16];
        std::snprintf(date, sizeof date, "%04d%02d%02d", year, month, day);
        text += "<date>\n" + std::string(date) + kWeekdays[weekday(year, month, day)] + "\n";
        for (std::uint64_t start = text.size(); text.size() - start < perDay;) {
            text += "<par>\n";
            for (unsigned line = 0, lines = 1 + random.next(3); line < lines; ++line) {
                for (unsigned p = 0, pieces = 2 + random.next(5); p < pieces; ++p)
                    text += kPhrases[random.next(sizeof kPhrases / sizeof kPhrases[0])];
                text += "\n";
            }
        }
    }
    return encoded(text);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: make_site FOLDER [YEARS] [KILOBYTES_A_MONTH] [SEED] [cp932|utf-8] [index|every]\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const int years = argc > 2 ? std::atoi(argv[2]) : 20;
    const double kilobytes = argc > 3 ? std::atof(argv[3]) : 14;
    Random random(argc > 4 ? std::strtoull(argv[4], nullptr, 10) : 1);
    utf8Folder = argc > 5 && std::string(argv[5]) == "utf-8";
    const bool listOnEveryPage = argc > 6 && std::string(argv[6]) == "every";
    if (years < 1 || kilobytes <= 0) {
        std::fprintf(stderr, "make_site: YEARS and KILOBYTES_A_MONTH must be positive\n");
        return 2;
    }
    std::filesystem::create_directories(folder / "archive");
    std::ofstream(folder / "mirelta.toml")
        << (utf8Folder ? "encoding = \"utf-8\"\n" : "encoding = \"cp932\"\n")
        << "output = \"public\"\nmarks = true\n[site]\nurl = \"https://example.org/diary/\"\ntitle = \"日記\"\n";

    // YEARS * 12 kept months up to November 2026, then December 2026, the diary.
    const auto bytes = static_cast<std::uint64_t>(kilobytes * 1000);
    const int months = years * 12;
    for (int i = 0; i <= months; ++i) {
        const int count = 2026 * 12 + 11 - months + i;  // months since year 0, January = 0
        const int year = count / 12;
        const int month = count % 12 + 1;
        const std::string diary = monthDiary(year, month, bytes, random);
        char name[16];
        std::snprintf(name, sizeof name, "%04d%02d.txt", year, month);
        std::ofstream(i == months ? folder / "mirelta.txt" : folder / "archive" / name, std::ios::binary) << diary;
    }

    const std::string charset = utf8Folder ? "UTF-8" : "Shift_JIS";
    writeFile(folder / "header_tuki.txt",
              "<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" + charset +
                  "\">\n<title>日記 <!-- mirelta:month --></title>\n<!-- mirelta:feed -->\n</head>\n<body>\n"
                  "<p><!-- mirelta:prev --> <!-- mirelta:next --></p>\n");
    writeFile(folder / "footer_tuki.txt", std::string("<p><!-- mirelta:prev --> <!-- mirelta:next --></p>\n") +
                                              (listOnEveryPage ? "<ul>\n<!-- mirelta:months -->\n</ul>\n" : "") +
                                              "</body>\n</html>\n");
    writeFile(folder / "header_index.txt",
              "<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" + charset +
                  "\">\n<title>日記</title>\n<!-- mirelta:feed -->\n</head>\n<body>\n");
    writeFile(folder / "footer_index.txt", "</body>\n</html>\n");
    writeFile(folder / "tuki.txt", "<ul>\n<!-- mirelta:months -->\n</ul>\n");
    return 0;
}
