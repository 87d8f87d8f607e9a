#include "cp932.h"

namespace cp932 {
namespace {

std::size_t charBytes(std::string_view text, std::size_t pos)
{
    return (isLeadByte(static_cast<unsigned char>(text[pos])) && pos + 1 < text.size()) ? 2 : 1;
}

// Byte offset just past the first `n` characters (or the text's size).
std::size_t prefixBytes(std::string_view text, std::size_t n)
{
    std::size_t pos = 0;
    for (std::size_t count = 0; count < n && pos < text.size(); ++count)
        pos += charBytes(text, pos);
    return pos;
}

}  // namespace

std::size_t charCount(std::string_view text)
{
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size(); ++count)
        pos += charBytes(text, pos);
    return count;
}

std::string_view firstChars(std::string_view text, std::size_t n)
{
    return text.substr(0, prefixBytes(text, n));
}

std::string_view lastChars(std::string_view text, std::size_t n)
{
    // Shift_JIS cannot be walked backwards (a trail byte may look like a lead byte),
    // so the character starts are counted from the front.
    const std::size_t count = charCount(text);
    return count <= n ? text : text.substr(prefixBytes(text, count - n));
}

bool containsChar(std::string_view text, char c)
{
    for (std::size_t pos = 0; pos < text.size(); pos += charBytes(text, pos))
        if (text[pos] == c)
            return true;
    return false;
}

}  // namespace cp932
