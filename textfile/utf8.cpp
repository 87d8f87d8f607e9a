#include "utf8.h"

namespace utf8 {

std::size_t sequenceLength(std::string_view text, std::size_t pos)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 1;
    }
    if (pos + length > text.size() || byte(pos + 1) < low || byte(pos + 1) > high)
        return 1;
    for (std::size_t i = 2; i < length; ++i)
        if ((byte(pos + i) & 0xC0) != 0x80)
            return 1;
    return length;
}

std::size_t firstInvalid(std::string_view text)
{
    for (std::size_t pos = 0; pos < text.size();) {
        if (static_cast<unsigned char>(text[pos]) < 0x80) {
            ++pos;
            continue;
        }
        const std::size_t length = sequenceLength(text, pos);
        if (length == 1)
            return pos;
        pos += length;
    }
    return text.size();
}

bool isValid(std::string_view text)
{
    return firstInvalid(text) == text.size();
}

std::size_t charCount(std::string_view text)
{
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size(); ++count)
        pos += static_cast<unsigned char>(text[pos]) < 0x80 ? 1 : sequenceLength(text, pos);
    return count;
}

std::string_view firstChars(std::string_view text, std::size_t n)
{
    std::size_t pos = 0;
    for (std::size_t count = 0; count < n && pos < text.size(); ++count)
        pos += sequenceLength(text, pos);
    return text.substr(0, pos);
}

std::string_view lastChars(std::string_view text, std::size_t n)
{
    // Counted from the front, like code page 932, so that a stray continuation byte is one
    // character here exactly as it is when counting forwards.
    const std::size_t count = charCount(text);
    return count <= n ? text : text.substr(firstChars(text, count - n).size());
}

bool Checker::feed(std::string_view bytes)
{
    if (!valid_)
        return false;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (need_ > 0) {
            if (byte < low_ || byte > high_)
                return valid_ = false;
            low_ = 0x80;
            high_ = 0xBF;
            --need_;
            continue;
        }
        if (byte < 0x80)
            continue;
        nonAscii_ = true;
        if (byte >= 0xC2 && byte <= 0xDF) {
            need_ = 1;
        } else if (byte >= 0xE0 && byte <= 0xEF) {
            need_ = 2;
            low_ = byte == 0xE0 ? 0xA0 : 0x80;
            high_ = byte == 0xED ? 0x9F : 0xBF;  // no surrogates
        } else if (byte >= 0xF0 && byte <= 0xF4) {
            need_ = 3;
            low_ = byte == 0xF0 ? 0x90 : 0x80;
            high_ = byte == 0xF4 ? 0x8F : 0xBF;
        } else {
            return valid_ = false;
        }
    }
    return true;
}

}  // namespace utf8
