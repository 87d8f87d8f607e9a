#pragma once
// Conversion between code page 932 bytes and UTF-8, for what a person reads: the window's
// scratch areas and the file names in messages. Page text itself is never converted.

#include <string>
#include <string_view>

namespace cp932 {

// Decodes code page 932 bytes to UTF-8; a byte sequence that is not valid code page 932
// becomes U+FFFD. Never throws: without the system's conversion, bytes above 0x7F become U+FFFD.
std::string toUtf8(std::string_view bytes) noexcept;

// Encodes UTF-8 text to code page 932; a character that code page 932 cannot hold becomes an
// HTML character reference such as "&#x1F600;", so nothing is lost.
std::string fromUtf8(std::string_view utf8) noexcept;

}  // namespace cp932
