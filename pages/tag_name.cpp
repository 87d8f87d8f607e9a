/*
 * Finds the tags at the start of a paragraph's first line and maps each tag name to a page file
 * name and back. leadingTags() reads bracketed names one after another past blanks. tagFileName()
 * escapes each byte that is not a lower-case ASCII letter or digit and, past a length limit, adds
 * a hash of the whole name. tagOfFileName() undoes the escaping and accepts only names
 * tagFileName() could give.
 */
#include "tag_name.h"

#include "search_text.h"
#include "utf8.h"

#include <cstdint>
#include <cstdio>

namespace {

constexpr std::string_view kIdeographicSpace = "\u3000";

// The length of the blank at `pos` (space, tab or the ideographic space), or 0.
std::size_t blankAt(std::string_view text, std::size_t pos)
{
    if (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
        return 1;
    return text.substr(pos).starts_with(kIdeographicSpace) ? kIdeographicSpace.size() : 0;
}

std::size_t skipBlanks(std::string_view text, std::size_t pos)
{
    while (const std::size_t blank = blankAt(text, pos))
        pos += blank;
    return pos;
}

// Both ends drop spaces, tabs and ideographic spaces; the check against `begin` keeps the end from
// moving back past the start.
std::string trimmed(std::string_view text)
{
    std::size_t begin = skipBlanks(text, 0);
    std::size_t end = text.size();
    for (;;) {
        if (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t'))
            --end;
        else if (end - begin >= kIdeographicSpace.size() && text.substr(0, end).ends_with(kIdeographicSpace))
            end -= kIdeographicSpace.size();
        else
            break;
    }
    return std::string(text.substr(begin, end - begin));
}

// Each byte is xored in and the hash multiplied, so a name gives the same hash in every run and
// shortened page names stay stable.
std::uint64_t fnv1a64(std::string_view bytes)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

}  // namespace

LeadingTags leadingTags(std::string_view line)
{
    LeadingTags found;
    std::size_t pos = skipBlanks(line, 0);
    while (pos < line.size() && line[pos] == '[') {
        // The next bracket after the '[' decides: a ']' closes the tag, while another '[' or none
        // marks this one unclosed, as "[a [b]" at 0 or "[a][b" at 3.
        const std::size_t close = line.find_first_of("[]", pos + 1);
        if (close == std::string_view::npos || line[close] == '[') {
            found.unclosed = pos;
            break;
        }
        std::string name = trimmed(plainText(line.substr(pos + 1, close - pos - 1)));
        // A bad name ends the tags without marking anything unclosed; its text stays part of the
        // line.
        if (name.empty() || utf8::charCount(name) > kMaxTagChars || name.find('[') != std::string::npos)
            break;
        found.tags.push_back({pos, close, std::move(name)});
        pos = skipBlanks(line, close + 1);
    }
    // With no tags the text starts at 0, so leading blanks stay in the line.
    found.textStart = found.tags.empty() ? 0 : pos;
    return found;
}

std::string tagFileName(std::string_view name)
{
    std::string encoded;
    std::size_t keptBytes = name.size();
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const std::size_t before = encoded.size();
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            encoded += c;
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "_%02x", static_cast<unsigned char>(c));
            encoded += hex;
        }
        // A byte whose encoding would pass the limit is dropped with all after it: 200 'a's keep
        // 96, then the hash follows.
        if (encoded.size() > kMaxEncodedBytes) {
            encoded.resize(before);
            keptBytes = i;
            break;
        }
    }
    if (keptBytes < name.size()) {
        char hash[20];
        std::snprintf(hash, sizeof hash, "-%016llx", static_cast<unsigned long long>(fnv1a64(name)));
        encoded += hash;
    }
    return "tag-" + encoded + ".html";
}

std::optional<std::string> tagOfFileName(std::string_view fileName)
{
    if (!fileName.starts_with("tag-") || !fileName.ends_with(".html"))
        return std::nullopt;
    std::string_view encoded = fileName.substr(4, fileName.size() - 4 - 5);
    bool shortened = false;
    if (const std::size_t dash = encoded.find('-'); dash != std::string_view::npos) {
        // A dash marks a shortened name: exactly 16 characters must follow it.
        if (encoded.size() - dash != 17)
            return std::nullopt;
        encoded = encoded.substr(0, dash);
        shortened = true;
    }
    const auto hexValue = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    std::string name;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        const char c = encoded[i];
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            name += c;
        } else if (c == '_' && i + 2 < encoded.size() && hexValue(encoded[i + 1]) >= 0 &&
                   hexValue(encoded[i + 2]) >= 0) {
            name += static_cast<char>(hexValue(encoded[i + 1]) * 16 + hexValue(encoded[i + 2]));
            i += 2;
        } else {
            return std::nullopt;
        }
    }
    // An unshortened name must round-trip: "tag-_61.html" decodes to "a", whose page is
    // tag-a.html, so it is refused.
    if (name.empty() || (!shortened && tagFileName(name) != fileName))
        return std::nullopt;
    if (shortened) {
        // The kept bytes may end inside a character.
        while (!name.empty() && !utf8::isValid(name))
            name.pop_back();
        name += "…";
    }
    return name;
}
