#pragma once
// The messages the file and page logic make for people (the check's findings, the agreement's
// questions, refusals and notices, the failures of files) in the user's language. The English text
// in the code is the key; the program sets a translator at start that looks it up in its catalogue.
// Without one, the English is shown. No Qt here: the catalogue is the program's.

#include <initializer_list>
#include <string>
#include <string_view>

namespace page {

// The start of a notice: the lines the window adds to its log after the run's own messages begin
// with it, in every language.
inline constexpr std::string_view kNotePrefix = "注意: ";

// Looks up `source` (English, UTF-8) of `context`; returns the text to show, or an empty string
// when there is no translation.
using MessageTranslator = std::string (*)(const char* context, const char* source);

// Sets the translator every later message is looked up with (nullptr: English).
void setMessageTranslator(MessageTranslator translator);

// The message `source` of `context` in the user's language.
std::string translatedMessage(const char* context, const char* source);

// `text` with %1, %2, ... replaced by `args` in order (UTF-8); a % without an argument stays.
std::string filledMessage(std::string_view text, std::initializer_list<std::string_view> args);

}  // namespace page

// Marks a message for the catalogue: the message collector reads the calls of this name (context,
// English text) from the sources, and the call gives the text in the user's language.
#define MIRELTA_TR(context, source) ::page::translatedMessage(context, source)
