#pragma once
// The lines that mirelta writes into pages, byte for byte in code page 932.

#include <string>
#include <string_view>

namespace page {

// Japanese pieces, as code page 932 bytes.
inline constexpr std::string_view kYear = "\x94\x4E";                          // 年
inline constexpr std::string_view kMonth = "\x8C\x8E";                         // 月
inline constexpr std::string_view kDayClose = "\x93\xFA</a>\x81\x69";          // 日</a>（
inline constexpr std::string_view kWeekdayClose = "\x81\x6A</h4>";             // ）</h4>
inline constexpr std::string_view kMonthHeadingClose = "\x8C\x8E\x82\xCC\x93\xFA\x8B\x4C</h3>";  // 月の日記</h3>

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

// year + month + "_1.html"
std::string monthPageName(std::string_view year, std::string_view month);

// <h4><a name="Y-M-D">Y年M月D日</a>（W）</h4>, written into `line`.
void dayHeaderLine(std::string& line, std::string_view year, std::string_view month, std::string_view day,
                   std::string_view weekday);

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
std::string monthHeadingItem(std::string_view month);

}  // namespace page
