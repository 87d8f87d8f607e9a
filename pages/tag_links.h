#pragma once
// A paragraph's first line in a folder with tags, as the converter meets it: an unclosed '['
// where a tag may start is a warning, and in the html5 form each tag's text becomes a link to
// its page ("[<a class="tag" href="tag-….html">旅行</a>]"); the classic form keeps the line as
// it is written.

#include <optional>
#include <string>
#include <string_view>

struct RunContext;

// Looks at `field`, the first line of a paragraph (in the folder's encoding) at `line` and
// `column` (its first character) of mirelta.txt, and reports an unclosed '[' to the context's
// reporter (a warning; `endedAtComma`: the line goes on after a comma, which the warning names).
// Returns the line to write instead, or nothing when it stays as it is. Throws what the
// reporter throws.
std::optional<std::string> paragraphFirstLine(RunContext& context, std::string_view field, long line, long column,
                                              bool endedAtComma);

// `line` (UTF-8) with the text of each of its leading tags linked to the tag's page.
std::string tagLinkedLine(std::string_view line);
