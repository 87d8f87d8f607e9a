#pragma once
// JSON strings for the preview's event stream.

#include <string>
#include <string_view>

// A JSON string of UTF-8 text in ASCII only: every other character as \uXXXX, so that the stream
// reads the same whatever a page declares as its encoding; '<', '>' and '&' escaped too. Bytes that
// are not UTF-8 become U+FFFD.
std::string jsonString(std::string_view text);
