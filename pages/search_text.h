#pragma once
// The text of a day as the search sees it. plainText() leaves the diary's HTML tags out and
// decodes character references; foldForSearch() folds widths (NFKC for the ASCII and katakana
// forms: full-width ＡＢＣ becomes ABC, half-width ｶﾞ becomes ガ, the ideographic space a
// space). search_script.js folds in exactly the same way; a day matches a query when its folded
// text holds every blank-separated word of the folded query.

#include <string>
#include <string_view>
#include <vector>

// `html` (UTF-8) without its tags and comments, its character references (&amp; &#x5B57; ...)
// decoded. A '<' that opens no tag and a reference that is not one stay as they are.
std::string plainText(std::string_view html);

// `text` (UTF-8) width-folded, as UTF-8. Bytes that are not UTF-8 become U+FFFD.
std::string foldForSearch(std::string_view text);

// The code points of `text` (UTF-8) width-folded.
std::u32string foldedCodePoints(std::string_view text);
// The code points of `text` width-folded, written from `out` on, which must have room for
// text.size() of them (a code point takes at least a byte); returns how many were written. A sound
// mark composes only with a character of `text` itself.
std::size_t foldInto(char32_t* out, std::string_view text);

// The words of a folded query: its runs of characters between blanks (space, tab, CR, LF).
std::vector<std::string> queryWords(std::string_view folded);

// Whether `folded` (a folded day text) holds every word of `words`.
bool holdsEveryWord(std::string_view folded, const std::vector<std::string>& words);

// `code` as UTF-8, appended to `out`.
void appendUtf8(std::string& out, char32_t code);
