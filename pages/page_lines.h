#pragma once
// The names mirelta reads and writes, and the lines it writes into pages, built from the
// diary's bytes and the Japanese pieces of the folder's encoding.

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

// The parts of a paragraph anchor line that stay the same within a day:
// <p><a href="YM_1.html#D-  N  " name="D-  N  ">*</a>
struct AnchorParts {
    std::string beforeNumber;
    std::string betweenNumbers;
    static constexpr std::string_view kAfterNumbers = "\">*</a>";
};
AnchorParts paragraphAnchorParts(std::string_view year, std::string_view month, std::string_view day);

// <p><a href="YM_1.html#D-N" name="D-N">*</a>, written into `line`.
void paragraphAnchorLine(std::string& line, std::string_view year, std::string_view month, std::string_view day,
                         std::string_view paraNumber);

// <h3>M月の日記</h3> followed by CR LF (the item of the month heading).
std::string monthHeadingItem(const TextEncoding::Pieces& pieces, std::string_view month);

// The kept month diaries of `folder` (archive/YYYYMM.txt, regular files), names only, oldest
// first. An archive folder that is missing or cannot be listed holds none.
std::vector<std::string> keptMonthDiaries(const std::filesystem::path& folder);

}  // namespace page
