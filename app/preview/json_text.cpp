#include "json_text.h"

std::string jsonString(std::string_view text)
{
    std::string out = "\"";
    auto unit = [&out](unsigned value) {
        static const char* hex = "0123456789abcdef";
        out += "\\u";
        for (int shift = 12; shift >= 0; shift -= 4)
            out += hex[(value >> shift) & 0xf];
    };
    for (size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            if (byte == '"' || byte == '\\')
                out += {'\\', static_cast<char>(byte)};
            else if (byte == '\n')
                out += "\\n";
            else if (byte < 0x20 || byte == 0x7f || byte == '<' || byte == '>' || byte == '&')
                unit(byte);
            else
                out += static_cast<char>(byte);
            ++i;
            continue;
        }
        int length = byte >= 0xf0 && byte <= 0xf4 ? 4 : byte >= 0xe0 ? 3 : byte >= 0xc2 && byte <= 0xdf ? 2 : 0;
        if (byte >= 0xf5)
            length = 0;
        unsigned code = length == 2 ? byte & 0x1f : length == 3 ? byte & 0x0f : byte & 0x07;
        bool good = length != 0 && i + length <= text.size();
        for (int k = 1; good && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            good = (next & 0xc0) == 0x80;
            code = (code << 6) | (next & 0x3f);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8 either.
        if (good && ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10ffff)) ||
                     (code >= 0xd800 && code <= 0xdfff)))
            good = false;
        if (!good) {
            unit(0xfffd);
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            code -= 0x10000;
            unit(0xd800 + (code >> 10));
            unit(0xdc00 + (code & 0x3ff));
        } else {
            unit(code);
        }
        i += length;
    }
    return out + "\"";
}
