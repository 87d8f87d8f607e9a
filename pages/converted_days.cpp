#include "converted_days.h"

#include <algorithm>

namespace {

// The value of a text of two ASCII digits, or -1.
int twoDigitValue(std::string_view text)
{
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    return text.size() == 2 && digit(text[0]) && digit(text[1]) ? (text[0] - '0') * 10 + (text[1] - '0') : -1;
}

}  // namespace

void ConvertedDays::noteShortOrSplitLine(std::string_view line, bool split)
{
    if (days.empty())
        return;  // before the first day the read-back reads every line
    Day& day = days.back();
    if (!split) {
        if (const int value = twoDigitValue(line); value >= 0)
            day.twoDigitFields.set(static_cast<std::size_t>(value));
        return;
    }
    // A field of two digits holds no comma, so it comes from one of the line's pieces between
    // commas: from all of that piece but the blanks before it and the quotes around its start. So
    // each piece without its blanks and quotes names every such field the line may give (and
    // perhaps more).
    for (std::size_t start = 0; start <= line.size();) {
        const std::size_t comma = std::min(line.find(',', start), line.size());
        std::string kept;
        for (std::size_t i = start; i < comma && kept.size() <= 2; ++i)
            if (line[i] != ' ' && line[i] != '"')
                kept += line[i];
        if (const int value = twoDigitValue(kept); value >= 0)
            day.twoDigitFields.set(static_cast<std::size_t>(value));
        start = comma + 1;
    }
}
