#include "display_text.h"

#include "text_encoding.h"
#include "utf8.h"

std::string displayText(std::string_view bytes) noexcept
{
    try {
        std::string text = utf8::isValid(bytes) ? std::string(bytes) : cp932Encoding().toUtf8(bytes);
        std::string shown;
        for (char c : text) {
            const auto b = static_cast<unsigned char>(c);
            if (b < 0x20 || b == 0x7F) {
                static const char digits[] = "0123456789ABCDEF";
                shown += "\\x";
                shown += digits[b >> 4];
                shown += digits[b & 15];
            } else {
                shown += c;
            }
        }
        return shown;
    } catch (...) {
        return "?";
    }
}
