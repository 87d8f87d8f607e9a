#include "new_folder.h"

#include "display_text.h"
#include "folder_path.h"
#include "new_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

namespace {

// Templates hold no comma and no double quote outside attributes that need none, so they read
// the same whichever way the lines are split into fields.
std::vector<NewFile> newFiles(const std::tm& day)
{
    static const char* const kWeekdays[] = {"日", "月", "火", "水", "木", "金", "土"};
    char date[48];
    std::snprintf(date, sizeof date, "%04d%02d%02d", day.tm_year + 1900, day.tm_mon + 1, day.tm_mday);
    char month[32];
    std::snprintf(month, sizeof month, "%04d%02d", day.tm_year + 1900, day.tm_mon + 1);
    const std::string monthName = std::to_string(day.tm_year + 1900) + "年" + std::to_string(day.tm_mon + 1) + "月";
    const std::string head = "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n";
    return {
        {"mirelta.txt",
         "<date>\n" + std::string(date) + kWeekdays[day.tm_wday] + "\n<par>\nmirelta で日記を始めました。\n"},
        {"header_tuki.txt",
         head + "<title>日記</title>\n</head>\n<body>\n<p><a href=\"index.html\">最新の日記</a></p>\n"},
        {"footer_tuki.txt", "<p><a href=\"index.html\">最新の日記へ戻る</a></p>\n</body>\n</html>\n"},
        {"header_index.txt", head + "<title>日記</title>\n"
                                    "<link rel=\"alternate\" type=\"application/atom+xml\" href=\"atom.xml\" "
                                    "title=\"日記のフィード\">\n"
                                    "</head>\n<body>\n<h2>最新５日分の日記</h2>\n"},
        {"footer_index.txt", "</body>\n</html>\n"},
        {"tuki.txt", "<h3>過去の日記</h3>\n<ul>\n<li><a href=\"" + std::string(month) + "_1.html\">" + monthName +
                         "</a></li>\n</ul>\n"},
        {"mirelta.toml",
         "# mirelta のフォルダ設定\n"
         "encoding = \"utf-8\"\n"
         "lines = \"verbatim\"\n"
         "\n"
         "# 公開する場所が決まったら、次の行から # を外して書き込みます。\n"
         "# url を書くと、実行のたびにフィード atom.xml も書かれます。\n"
         "# [site]\n"
         "# url = \"https://example.org/diary/\"\n"
         "# title = \"日記\"\n"
         "# author = \"\"\n"},
    };
}

void report(const std::filesystem::path& path, const char* what)
{
    std::fprintf(stderr, "mirelta: %s: %s\n", what, escapedText(path.native()).c_str());
}

}  // namespace

int writeNewFolder(const std::filesystem::path& folder, std::time_t today)
{
    std::tm day{};
    if (localtime_r(&today, &day) == nullptr) {
        std::fprintf(stderr, "mirelta: 今日の日付がわかりません\n");
        return 1;
    }
    const std::vector<NewFile> files = newFiles(day);

    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::symlink_status(folder, error);
    bool folderMade = false;
    if (status.type() == std::filesystem::file_type::none) {
        std::fprintf(stderr, "mirelta: フォルダを調べられません (%s): %s\n", error.message().c_str(),
                     escapedText(folder.native()).c_str());
        return 1;
    }
    if (status.type() == std::filesystem::file_type::not_found) {
        if (!std::filesystem::create_directory(folder, error)) {
            std::fprintf(stderr, "mirelta: フォルダを作れません (%s): %s\n", error.message().c_str(),
                         escapedText(folder.native()).c_str());
            return 1;
        }
        folderMade = true;
    } else if (status.type() != std::filesystem::file_type::directory) {
        report(folder, "フォルダではありません。何も書いていません");
        return 1;
    }
    // Every name taken is reported at once; one taken meanwhile is still never replaced.
    bool taken = false;
    for (const NewFile& file : files) {
        const std::filesystem::path path = folder / file.name;
        if (std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found) {
            report(path, "既にあります。何も書いていません");
            taken = true;
        }
    }
    if (taken)
        return 1;

    std::string failed;
    if (const int failure = placeNewFiles(folder, files, failed)) {
        if (failure == EEXIST)
            report(folder / failed, "既にあります。何も書いていません");
        else
            std::fprintf(stderr, "mirelta: 書き込めません (%s): %s\n", std::strerror(failure),
                         escapedText((folder / failed).native()).c_str());
        if (folderMade)
            std::filesystem::remove(folder, error);
        return 1;
    }
    const std::string shown = escapedText(folder.native());
    std::printf("新しい日記のフォルダを作りました: %s\n", shown.c_str());
    for (const NewFile& file : files)
        std::printf("  %s\n", file.name.c_str());
    std::printf("日記 mirelta.txt を書いたら: mirelta %s  (窓なしで: mirelta --batch %s)\n", shown.c_str(),
                shown.c_str());
    return 0;
}
