#pragma once
// The program's Japanese catalogue (app/translations/mirelta_ja.ts) read for the page logic's
// tests, which run without Qt: the tests see the messages a Japanese user sees, from the very file
// the program is built with.

#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>

namespace testing_catalogue {

inline std::string unescaped(const std::string& text)
{
    static const std::pair<const char*, const char*> kEntities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    std::string result;
    for (std::size_t i = 0; i < text.size();) {
        bool replaced = false;
        for (const auto& [entity, character] : kEntities) {
            if (text.compare(i, std::char_traits<char>::length(entity), entity) == 0) {
                result += character;
                i += std::char_traits<char>::length(entity);
                replaced = true;
                break;
            }
        }
        if (!replaced)
            result += text[i++];
    }
    return result;
}

// The text between `open` and `close` from `from` on, and where it ends; npos when there is none
// before `limit`.
inline std::pair<std::string, std::size_t> between(const std::string& text, const std::string& open,
                                                   const std::string& close, std::size_t from, std::size_t limit)
{
    const std::size_t start = text.find(open, from);
    if (start == std::string::npos || start >= limit)
        return {{}, std::string::npos};
    const std::size_t end = text.find(close, start + open.size());
    if (end == std::string::npos)
        throw std::runtime_error("catalogue: " + open + " without " + close);
    return {text.substr(start + open.size(), end - start - open.size()), end + close.size()};
}

// (context, English) -> Japanese, for each finished message of the .ts file at `path`.
inline std::map<std::pair<std::string, std::string>, std::string> readCatalogue(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error(std::string("catalogue: cannot read ") + path);
    std::ostringstream whole;
    whole << in.rdbuf();
    const std::string text = whole.str();
    std::map<std::pair<std::string, std::string>, std::string> messages;
    for (std::size_t at = text.find("<context>"); at != std::string::npos; at = text.find("<context>", at)) {
        const std::size_t end = text.find("</context>", at);
        const auto [name, afterName] = between(text, "<name>", "</name>", at, end);
        for (std::size_t message = afterName; message < end;) {
            const auto [source, afterSource] = between(text, "<source>", "</source>", message, end);
            if (afterSource == std::string::npos)
                break;
            const auto [translation, afterTranslation] =
                between(text, "<translation>", "</translation>", afterSource, end);
            if (afterTranslation != std::string::npos &&
                text.find("<message", afterSource) > text.find("<translation>", afterSource))
                messages[{unescaped(name), unescaped(source)}] = unescaped(translation);
            message = afterSource;
        }
        at = end;
    }
    return messages;
}

}  // namespace testing_catalogue
