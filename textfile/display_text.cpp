#include "display_text.h"

#include "cp932_codec.h"

namespace {

// The length of the valid UTF-8 sequence at the start of `bytes`, or 0.
std::size_t utf8SequenceLength(std::string_view bytes)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(0);
    std::size_t length;
    char32_t code;
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (bytes.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(i) & 0x3F);
    }
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

bool isValidUtf8(std::string_view bytes)
{
    while (!bytes.empty()) {
        const std::size_t length = utf8SequenceLength(bytes);
        if (length == 0)
            return false;
        bytes.remove_prefix(length);
    }
    return true;
}

// Valid UTF-8 kept, control bytes and everything else as \xNN.
std::string escaped(std::string_view bytes)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size());
    while (!bytes.empty()) {
        const unsigned char lead = static_cast<unsigned char>(bytes[0]);
        const std::size_t length = utf8SequenceLength(bytes);
        if (length == 0 || lead < 0x20 || lead == 0x7F) {
            text += "\\x";
            text += kHex[lead >> 4];
            text += kHex[lead & 0xF];
            bytes.remove_prefix(1);
        } else {
            text.append(bytes.substr(0, length));
            bytes.remove_prefix(length);
        }
    }
    return text;
}

}  // namespace

std::string displayText(std::string_view bytes) noexcept
{
    try {
        if (isValidUtf8(bytes))
            return escaped(bytes);
        try {
            const std::string decoded = cp932::toUtf8(bytes);
            // A byte the decoder could not take would show as U+FFFD: the escapes say more.
            if (decoded.find("\xEF\xBF\xBD") == std::string::npos)
                return escaped(decoded);
        } catch (...) {
            // no decoder: escape
        }
        return escaped(bytes);
    } catch (...) {
        return {};
    }
}
