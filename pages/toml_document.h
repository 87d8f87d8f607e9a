#pragma once
// Reads the text of a TOML file of this program (mirelta.toml, the agreement file) into a
// document, guarded the same way for each: a key of more than kMaxKeyParts dotted parts is
// refused before the parser sees it (the parser goes one call deeper for each part). Size limits
// are the caller's, checked before. Failures throw FileError (BadSetting) naming `fileName` and
// the line.

#include <toml++/toml.h>

#include <string>
#include <string_view>

// The parts of one dotted key ("site.url" has two) that a file may hold.
inline constexpr int kMaxKeyParts = 16;

// The document `text` holds. Throws FileError (BadSetting) naming `fileName`: with the line of a key
// of more than kMaxKeyParts parts, and with the parser's line and reason for a syntax error (or
// bytes that are not UTF-8).
toml::table parseTomlDocument(std::string_view text, const std::string& fileName);
