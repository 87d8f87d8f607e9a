/*
 * Copies the anchor page::dayHeaderAnchor finds in the header line, or gives nothing.
 */
#include "day_record.h"

#include "page_lines.h"

std::optional<std::string> DayRecord::anchor() const
{
    const std::optional<std::string_view> anchor = page::dayHeaderAnchor(headerLine_);
    if (!anchor)
        return std::nullopt;
    return std::string(*anchor);
}
