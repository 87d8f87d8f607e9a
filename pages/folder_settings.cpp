/*
 * Turns the bytes of mirelta.toml into FolderSettings, checking every key against a table of
 * readers. readSettings maps each allowed key to a Reader, a closure that checks a node's type and
 * value and then either stores it into a field of the local settings, captured by reference, or
 * records a problem in the Checker. readTable walks one TOML table and dispatches by key; tableKey
 * nests this for sub-tables and passes the dotted name along. Only after the whole document is
 * walked does the Checker throw the earliest problem, so settings are returned only when no
 * problem was found. loadFolderSettings caps the file's size before anything is parsed.
 */
#include "folder_settings.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "file_error.h"
#include "input_file.h"
#include "message_text.h"
#include "toml_document.h"

namespace {

std::string tooLargeProblem()
{
    return MIRELTA_TR("Settings", "larger than 64 KiB: a settings file holds at most 64 KiB (65536 bytes)");
}

// `line` is where the offending node or key begins; `detail` already starts with the dotted key.
struct Problem {
    long line;
    std::string detail;
};

// Every problem is collected and the earliest in the file reported, so the message does not depend
// on the order in which the library keeps a table's keys.
class Checker {
public:
    void add(const toml::source_region& where, const std::string& key, const std::string& what)
    {
        // The library's line number is narrowed to long for FileError; the message reads "key:
        // what".
        problems_.push_back({static_cast<long>(where.begin.line), key + ": " + what});
    }
    void throwFirst() const
    {
        // No problem: returning lets readSettings hand back its settings.
        if (problems_.empty())
            return;
        // min_element returns the first of equal lines, so of two problems on one line the one
        // added first is reported.
        const auto first = std::min_element(problems_.begin(), problems_.end(),
                                            [](const Problem& a, const Problem& b) { return a.line < b.line; });
        throw FileError(FailureKind::BadSetting, kSettingsFileName, first->line, first->detail);
    }

private:
    std::vector<Problem> problems_;
};

bool isBareKey(std::string_view key)
{
    // The characters TOML allows in a bare key; an empty key is not bare and is shown as "".
    return !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

// A key as it would be written in the file: quoted (with control characters escaped) unless bare,
// so that a message never carries a raw line break or an invisible character.
std::string keyText(std::string_view key)
{
    if (isBareKey(key))
        return std::string(key);
    std::string text = "\"";
    for (const char c : key) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", byte);
            text += escaped;
        } else {
            if (c == '"' || c == '\\')
                text += '\\';
            text += c;
        }
    }
    return text + "\"";
}

std::string joinKeys(const std::string& table, std::string_view key)
{
    // At the top level a key stands alone; inside [site] it becomes "site.url".
    return table.empty() ? keyText(key) : table + "." + keyText(key);
}

std::string nulProblem()
{
    return MIRELTA_TR("Settings", "NUL characters are not allowed");
}

std::string stringListProblem()
{
    return MIRELTA_TR("Settings", "write a list of strings: [\"...\", \"...\"]");
}

// One key of a table: how to check its value and store it.
using Reader = std::function<void(const toml::node&, const std::string& key, Checker&)>;

// A string value, handed to `accept`, which returns an empty text or what to write instead.
Reader stringKey(std::function<std::string(const std::string&)> accept)
{
    // `accept` is reached only for a string without NUL; storing the value is left to it, and a
    // non-empty return is recorded as the problem.
    return [accept](const toml::node& node, const std::string& key, Checker& checker) {
        const auto* value = node.as_string();
        if (value == nullptr) {
            checker.add(node.source(), key, MIRELTA_TR("Settings", "write a string in quotes: \"...\""));
            return;
        }
        const std::string& text = value->get();
        // A NUL cannot reach a file name, an address or a command line intact.
        if (text.find('\0') != std::string::npos) {
            checker.add(node.source(), key, nulProblem());
            return;
        }
        const std::string problem = accept(text);
        if (!problem.empty())
            checker.add(node.source(), key, problem);
    };
}

// Any string without NUL is stored as written and is never a problem.
Reader textKey(std::string& target)
{
    return stringKey([&target](const std::string& text) {
        target = text;
        return std::string();
    });
}

template <typename Enum>
Reader wordKey(Enum& target, std::initializer_list<std::pair<const char*, Enum>> words, std::string hint)
{
    // The choices are copied into a vector so the closure owns them after the initializer_list's
    // array has gone.
    const std::vector<std::pair<const char*, Enum>> choices(words);
    return stringKey([&target, choices, hint](const std::string& text) {
        for (const auto& [word, value] : choices) {
            // The match is exact and case-sensitive: "UTF-8" is refused with the hint.
            if (text == word) {
                target = value;
                return std::string();
            }
        }
        return hint;
    });
}

Reader boolKey(bool& target)
{
    return [&target](const toml::node& node, const std::string& key, Checker& checker) {
        // Only a TOML boolean is accepted; "true" in quotes or 1 gets the hint.
        if (const auto* value = node.as_boolean())
            target = value->get();
        else
            checker.add(node.source(), key, MIRELTA_TR("Settings", "write true or false"));
    };
}

// A whole number within [low, high].
Reader rangeKey(int& target, int low, int high)
{
    // Example: latest = 0 with 1 to 100 gives "0 is out of range: write a whole number from 1 to
    // 100"; a string or a float gets the hint alone. The cast follows the range check, so the int
    // stored equals the value written.
    return [&target, low, high](const toml::node& node, const std::string& key, Checker& checker) {
        const std::string hint = page::filledMessage(MIRELTA_TR("Settings", "write a whole number from %1 to %2"),
                                                     {std::to_string(low), std::to_string(high)});
        const auto* value = node.as_integer();
        if (value == nullptr)
            checker.add(node.source(), key, hint);
        else if (value->get() < low || value->get() > high)
            checker.add(node.source(), key,
                        page::filledMessage(MIRELTA_TR("Settings", "%1 is out of range: %2"),
                                            {std::to_string(value->get()), hint}));
        else
            target = static_cast<int>(value->get());
    };
}

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char p, char t) {
               return p == (t >= 'A' && t <= 'Z' ? static_cast<char>(t - 'A' + 'a') : t);
           });
}

std::string checkUrl(const std::string& url)
{
    // An empty url is accepted and leaves the site without an address.
    if (url.empty())
        return {};
    std::size_t schemeLength = 0;
    if (startsWithNoCase(url, "http://"))
        schemeLength = 7;
    else if (startsWithNoCase(url, "https://"))
        schemeLength = 8;
    const bool blank = std::any_of(url.begin(), url.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7f;
    });
    if (schemeLength == 0 || url.size() == schemeLength || url[schemeLength] == '/' || blank)
        return MIRELTA_TR("Settings",
                          "write an address that starts with \"http://\" or \"https://\" and has no "
                          "blanks, e.g. \"https://example.org/diary/\"");
    return {};
}

// C0 controls, DEL, and the C1 controls as UTF-8 (U+0080 to U+009F): none belongs in a name of a
// file, and a line break in one would make a folder that no listing shows plainly.
bool hasControlCharacter(std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7f)
            return true;
        // C1 controls in UTF-8 are C2 80 to C2 9F; "\xC2\x85" is refused while "é" (C3 A9) passes.
        // The bound check keeps a trailing C2 from reading past the end.
        if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F &&
            static_cast<unsigned char>(text[i + 1]) >= 0x80)
            return true;
    }
    return false;
}

std::string controlProblem()
{
    return MIRELTA_TR("Settings", "line breaks, tabs and other control characters are not allowed");
}

std::string checkOutput(const std::string& output)
{
    // An empty output is refused, so outputFolder never sees an empty path; "." names the working
    // folder.
    if (output.empty())
        return MIRELTA_TR("Settings", "cannot be empty: write \".\" for the working folder");
    if (hasControlCharacter(output))
        return controlProblem();
    return {};
}

// The feed is written beside the pages under this name: a plain name that cannot stand for a
// page, a template or the diary, nor hide among the run's own hidden files.
std::string checkFeedFile(const std::string& name)
{
    // Controls are checked first, so a name holding a line break gets the control message, not the
    // shape hint.
    if (hasControlCharacter(name))
        return controlProblem();
    // "feed/atom.xml" and ".atom.xml" are refused, as is "atom.XML", since ends_with compares
    // case-sensitively; "atom.xml" passes.
    if (name.empty() || name.front() == '.' || name.find('/') != std::string::npos || !name.ends_with(".xml"))
        return MIRELTA_TR("Settings",
                          "write a file name that does not start with \".\", has no \"/\" and ends in "
                          "\".xml\", e.g. \"atom.xml\"");
    return {};
}

// A path copied beside the pages: it must name something inside the working folder.
std::string checkCopyPath(const std::string& path)
{
    if (hasControlCharacter(path))
        return controlProblem();
    const std::filesystem::path relative(path);
    bool climbs = false;
    // Any ".." component is refused, even one like "a/../b" that ends inside the folder.
    for (const auto& part : relative)
        climbs = climbs || part == "..";
    // lexically_normal catches paths naming the working folder itself, such as "." or "./.".
    if (path.empty() || relative.is_absolute() || climbs || relative.lexically_normal() == ".")
        return MIRELTA_TR("Settings",
                          "write a file or folder inside the working folder as a relative path "
                          "without \"..\", e.g. [\"photos\", \"style.css\"]");
    return {};
}

Reader pathListKey(std::vector<std::string>& target)
{
    return [&target](const toml::node& node, const std::string& key, Checker& checker) {
        // A value that is not an array gets one problem at the value's line.
        const auto* list = node.as_array();
        if (list == nullptr) {
            checker.add(node.source(), key, stringListProblem());
            return;
        }
        // Each item is checked on its own and reported at its own line; valid items are appended
        // in file order even when others fail, but any problem makes throwFirst throw, so a
        // partial list is never returned.
        for (const toml::node& item : *list) {
            const auto* value = item.as_string();
            if (value == nullptr) {
                checker.add(item.source(), key, stringListProblem());
                continue;
            }
            const std::string& text = value->get();
            std::string problem = text.find('\0') != std::string::npos ? nulProblem() : checkCopyPath(text);
            if (problem.empty())
                target.push_back(text);
            else
                checker.add(item.source(), key, problem);
        }
    };
}

// Checks every key of `table` against `readers`; `name` is the table's dotted name ("" at the top).
void readTable(const toml::table& table, const std::string& name, const std::map<std::string, Reader>& readers,
               Checker& checker)
{
    // Lookup uses the raw key; the dotted and quoted form is only for messages.
    for (const auto& [key, node] : table) {
        const std::string fullKey = joinKeys(name, key.str());
        const auto reader = readers.find(std::string(key.str()));
        if (reader == readers.end()) {
            std::string known;
            // std::map keeps the known keys sorted, so in [index] the message lists "by, latest".
            for (const auto& entry : readers)
                known += (known.empty() ? "" : ", ") + entry.first;
            // Reported at the key's position rather than the value's.
            checker.add(key.source(), fullKey,
                        page::filledMessage(MIRELTA_TR("Settings", "unknown key: the keys here are %1"), {known}));
            continue;
        }
        reader->second(node, fullKey, checker);
    }
}

Reader tableKey(std::map<std::string, Reader> readers)
{
    // The readers move into the closure, which outlives the map literal it came from.
    return [readers = std::move(readers)](const toml::node& node, const std::string& key, Checker& checker) {
        if (const auto* table = node.as_table())
            readTable(*table, key, readers, checker);
        else
            checker.add(node.source(), key,
                        page::filledMessage(MIRELTA_TR("Settings", "write it as the table [%1]"), {key}));
    };
}

FolderSettings readSettings(const toml::table& document)
{
    // Every key the file leaves out keeps its default. The readers below capture fields of
    // `settings` by reference, so they must not outlive this call.
    FolderSettings settings;
    Checker checker;
    const std::map<std::string, Reader> readers{
        {"encoding",
         wordKey(settings.encoding,
                 {{"auto", EncodingSetting::Auto}, {"cp932", EncodingSetting::Cp932}, {"utf-8", EncodingSetting::Utf8}},
                 MIRELTA_TR("Settings", "write \"auto\", \"cp932\" or \"utf-8\""))},
        {"lines", wordKey(settings.lines, {{"fields", LinesSetting::Fields}, {"verbatim", LinesSetting::Verbatim}},
                          MIRELTA_TR("Settings", "write \"fields\" or \"verbatim\""))},
        {"output", stringKey([&settings](const std::string& text) {
             // The value is stored only when valid.
             std::string problem = checkOutput(text);
             if (problem.empty())
                 settings.output = text;
             return problem;
         })},
        {"strict", boolKey(settings.strict)},
        {"publish", textKey(settings.publish)},
        {"copy", pathListKey(settings.copy)},
        {"site", tableKey({{"url", stringKey([&settings](const std::string& text) {
                                std::string problem = checkUrl(text);
                                if (problem.empty())
                                    settings.site.url = text;
                                return problem;
                            })},
                           {"title", textKey(settings.site.title)},
                           {"author", textKey(settings.site.author)}})},
        {"feed", tableKey({{"file", stringKey([&settings](const std::string& text) {
                                std::string problem = checkFeedFile(text);
                                if (problem.empty())
                                    settings.feed.file = text;
                                return problem;
                            })}})},
        {"marks", boolKey(settings.marks)},
        {"index",
         tableKey({{"latest", rangeKey(settings.index.latest, IndexSettings::kMinLatest, IndexSettings::kMaxLatest)},
                   {"by", wordKey(settings.index.by, {{"days", LatestBy::Days}, {"entries", LatestBy::Entries}},
                                  MIRELTA_TR("Settings", "write \"days\" or \"entries\""))}})},
        {"pages",
         tableKey({{"form", wordKey(settings.pages.form, {{"classic", PageForm::Classic}, {"html5", PageForm::Html5}},
                                    MIRELTA_TR("Settings", "write \"classic\" or \"html5\""))}})},
        {"search", tableKey({{"on", boolKey(settings.search.on)}})},
        {"tags", tableKey({{"on", boolKey(settings.tags.on)}})},
    };
    // The top-level name is "", so top-level keys are reported undotted.
    readTable(document, "", readers, checker);
    checker.throwFirst();
    return settings;
}

}  // namespace

std::filesystem::path FolderSettings::outputFolder(const std::filesystem::path& workFolder) const
{
    // Returned unchanged when absolute; exactly "." gives workFolder itself, without a trailing
    // "/.". Otherwise "site" with work folder /w gives /w/site.
    if (output.is_absolute())
        return output;
    if (output == ".")
        return workFolder;
    return workFolder / output;
}

FolderSettings parseFolderSettings(std::string_view text)
{
    if (text.size() > kMaxSettingsBytes)
        throw FileError(FailureKind::BadSetting, kSettingsFileName, 0, tooLargeProblem());
    return readSettings(parseTomlDocument(text, kSettingsFileName));
}

FolderSettings loadFolderSettings(const std::filesystem::path& workFolder)
{
    const std::optional<SmallFile> file =
        readSmallFile(workFolder / kSettingsFileName, kSettingsFileName, kMaxSettingsBytes);
    // No file yields the defaults of FolderSettings.
    if (!file)
        return {};
    // A file over the cap is refused with the same message as an over-long text, before its bytes
    // are parsed.
    if (file->tooLarge)
        throw FileError(FailureKind::BadSetting, kSettingsFileName, 0, tooLargeProblem());
    return parseFolderSettings(file->bytes);
}
