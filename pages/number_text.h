#pragma once
// Numbers carried as text: a sign, ASCII digits and an optional fraction; nothing else
// (no blanks, no exponent, no full-width digits, not empty).

#include <optional>
#include <string>
#include <string_view>

std::optional<double> parseNumber(std::string_view text);

// Shortest decimal text of `value`: 8, -2, 1999, 2.5.
std::string formatNumber(double value);

// The text of `text` + 1 (a paragraph counter's successor), or nothing when `text` is no number.
std::optional<std::string> successor(std::string_view text);
// Replaces `text` by its successor, in place; false (and `text` unchanged) when it is no number.
bool increment(std::string& text);

// A whole number from 0 to 255 written in ASCII digits, or nothing.
std::optional<int> parseByte(std::string_view text);
