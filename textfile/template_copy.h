#pragma once
// Copies a template into a page, one line for each field of the template, so a template
// line with commas becomes several lines. A field of any length is streamed through.

#include <filesystem>
#include <string>

class FieldReader;
class LineWriter;

// Copies the template `templateName` from `folder` into the open `page`. Throws FileError when
// the template is missing or cannot be read, or the page cannot be written.
void copyTemplate(FieldReader& reader, const std::filesystem::path& folder, const std::string& templateName,
                  LineWriter& page);

// Opens the template first, then starts the page `pageName` in `pageFolder`, then copies: a
// missing header template fails before the page is begun.
void copyHeaderTemplate(FieldReader& reader, const std::filesystem::path& folder, const std::string& templateName,
                        LineWriter& page, const std::filesystem::path& pageFolder, const std::string& pageName);
