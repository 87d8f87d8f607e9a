#pragma once
// Bytes from a file or a file name made safe to show in a message: valid UTF-8 stays as it is,
// code page 932 is decoded, anything else is shown as \xNN escapes. Control bytes (NUL, CR, LF,
// tab...) are always escaped. Never throws; without the code page 932 decoder it escapes.

#include <string>
#include <string_view>

std::string displayText(std::string_view bytes) noexcept;

// Valid UTF-8 as it stands, every control byte and every byte that is not part of valid UTF-8
// as \xNN (nothing is decoded: for names that are bytes, such as paths).
std::string escapedText(std::string_view bytes);
