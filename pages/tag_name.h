#pragma once
// Tags: a paragraph whose first line starts with one or more [name] carries those tags
// ("[旅行][京都]今日は…"). Blanks may stand before and between them. A tag's name is the text
// between its brackets with its HTML tags left out, its character references decoded and its
// blanks trimmed; an empty or over-long name, or one holding a '[', ends the tags. Each tag has
// a page whose file name depends on the name alone and is safe on every file system.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct LeadingTag {
    std::size_t open = 0;   // the offset of its '['
    std::size_t close = 0;  // the offset of its ']'
    std::string name;       // UTF-8
};

struct LeadingTags {
    std::vector<LeadingTag> tags;
    std::size_t textStart = 0;  // where the paragraph's own text starts: after the tags and blanks
    // The offset of a '[' standing where a tag may start that no ']' closes on the line.
    std::optional<std::size_t> unclosed;
};

// The longest tag name, in characters.
inline constexpr std::size_t kMaxTagChars = 64;

// The tags at the start of `line`, a paragraph's first line (UTF-8).
LeadingTags leadingTags(std::string_view line);

// The page of the tag `name` (UTF-8): "tag-" and the name's bytes, each ASCII lower-case letter
// and digit as it is and every other byte as "_" and two lower-case hex digits, then ".html".
// So no two names share a file even where letter case is ignored, and no name holds a path
// separator, a dot or a reserved device name. A name whose bytes would make it longer than
// kMaxEncodedBytes keeps its first bytes and adds "-" and a 64-bit hash of the whole name.
std::string tagFileName(std::string_view name);

// The encoded bytes kept of a long name.
inline constexpr std::size_t kMaxEncodedBytes = 96;

// The tag whose page is `fileName`, when it is a name tagFileName() gives: the whole name, or for
// a shortened one its first bytes followed by "…". Nothing for any other file name.
std::optional<std::string> tagOfFileName(std::string_view fileName);
