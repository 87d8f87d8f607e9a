/*
 * Builds the page names and the fixed lines of pages as byte strings, from the diary's year, month
 * and day fields and the Japanese pieces of the folder's TextEncoding. It covers month page names,
 * day headers and paragraph anchors in the classic <h4> form and the html5 <h3> form, month
 * headings and the last-modified label. The functions keep no shared state and may be called in
 * any order. Those taking a PageForm choose between the classic and html5 constants of
 * page_lines.h. pageNameProblem screens names read from the diary, and keptMonthDiaries lists the
 * month files of archive.
 */
#include "page_lines.h"

#include "file_error.h"
#include "folder_listing.h"
#include "message_text.h"

#include <algorithm>

namespace page {

// The fields are not checked: a missing month gives "1999_1.html", as the tests show.
std::string monthPageName(std::string_view year, std::string_view month)
{
    std::string name;
    name.append(year).append(month).append("_1.html");
    return name;
}

std::optional<std::string> pageNameProblem(std::string_view name, const TextEncoding& encoding)
{
    // "/" and NUL are searched as raw bytes, because a 0x2F byte splits a path even as the trail
    // byte of a cp932 character. The backslash is searched only as a character of the encoding, so
    // a 0x5C trail byte (as in 表) passes.
    if (name.find('\0') != std::string_view::npos || name.find('/') != std::string_view::npos ||
        encoding.containsChar(name, '\\'))
        return MIRELTA_TR("DiaryCheck", "\"/\", \"\\\" and NUL cannot be used");
    return std::nullopt;
}

void dayHeaderLine(std::string& line, const TextEncoding::Pieces& pieces, std::string_view year, std::string_view month,
                   std::string_view day, std::string_view weekday)
{
    // The line is assigned, not appended, so a caller can reuse one buffer for every day.
    line.assign("<h4><a name=\"");
    // For "2026", "12", "03", the name is 2026-12-03. '<h4><a name="' is 13 characters and the
    // year ends at 17, so the month takes 19-20 and the day 22-23, which is what
    // kDayHeaderKeyChars = 23 relies on.
    line.append(year).append("-").append(month).append("-").append(day).append("\">");
    line.append(year).append(pieces.year).append(month).append(pieces.month).append(day).append(pieces.dayClose);
    line.append(weekday).append(pieces.weekdayClose);
}

namespace {

// "01" is written "1"; anything else as it is.
std::string_view withoutLeadingZero(std::string_view number)
{
    // Only a two-character number with a leading 0 is cut: "03" gives "3", while "12", "0" and
    // "003" stay as they are.
    return number.size() == 2 && number[0] == '0' ? number.substr(1) : number;
}

}  // namespace

std::string_view endMarker(PageForm form)
{
    return form == PageForm::Html5 ? kHtml5EndMarker : kEndMarker;
}

std::string_view dayHeaderStart(PageForm form)
{
    return form == PageForm::Html5 ? kHtml5DayHeaderStart : kDayHeaderStart;
}

std::size_t dayHeaderKeyChars(PageForm form)
{
    // '<h3 id="' is 8 characters, and "YYYY-MM-DD" adds 10, so the key is 18 characters and ends
    // just after the day.
    return form == PageForm::Html5 ? kHtml5DayHeaderStart.size() + 10 : kDayHeaderKeyChars;
}

std::optional<std::string_view> dayHeaderAnchor(std::string_view line)
{
    // The classic opening is tried first. When an opening matches but no closing quote follows,
    // nothing is returned and the other opening is not tried.
    for (const std::string_view open : {std::string_view("<h4><a name=\""), kHtml5DayHeaderStart}) {
        if (!line.starts_with(open))
            continue;
        const std::size_t end = line.find('"', open.size());
        if (end == std::string_view::npos)
            return std::nullopt;
        return line.substr(open.size(), end - open.size());
    }
    return std::nullopt;
}

void html5DayHeaderLine(std::string& line, const TextEncoding& text, std::string_view year, std::string_view month,
                        std::string_view day, std::string_view weekday)
{
    // The id and the datetime both carry the full hyphenated date. The shown text drops leading
    // zeros, so "12" and "03" show as 12月3日. The UTF-8 pieces are converted into the folder's
    // encoding on each call.
    line.assign(kHtml5DayHeaderStart);
    line.append(year).append("-").append(month).append("-").append(day).append("\"><time datetime=\"");
    line.append(year).append("-").append(month).append("-").append(day).append("\">");
    line.append(withoutLeadingZero(month)).append(text.pieces().month).append(withoutLeadingZero(day));
    line.append(text.fromUtf8("日")).append("</time>").append(text.fromUtf8("（")).append(weekday);
    line.append(text.fromUtf8("）")).append("</h3>");
}

AnchorParts html5ParagraphAnchorParts(const TextEncoding& text, std::string_view year, std::string_view month,
                                      std::string_view day)
{
    AnchorParts parts;
    // The paragraph number goes after beforeNumber and again after betweenNumbers. For day "04"
    // and number 2, the id is "04-2" and the href is "YYYYMM_1.html#04-2".
    parts.beforeNumber.append("<p id=\"").append(day).append("-");
    parts.betweenNumbers.append("\"><a class=\"permalink\" href=\"")
        .append(monthPageName(year, month))
        .append("#")
        .append(day)
        .append("-");
    parts.afterNumbers.assign("\" aria-label=\"").append(text.fromUtf8("段落へのリンク")).append("\">*</a>");
    return parts;
}

std::string html5MonthHeadingItem(const TextEncoding::Pieces& pieces, std::string_view year, std::string_view month)
{
    std::string item("<h2>");
    // For "2026" and "03", the heading is <h2>2026年3月</h2>.
    item.append(year).append(pieces.year).append(withoutLeadingZero(month)).append(pieces.month).append("</h2>");
    item.append(kCrlf);
    return item;
}

std::string lastModifiedLabel(PageForm form, const TextEncoding& text)
{
    // The classic label is plain ASCII. The html5 label opens a paragraph, which the caller closes
    // with kHtml5LastModifiedClose after the time.
    if (form == PageForm::Classic)
        return std::string(kLastModified);
    return "<p class=\"updated\">" + text.fromUtf8("最終更新: ");
}

AnchorParts paragraphAnchorParts(std::string_view year, std::string_view month, std::string_view day)
{
    AnchorParts parts;
    // In the classic form the link comes first and the name second, both D-N.
    parts.beforeNumber.append("<p><a href=\"").append(monthPageName(year, month)).append("#").append(day).append("-");
    parts.betweenNumbers.append("\" name=\"").append(day).append("-");
    return parts;
}

void paragraphAnchorLine(std::string& line, std::string_view year, std::string_view month, std::string_view day,
                         std::string_view paraNumber)
{
    // The parts are rebuilt on each call, and the number is written twice, once into the href and
    // once into the name.
    const AnchorParts parts = paragraphAnchorParts(year, month, day);
    line.assign(parts.beforeNumber).append(paraNumber).append(parts.betweenNumbers).append(paraNumber);
    line.append(AnchorParts::kAfterNumbers);
}

std::string monthHeadingItem(const TextEncoding::Pieces& pieces, std::string_view month)
{
    std::string item("<h3>");
    // The month is written as given, so a leading 0 stays (12 or 03).
    item.append(month).append(pieces.monthHeadingClose).append(kCrlf);
    return item;
}

std::vector<std::string> keptMonthDiaries(const std::filesystem::path& folder)
{
    // A name matches only if it is exactly six digits followed by ".txt", such as "202603.txt".
    // "2026031.txt" does not match, while "202613.txt" does, since the year and month values are
    // not checked.
    const auto keptMonth = [](std::string_view name) {
        return name.size() == 10 && name.substr(6) == ".txt" &&
               std::all_of(name.begin(), name.begin() + 6, [](char c) { return c >= '0' && c <= '9'; });
    };
    try {
        return regularFileNames(folder / "archive", "archive", keptMonth);
    } catch (const FileError&) {
        return {};  // nothing kept can be read there, so nothing there is run or guarded
    }
}

}  // namespace page
