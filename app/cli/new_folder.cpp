/*
 * Builds the starting files of a diary folder in memory and places them in the folder given,
 * refusing when anything is in the way. writeNewFolder dates the diary from `today`, makes the
 * folder when it is absent, checks every file name before writing any, then hands the whole list
 * to placeNewFiles. A failure there removes the folder when this run made it and it is empty.
 * Messages go to standard error with paths escaped; the files written and the next commands to run
 * go to standard output.
 */
#include "new_folder.h"

#include "calendar_text.h"
#include "display_text.h"
#include "folder_path.h"
#include "message_catalogue.h"
#include "new_files.h"
#include "page_time.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace {

// The pages' look: a readable measure, Japanese fonts and line spacing, a dark scheme that follows
// the reader's, and paper without the navigation.
constexpr const char* kStyle = R"(/* mirelta の日記のページの見た目。自由に書き換えてください。 */
:root {
  color-scheme: light dark;
  --text: #222;
  --muted: #5d5a54;
  --background: #fdfcf8;
  --link: #1a55a8;
  --rule: #d8d3c6;
}
@media (prefers-color-scheme: dark) {
  :root {
    --text: #e6e3dc;
    --muted: #aaa59b;
    --background: #1b1a18;
    --link: #8fbaf2;
    --rule: #47443d;
  }
}
html {
  -webkit-text-size-adjust: 100%;
  text-size-adjust: 100%;
}
body {
  max-width: 38em;
  margin: 0 auto;
  padding: 1em 1.25em 3em;
  font-family: "Hiragino Kaku Gothic ProN", "Hiragino Sans", "BIZ UDPGothic", "Yu Gothic", YuGothic, Meiryo,
    "Noto Sans CJK JP", "Noto Sans JP", "IPAPGothic", "IPAGothic", sans-serif;
  font-size: 1.0625rem;
  line-height: 1.8;
  color: var(--text);
  background: var(--background);
  overflow-wrap: anywhere;
  line-break: strict;
}
a {
  color: var(--link);
}
h1 {
  margin: 0.5em 0 0;
  font-size: 1.6em;
  line-height: 1.4;
}
h1 a {
  color: inherit;
  text-decoration: none;
}
h2 {
  margin: 1.6em 0 0.6em;
  font-size: 1.2em;
  line-height: 1.5;
}
/* Each day's heading. */
h3 {
  margin: 2.2em 0 0.4em;
  font-size: 1.1em;
  line-height: 1.5;
}
p {
  margin: 0.8em 0;
}
/* The "*" that opens each paragraph is its permalink: a box big enough to tap. */
a.permalink {
  display: inline-block;
  box-sizing: border-box;
  min-width: 24px;
  min-height: 24px;
  margin-right: 0.3em;
  border: 1px solid var(--rule);
  border-radius: 4px;
  color: var(--muted);
  line-height: 22px;
  text-align: center;
  text-decoration: none;
}
.updated {
  color: var(--muted);
}
hr {
  margin: 2em 0;
  border: 0;
  border-top: 1px solid var(--rule);
}
img,
video {
  max-width: 100%;
  height: auto;
}
pre {
  overflow-x: auto;
  line-height: 1.6;
  white-space: pre-wrap;
}
nav {
  display: flex;
  flex-wrap: wrap;
  gap: 0.5em 1.5em;
  color: var(--muted);
}
nav:empty {
  display: none;
}
a[rel="prev"]::before {
  content: "← ";
}
a[rel="next"]::after {
  content: " →";
}
nav.months {
  display: block;
}
.months ul,
.tags ul,
.onthisday ul,
.tag-paragraphs {
  padding-left: 1.2em;
}
footer {
  margin-top: 3em;
  color: var(--muted);
}
@media print {
  :root {
    --text: #000;
    --muted: #444;
    --background: #fff;
    --link: #000;
    --rule: #999;
  }
  body {
    max-width: none;
    padding: 0;
    font-size: 10.5pt;
  }
  nav,
  footer,
  .months,
  .tags {
    display: none;
  }
  a {
    text-decoration: none;
  }
  h3 {
    break-after: avoid;
  }
  p {
    orphans: 2;
    widows: 2;
  }
}
)";

// The head every page shares; `title` is the page's own. The feed mark becomes the feed's link
// only when the feed is on, so a folder without a site names no file that is not there.
std::string head(const std::string& title)
{
    // The title is placed as given, so the mirelta marks inside it reach the page as marks to be
    // replaced.
    return "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<title>" +
           title +
           "</title>\n"
           "<link rel=\"stylesheet\" href=\"style.css\">\n"
           "<!-- mirelta:feed -->\n"
           "</head>\n<body>\n";
}

// The folder reads each line as it is written (lines = "verbatim"), so the templates may hold
// commas and quotes. The marks <!-- mirelta:NAME --> are
// replaced in the pages (marks = true); an HTML comment where they are not.
std::vector<NewFile> newFiles(std::chrono::sys_days today)
{
    // The diary's first date line is the date as eight digits, four for the year and two each for
    // month and day, zero-padded (month 3 gives 03), followed at once by the weekday text from
    // japaneseWeekday; the buffer is wider than any int year needs.
    const std::chrono::year_month_day day(today);
    const int year = static_cast<int>(day.year());
    const unsigned month = static_cast<unsigned>(day.month());
    char date[48];
    std::snprintf(date, sizeof date, "%04d%02u%02u", year, month, static_cast<unsigned>(day.day()));
    // The files are written and later listed in this order. Each name here is also one that
    // writeNewFolder checks for before writing, so a name added to the list is kept from being
    // overwritten with no further change.
    return {
        {"mirelta.txt", "<date>\n" + std::string(date) + std::string(japaneseWeekday(today)) +
                            "\n<par>\n[はじめに]mirelta で日記を始めました。\n"},
        {"header_tuki.txt", head("<!-- mirelta:month -->の日記 - <!-- mirelta:title -->") +
                                "<header>\n<h1><a href=\"index.html\"><!-- mirelta:title --></a></h1>\n"
                                "<nav aria-label=\"前後の月\"><!-- mirelta:prev --><!-- mirelta:next --></nav>\n"
                                "</header>\n<main>\n"},
        {"footer_tuki.txt",
         "</main>\n<footer>\n<nav aria-label=\"ページの移動\"><!-- mirelta:prev --><a "
         "href=\"index.html\">最新の日記</a>"
         "<!-- mirelta:next --></nav>\n</footer>\n</body>\n</html>\n"},
        {"header_tag.txt", head("タグ「<!-- mirelta:tag -->」 - <!-- mirelta:title -->") +
                               "<header>\n<h1><a href=\"index.html\"><!-- mirelta:title --></a></h1>\n</header>\n"
                               "<main>\n<h2>タグ「<!-- mirelta:tag -->」</h2>\n"},
        {"footer_tag.txt",
         "</main>\n<footer>\n<nav aria-label=\"ページの移動\"><a href=\"index.html\">最新の日記</a>"
         "</nav>\n</footer>\n</body>\n</html>\n"},
        {"header_index.txt", head("<!-- mirelta:title -->") +
                                 "<header>\n<h1><!-- mirelta:title --></h1>\n</header>\n<main>\n"
                                 "<!-- mirelta:search -->\n"
                                 "<h2>最新の日記</h2>\n"},
        {"footer_index.txt", "</main>\n</body>\n</html>\n"},
        {"tuki.txt",
         "<!-- mirelta:onthisday -->\n"
         "<nav class=\"months\" aria-label=\"月ごとの日記\">\n<h2>月ごとの日記</h2>\n<ul>\n"
         "<!-- mirelta:months -->\n</ul>\n</nav>\n<!-- mirelta:tags -->\n"},
        {"style.css", kStyle},
        {"mirelta.toml",
         "# mirelta のフォルダ設定\n"
         "encoding = \"utf-8\"\n"
         "lines = \"verbatim\"\n"
         "# 日記に誤りがあれば、ページを書き換えずに止めて知らせます。\n"
         "strict = true\n"
         "# テンプレートの <!-- mirelta:... --> を、月の一覧や前後の月へのリンクに置き換えます。\n"
         "marks = true\n"
         "# 全ての日を検索できる索引 (search-*.js) とその script (search.js) を書き、\n"
         "# テンプレートの <!-- mirelta:search --> の所に検索欄を置きます。\n"
         "[search]\n"
         "on = true\n"
         "\n"
         "# 段落の初めの [旅行][京都] のような印をタグにして、タグごとのページ (tag-*.html) を書きます。\n"
         "# テンプレートの <!-- mirelta:tags --> の所にタグの一覧、<!-- mirelta:onthisday --> の所に\n"
         "# 前の年の同じ日の日記 (archive の月の日記から) が入ります。\n"
         "[tags]\n"
         "on = true\n"
         "\n"
         "# ページの形: \"html5\" は検証ツールが受け入れる HTML5 (\"classic\" は昔からの形)。\n"
         "[pages]\n"
         "form = \"html5\"\n"
         "\n"
         "# 公開する場所が決まったら、次の行から # を外して書き込みます。\n"
         "# url を書くと、実行のたびにフィード atom.xml も書かれます。\n"
         "# title はどのページの題と見出しにも、テンプレートの <!-- mirelta:title --> の所に入ります\n"
         "# (書かなければ「日記」)。\n"
         "# [site]\n"
         "# url = \"https://example.org/diary/\"\n"
         "# title = \"日記\"\n"
         "# author = \"\"\n"},
    };
}

void report(const std::filesystem::path& path, const std::string& what)
{
    // Paths go through escapedText because a folder name may be any bytes; the message comes
    // first, then the path.
    std::fprintf(stderr, "mirelta: %s: %s\n", what.c_str(), escapedText(path.native()).c_str());
}

}  // namespace

int writeNewFolder(const std::filesystem::path& folder, std::time_t today)
{
    // A day that cannot be told ends the run before the disk is touched.
    const std::optional<std::chrono::sys_days> day = localDay(today);
    if (!day) {
        std::fprintf(stderr, "mirelta: %s\n", translate("NewFolder", "cannot tell today's date").c_str());
        return 1;
    }
    const std::vector<NewFile> files = newFiles(*day);

    std::error_code error;
    // symlink_status looks at the name itself, so a link, even one to a folder, is refused below
    // as not a folder rather than followed. file_type::none is what it gives when the look itself
    // failed, with the cause in error.
    const std::filesystem::file_status status = std::filesystem::symlink_status(folder, error);
    bool folderMade = false;
    if (status.type() == std::filesystem::file_type::none) {
        report(folder, filled(translate("NewFolder", "cannot look at the folder (%1)"), {error.message()}));
        return 1;
    }
    // A missing folder is made here, one level only: create_directory does not make missing
    // parents. folderMade records that the folder is this run's, and only then is it removed after
    // a failed write.
    if (status.type() == std::filesystem::file_type::not_found) {
        if (!std::filesystem::create_directory(folder, error)) {
            report(folder, filled(translate("NewFolder", "cannot make the folder (%1)"), {error.message()}));
            return 1;
        }
        folderMade = true;
    } else if (status.type() != std::filesystem::file_type::directory) {
        report(folder, translate("NewFolder", "not a folder; nothing written"));
        return 1;
    }
    // Every name taken is reported at once; one taken meanwhile is still never replaced.
    bool taken = false;
    // All names are checked before any is written. A link, even one that points nowhere, counts as
    // taken, since symlink_status does not follow it.
    for (const NewFile& file : files) {
        const std::filesystem::path path = folder / file.name;
        if (std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found) {
            report(path, translate("NewFolder", "already there; nothing written"));
            taken = true;
        }
    }
    if (taken)
        return 1;

    std::string failed;
    // placeNewFiles returns an errno value and names the file it stopped at. EEXIST means that
    // file appeared after the check above, and it is reported like any other taken name.
    if (const int failure = placeNewFiles(folder, files, failed)) {
        if (failure == EEXIST)
            report(folder / failed, translate("NewFolder", "already there; nothing written"));
        else
            report(folder / failed, filled(translate("NewFolder", "cannot write (%1)"), {std::strerror(failure)}));
        // std::filesystem::remove deletes a folder only when it is empty, and passing the error
        // code keeps a failure here from throwing; the status is 1 either way.
        if (folderMade)
            std::filesystem::remove(folder, error);
        return 1;
    }
    // Escaped once and used in both messages, so the suggested commands show the same text as the
    // folder line.
    const std::string shown = escapedText(folder.native());
    std::printf("%s\n", filled(translate("NewFolder", "wrote a new diary folder: %1"), {shown}).c_str());
    // The names are the fixed ones of the list above, so they are printed as they are.
    for (const NewFile& file : files)
        std::printf("  %s\n", file.name.c_str());
    std::printf("%s\n", filled(translate("NewFolder",
                                         "once the diary mirelta.txt is written: mirelta %1 (without a "
                                         "window: mirelta --batch %1; pages in the browser as you save: "
                                         "mirelta --serve %1)"),
                               {shown})
                            .c_str());
    // 0 only after every file was placed.
    return 0;
}
