#include "page_lines.h"

namespace page {

std::string monthPageName(std::string_view year, std::string_view month)
{
    std::string name;
    name.append(year).append(month).append("_1.html");
    return name;
}

void dayHeaderLine(std::string& line, std::string_view year, std::string_view month, std::string_view day,
                   std::string_view weekday)
{
    line.assign("<h4><a name=\"");
    line.append(year).append("-").append(month).append("-").append(day).append("\">");
    line.append(year).append(kYear).append(month).append(kMonth).append(day).append(kDayClose);
    line.append(weekday).append(kWeekdayClose);
}

AnchorParts paragraphAnchorParts(std::string_view year, std::string_view month, std::string_view day)
{
    AnchorParts parts;
    parts.beforeNumber.append("<p><a href=\"").append(year).append(month).append("_1.html#").append(day).append("-");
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

std::string monthHeadingItem(std::string_view month)
{
    std::string item("<h3>");
    item.append(month).append(kMonthHeadingClose).append(kCrlf);
    return item;
}

}  // namespace page
