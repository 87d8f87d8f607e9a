/*
 * Parses, formats and counts plain decimal numbers held as text. parseNumber takes one optional
 * sign, ASCII digits and an optional fraction, and formatNumber writes the shortest fixed-notation
 * text. successor counts positive whole numbers of up to 15 digits as integers and otherwise
 * parses, adds one and formats. increment carries on the digits in place for that same common case
 * and hands every other text to successor, so both give the same result.
 */
#include "number_text.h"

#include <algorithm>
#include <charconv>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

}  // namespace

std::optional<double> parseNumber(std::string_view text)
{
    std::string_view body = text;
    bool negative = false;
    // Only one sign is stripped, so "+-1" fails the digit check below.
    if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    const std::size_t point = body.find('.');
    const std::string_view whole = body.substr(0, point);
    // "5." leaves an empty fraction and ".5" an empty whole part. "1.2.3" has the fraction "2.3",
    // whose '.' fails the digit check.
    const std::string_view fraction = point == std::string_view::npos ? std::string_view{} : body.substr(point + 1);
    for (std::string_view part : {whole, fraction})
        for (char c : part)
            if (!isDigit(c))
                return std::nullopt;
    // Rejects "", "+", "-" and ".", which hold no digit.
    if (whole.empty() && fraction.empty())
        return std::nullopt;
    // from_chars takes neither a '+' nor a trailing '.', so hand it "digits[.digits]" only.
    std::string plain(whole.empty() ? "0" : whole);
    if (!fraction.empty())
        plain.append(".").append(fraction);
    double value = 0;
    // Fixed format allows no exponent. A text that does not convert completely, or is out of
    // range, gives no number.
    const auto [end, err] = std::from_chars(plain.data(), plain.data() + plain.size(), value, std::chars_format::fixed);
    if (err != std::errc() || end != plain.data() + plain.size())
        return std::nullopt;
    // "-0" gives -0.0 here, which formatNumber writes as "0".
    return negative ? -value : value;
}

std::string formatNumber(double value)
{
    // -0.0 compares equal to 0, so assigning 0 drops the sign.
    if (value == 0)
        value = 0;  // no "-0"
    char text[64];
    // Without a precision, to_chars gives the shortest text that reads back as the same value: 2.5
    // becomes "2.5" and 1999 becomes "1999". A value whose fixed text needs more than 64
    // characters gives an empty string.
    const auto [end, err] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    return err == std::errc() ? std::string(text, end) : std::string();
}

std::optional<std::string> successor(std::string_view text)
{
    // Counters are small whole numbers: count in integers unless the text is anything else.
    if (!text.empty() && text.size() <= 15 && text.front() != '0') {
        long long value = 0;
        // from_chars rejects a leading '+', so "+1" takes the fallback. "-3" parses here but fails
        // value > 0. Both end as parse, add and format: "2" and "-2".
        const auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (err == std::errc() && end == text.data() + text.size() && value > 0) {
            char digits[24];
            const auto [stop, ignored] = std::to_chars(digits, digits + sizeof digits, value + 1);
            return std::string(digits, stop);
        }
    }
    // Also the path for "0", leading zeros and fractions: "007" gives "8" and "1.5" gives "2.5".
    const auto number = parseNumber(text);
    if (!number)
        return std::nullopt;
    return formatNumber(*number + 1);
}

bool increment(std::string& text)
{
    // A counter is nearly always a positive whole number without leading zeros: count on its
    // digits, the way successor() would, without converting or allocating.
    if (!text.empty() && text.size() <= 15 && text.front() != '0' && std::all_of(text.begin(), text.end(), isDigit)) {
        // Trailing 9s become 0 and the next digit goes up: "199" becomes "200". When all digits
        // are 9, a '1' is put in front, so "99" becomes "100".
        std::size_t at = text.size();
        while (at > 0 && text[at - 1] == '9')
            text[--at] = '0';
        if (at == 0)
            text.insert(text.begin(), '1');
        else
            ++text[at - 1];
        return true;
    }
    auto next = successor(text);
    // On failure `text` is left as it was.
    if (!next)
        return false;
    text = std::move(*next);
    return true;
}

// One to three ASCII digits with no sign, so "01" gives 1, while "256" and "-1" give nothing.
std::optional<int> parseByte(std::string_view text)
{
    if (text.empty() || text.size() > 3)
        return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (!isDigit(c))
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > 255)
        return std::nullopt;
    return value;
}
