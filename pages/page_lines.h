#pragma once
// The names mirelta reads and writes, and the lines it writes into pages, built from the
// diary's bytes and the Japanese pieces of the folder's encoding.

#include "folder_settings.h"
#include "text_encoding.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace page {

inline constexpr std::string_view kCrlf = "\r\n";
inline constexpr std::string_view kDateMarker = "<date>";
inline constexpr std::string_view kParagraphMarker = "<par>";
inline constexpr std::string_view kEndMarker = "<end>";
inline constexpr std::string_view kDayHeaderStart = "<h4>";
inline constexpr std::string_view kSeparatorBlank = " ";
inline constexpr std::string_view kRule = "<hr>";
inline constexpr std::string_view kLastModified = "<B>LAST MODIFIED</B>:";
inline constexpr std::string_view kIndexPage = "index.html";
inline constexpr std::string_view kDiarySource = "mirelta.txt";
inline constexpr std::string_view kMonthHeader = "header_tuki.txt";
inline constexpr std::string_view kMonthFooter = "footer_tuki.txt";
inline constexpr std::string_view kIndexHeader = "header_index.txt";
inline constexpr std::string_view kIndexFooter = "footer_index.txt";
inline constexpr std::string_view kMonthList = "tuki.txt";

// Every file a run reads from the working folder, the diary first.
inline constexpr std::array<std::string_view, 6> kInputFiles = {kDiarySource, kMonthHeader, kMonthFooter,
                                                                kIndexHeader, kIndexFooter, kMonthList};

// The html5 form's end of the days: a comment, since the page holds no element of its own there.
inline constexpr std::string_view kHtml5EndMarker = "<!-- end -->";
inline constexpr std::string_view kHtml5DayHeaderStart = "<h3 id=\"";

// The line after a page's last day, which the latest-days extraction stops at.
std::string_view endMarker(PageForm form);
// How every day header line of `form` starts.
std::string_view dayHeaderStart(PageForm form);
// The characters of a day header line up to the end of its day (of a four-character year and
// two-character month and day).
std::size_t dayHeaderKeyChars(PageForm form);
// The day's anchor name ("2026-12-03") of a day header line of either form, or nothing.
std::optional<std::string_view> dayHeaderAnchor(std::string_view line);

// A day header line's characters 22 and 23 are its day (with a four-character year and
// two-character month and day): the latest-days extraction reads the day from there.
inline constexpr std::size_t kDayHeaderKeyChars = 23;

// year + month + "_1.html"
std::string monthPageName(std::string_view year, std::string_view month);

// Why `name` cannot be a page name, or nothing. The name comes from the diary, so it must not
// lead out of the folder: a byte 0x2F (the kernel splits paths on bytes, even after a lead
// byte) or NUL anywhere, or a backslash character of its own.
std::optional<std::string> pageNameProblem(std::string_view name, const TextEncoding& encoding);

// <h4><a name="Y-M-D">Y年M月D日</a>（W）</h4>, written into `line`.
void dayHeaderLine(std::string& line, const TextEncoding::Pieces& pieces, std::string_view year, std::string_view month,
                   std::string_view day, std::string_view weekday);
// The html5 form's day header, whose id keeps the classic anchor's name:
// <h3 id="Y-M-D"><time datetime="Y-M-D">M月D日</time>（W）</h3> (month and day without a leading 0).
void html5DayHeaderLine(std::string& line, const TextEncoding& text, std::string_view year, std::string_view month,
                        std::string_view day, std::string_view weekday);

// The parts of a paragraph anchor line that stay the same within a day:
// <p><a href="YM_1.html#D-  N  " name="D-  N  ">*</a>
// In the html5 form the paragraph carries the id, and the link a name:
// <p id="D-  N  "><a class="permalink" href="YM_1.html#D-  N  " aria-label="段落へのリンク">*</a>
struct AnchorParts {
    std::string beforeNumber;
    std::string betweenNumbers;
    std::string afterNumbers{kAfterNumbers};
    static constexpr std::string_view kAfterNumbers = "\">*</a>";
};
AnchorParts paragraphAnchorParts(std::string_view year, std::string_view month, std::string_view day);
AnchorParts html5ParagraphAnchorParts(const TextEncoding& text, std::string_view year, std::string_view month,
                                      std::string_view day);

// <p><a href="YM_1.html#D-N" name="D-N">*</a>, written into `line`.
void paragraphAnchorLine(std::string& line, std::string_view year, std::string_view month, std::string_view day,
                         std::string_view paraNumber);

// <h3>M月の日記</h3> followed by CR LF (the item of the month heading).
std::string monthHeadingItem(const TextEncoding::Pieces& pieces, std::string_view month);
// <h2>Y年M月</h2> followed by CR LF, the month without a leading 0 (the html5 form's heading).
std::string html5MonthHeadingItem(const TextEncoding::Pieces& pieces, std::string_view year, std::string_view month);

// The label of the time of the page's newest input: <B>LAST MODIFIED</B>: or, in the html5 form,
// <p class="updated">最終更新: (in the folder's encoding); `html5Close` ends the html5 line.
std::string lastModifiedLabel(PageForm form, const TextEncoding& text);
inline constexpr std::string_view kHtml5LastModifiedClose = "</p>";

// The kept month diaries of `folder` (archive/YYYYMM.txt, regular files), names only, oldest
// first. An archive folder that is missing or cannot be listed holds none.
std::vector<std::string> keptMonthDiaries(const std::filesystem::path& folder);

}  // namespace page
