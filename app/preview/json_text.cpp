#include "json_text.h"

#include "utf8.h"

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
        // Bytes that are not UTF-8 come out as U+FFFD, one for each.
        const utf8::Decoded c = utf8::decode(text, i);
        if (c.code >= 0x10000) {
            unit(0xd800 + ((c.code - 0x10000) >> 10));
            unit(0xdc00 + ((c.code - 0x10000) & 0x3ff));
        } else {
            unit(c.code);
        }
        i += c.length;
    }
    return out + "\"";
}
