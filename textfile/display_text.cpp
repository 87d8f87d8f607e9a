/*
 * Makes raw bytes fit for a message: valid UTF-8 is kept, else a code page 932 decoding without
 * replacements, else the bytes themselves, each passed through escapedText so control bytes and
 * stray bytes show as \xNN.
 */
#include "display_text.h"

#include "cp932_codec.h"
#include "utf8.h"

std::string escapedText(std::string_view bytes)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t pos = 0; pos < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[pos]);
        const std::size_t length = utf8::sequenceLength(bytes, pos);
        // A byte is escaped when it is 0x80 or above yet starts no multi-byte sequence, or is a
        // control byte; LF (0x0A) becomes \x0A from kHex[0] and kHex[0xA].
        if ((length == 1 && lead >= 0x80) || lead < 0x20 || lead == 0x7F) {
            text += "\\x";
            text += kHex[lead >> 4];
            text += kHex[lead & 0xF];
            ++pos;
        } else {
            text.append(bytes.substr(pos, length));
            pos += length;
        }
    }
    return text;
}

std::string displayText(std::string_view bytes) noexcept
{
    try {
        if (utf8::isValid(bytes))
            return escapedText(bytes);
        const std::string decoded = cp932::toUtf8(bytes);
        // A byte the decoder could not take would show as U+FFFD: the escapes say more.
        if (decoded.find("\xEF\xBF\xBD") == std::string::npos)
            return escapedText(decoded);
        return escapedText(bytes);
    } catch (...) {
        return {};
    }
}
