#include "page_lines.h"

#include "file_error.h"
#include "folder_listing.h"

#include <algorithm>

namespace page {

std::string monthPageName(std::string_view year, std::string_view month)
{
    std::string name;
    name.append(year).append(month).append("_1.html");
    return name;
}

std::optional<std::string> pageNameProblem(std::string_view name, const TextEncoding& encoding)
{
    if (name.find('\0') != std::string_view::npos || name.find('/') != std::string_view::npos ||
        encoding.containsChar(name, '\\'))
        return "「/」「\\」NUL は使えません";
    return std::nullopt;
}

void dayHeaderLine(std::string& line, const TextEncoding::Pieces& pieces, std::string_view year, std::string_view month,
                   std::string_view day, std::string_view weekday)
{
    line.assign("<h4><a name=\"");
    line.append(year).append("-").append(month).append("-").append(day).append("\">");
    line.append(year).append(pieces.year).append(month).append(pieces.month).append(day).append(pieces.dayClose);
    line.append(weekday).append(pieces.weekdayClose);
}

AnchorParts paragraphAnchorParts(std::string_view year, std::string_view month, std::string_view day)
{
    AnchorParts parts;
    parts.beforeNumber.append("<p><a href=\"").append(monthPageName(year, month)).append("#").append(day).append("-");
    parts.betweenNumbers.append("\" name=\"").append(day).append("-");
    return parts;
}

void paragraphAnchorLine(std::string& line, std::string_view year, std::string_view month, std::string_view day,
                         std::string_view paraNumber)
{
    const AnchorParts parts = paragraphAnchorParts(year, month, day);
    line.assign(parts.beforeNumber).append(paraNumber).append(parts.betweenNumbers).append(paraNumber);
    line.append(AnchorParts::kAfterNumbers);
}

std::string monthHeadingItem(const TextEncoding::Pieces& pieces, std::string_view month)
{
    std::string item("<h3>");
    item.append(month).append(pieces.monthHeadingClose).append(kCrlf);
    return item;
}

std::vector<std::string> keptMonthDiaries(const std::filesystem::path& folder)
{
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
