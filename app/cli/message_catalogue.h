#pragma once
// The command line's own messages in the user's language: Japanese when the locale is Japanese,
// English otherwise. The English text in the code is the key; the Japanese comes from the
// catalogue app/translations/mirelta_ja.ts, built into the program. A message the catalogue
// does not hold is shown in English.

#include <initializer_list>
#include <string>
#include <string_view>

// Whether the locale that names the messages' language is Japanese: the first of LC_ALL,
// LC_MESSAGES and LANG that is set and not empty, as desktop programs read them.
bool japaneseLocale(const char* lcAll, const char* lcMessages, const char* lang);

// Loads the Japanese catalogue when the environment's locale is Japanese, and drops any catalogue
// otherwise; before it, and when it cannot be loaded, every message is English. Called at the start
// (and by tests that change the locale).
void loadMessageCatalogue();

// The message `source` (English, UTF-8) of `context` in the user's language. The name is the one
// Qt's lupdate looks for, which collects the messages into the catalogue.
std::string translate(const char* context, const char* source);

// `text` with %1, %2, ... replaced by `args` in order (UTF-8).
std::string filled(std::string_view text, std::initializer_list<std::string_view> args);
