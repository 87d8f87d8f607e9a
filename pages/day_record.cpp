#include "day_record.h"

#include "page_lines.h"

std::optional<std::string> DayRecord::anchor() const
{
    constexpr std::string_view open = "<h4><a name=\"";
    if (!headerLine_.starts_with(open))
        return std::nullopt;
    const std::size_t end = headerLine_.find('"', open.size());
    if (end == std::string::npos)
        return std::nullopt;
    return headerLine_.substr(open.size(), end - open.size());
}
