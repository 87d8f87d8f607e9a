#pragma once
// Copies a template into a page, one line for each field of the template, so a template
// line with commas becomes several lines. A field of any length is streamed through. When
// asked, each mark "<!-- mirelta:NAME -->" in a field is replaced by a text of the caller's.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

class FieldReader;
class LineSink;
class LineWriter;

// A mark found in a template: the name between "<!-- mirelta:" and "-->" with the blanks around
// it trimmed, the line it stands on, and whether it was closed by "-->" within kMaxMarkBytes.
struct TemplateMark {
    static constexpr std::size_t kMaxMarkBytes = 64;
    std::string_view name;
    long line = 0;
    bool closed = true;
};
// What a mark is replaced by; it throws (FileError) for a mark it does not know.
using MarkText = std::function<std::string(const TemplateMark&)>;

// Copies the template `templateName` from `folder` into the open `page`, its marks replaced
// by `marks` when that is given (else copied as written). Throws FileError when the template
// is missing or cannot be read, or the page cannot be written, and what `marks` throws.
void copyTemplate(FieldReader& reader, const std::filesystem::path& folder, const std::string& templateName,
                  LineSink& page, const MarkText* marks = nullptr);

// Opens the template first, then starts the page `pageName` in `pageFolder`, then copies: a
// missing header template fails before the page is begun.
void copyHeaderTemplate(FieldReader& reader, const std::filesystem::path& folder, const std::string& templateName,
                        LineWriter& page, const std::filesystem::path& pageFolder, const std::string& pageName,
                        const MarkText* marks = nullptr);
