#include "calendar_text.h"

#include <string>

namespace {

std::optional<unsigned> digitsValue(std::string_view text, std::size_t minSize, std::size_t maxSize)
{
    if (text.size() < minSize || text.size() > maxSize)
        return std::nullopt;
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value;
}

}  // namespace

std::optional<std::chrono::sys_days> parseDate(std::string_view year, std::string_view month, std::string_view day)
{
    const auto y = digitsValue(year, 4, 4);
    const auto m = digitsValue(month, 1, 2);
    const auto d = digitsValue(day, 1, 2);
    if (!y || !m || !d || *y < 1)
        return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year(static_cast<int>(*y)), std::chrono::month(*m),
                                           std::chrono::day(*d)};
    if (!date.ok())
        return std::nullopt;
    return std::chrono::sys_days(date);
}

std::string dayOfMonthText(std::chrono::sys_days date)
{
    const unsigned day = static_cast<unsigned>(std::chrono::year_month_day(date).day());
    return {static_cast<char>('0' + day / 10), static_cast<char>('0' + day % 10)};
}
