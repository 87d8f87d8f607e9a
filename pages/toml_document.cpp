#include "toml_document.h"

#include "file_error.h"
#include "message_text.h"

namespace {

bool isBareKeyByte(char c)
{
    // Bytes 0x80 and above count as a key's own, so that no parser that took them for one could
    // read a longer key than is counted here.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// The end of the string that opens at `at` (after its closing quote, or at the line break that cuts
// a one-line string short); `line` counts the line breaks inside.
std::size_t skipString(std::string_view text, std::size_t at, long& line)
{
    const char quote = text[at];
    const std::string_view triple = quote == '"' ? std::string_view("\"\"\"") : std::string_view("'''");
    const bool multiLine = text.substr(at, 3) == triple;
    std::size_t i = at + (multiLine ? 3 : 1);
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\\' && quote == '"') {
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++line;
            i += 2;
            continue;
        }
        if (c == '\n') {
            if (!multiLine)
                return i;
            ++line;
        } else if (multiLine && text.substr(i, 3) == triple) {
            i += 3;
            // Up to two more quotes belong to the text in front of the closing three.
            for (int more = 0; more < 2 && i < text.size() && text[i] == quote; ++more)
                ++i;
            return i;
        } else if (!multiLine && c == quote) {
            return i + 1;
        }
        ++i;
    }
    return i;
}

// Refuses a key of more than kMaxKeyParts dotted parts before the parser sees it: the parser goes
// one call deeper for each part, and a key of thousands overflows the stack. Every run of key
// parts joined by dots outside strings and comments is counted, in a value too; no value that a
// setting takes holds more than one dot.
void refuseLongKeys(std::string_view text, const std::string& fileName)
{
    long line = 1;
    long keyLine = 0;
    int parts = 0;
    bool afterDot = false;
    auto addPart = [&] {
        if (parts > 0 && afterDot) {
            ++parts;
        } else {
            parts = 1;
            keyLine = line;
        }
        afterDot = false;
        if (parts > kMaxKeyParts)
            throw FileError(FailureKind::BadSetting, fileName, keyLine,
                            page::filledMessage(MIRELTA_TR("Settings", "a dotted key of too many parts: at most %1"),
                                                {std::to_string(kMaxKeyParts)}));
    };
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (isBareKeyByte(c)) {
            while (i < text.size() && isBareKeyByte(text[i]))
                ++i;
            addPart();
        } else if (c == '"' || c == '\'') {
            i = skipString(text, i, line);
            addPart();
        } else if (c == '#') {
            while (i < text.size() && text[i] != '\n')
                ++i;
        } else {
            if (c == '\n')
                ++line;
            if (c == '.' && parts > 0 && !afterDot)
                afterDot = true;
            else if (c != ' ' && c != '\t')
                parts = 0;
            ++i;
        }
    }
}

}  // namespace

toml::table parseTomlDocument(std::string_view text, const std::string& fileName)
{
    refuseLongKeys(text, fileName);
    try {
        return toml::parse(text, std::string_view(fileName));
    } catch (const toml::parse_error& error) {
        throw FileError(FailureKind::BadSetting, fileName, static_cast<long>(error.source().begin.line),
                        page::filledMessage(MIRELTA_TR("Settings", "not readable as TOML: %1"), {error.description()}));
    }
}
