#include "folder_agreement.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <sstream>

#include "display_text.h"
#include "file_digest.h"
#include "file_error.h"
#include "folder_lock.h"
#include "input_file.h"
#include "message_text.h"
#include "page_set.h"
#include "resolved_path.h"
#include "small_file.h"
#include "toml_document.h"
#include "utf8.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kHexSuffix = "_hex";

// The three values of an entry, each under its name in the file.
struct Field {
    const char* name;
    std::string ReachingSettings::*value;
};
constexpr Field kFields[] = {
    {"path", &ReachingSettings::folder},
    {"publish", &ReachingSettings::publish},
    {"output", &ReachingSettings::output},
    {"scripts", &ReachingSettings::scripts},
};

// Paths are bytes; TOML strings are UTF-8. A value that TOML cannot carry as it is (bytes that are
// not UTF-8, or a NUL) is written as hex digits under the name with "_hex" after it, so every
// folder name comes back byte for byte while the usual ones stay readable.
bool needsHex(std::string_view bytes)
{
    return !utf8::isValid(bytes) || bytes.find('\0') != std::string_view::npos;
}

std::string toHex(std::string_view bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0x0f];
    }
    return hex;
}

std::optional<std::string> fromHex(std::string_view hex)
{
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    if (hex.size() % 2 != 0)
        return std::nullopt;
    std::string bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = digit(hex[i]);
        const int low = digit(hex[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes += static_cast<char>(high * 16 + low);
    }
    return bytes;
}

// A TOML basic string on one line: every control character escaped, so an entry is always three
// lines at most whatever its command holds.
std::string tomlString(const std::string& text)
{
    std::ostringstream out;
    out << toml::toml_formatter{toml::value<std::string>(text), toml::format_flags::allow_unicode_strings};
    return out.str();
}

[[noreturn]] void badEntry(const std::string& fileName, const toml::source_region& where, const std::string& detail)
{
    throw FileError(FailureKind::BadSetting, fileName, static_cast<long>(where.begin.line), detail);
}

ReachingSettings readEntry(const toml::table& table, const std::string& fileName)
{
    ReachingSettings entry;
    std::vector<std::string> seen;
    for (const auto& [key, node] : table) {
        const std::string name(key.str());
        const bool hex = name.ends_with(kHexSuffix);
        const std::string base = hex ? name.substr(0, name.size() - 4) : name;
        const auto field =
            std::find_if(std::begin(kFields), std::end(kFields), [&base](const Field& f) { return base == f.name; });
        if (field == std::end(kFields))
            badEntry(fileName, key.source(),
                     name + ": " +
                         MIRELTA_TR("Agreement",
                                    "unknown key: the keys are path, publish, output, scripts (and these with _hex)"));
        if (std::find(seen.begin(), seen.end(), base) != seen.end())
            badEntry(fileName, key.source(),
                     name + ": " + page::filledMessage(MIRELTA_TR("Agreement", "%1 is written twice"), {base}));
        seen.push_back(base);
        const auto* text = node.as_string();
        if (text == nullptr)
            badEntry(fileName, node.source(),
                     name + ": " + MIRELTA_TR("Settings", "write a string in quotes: \"...\""));
        std::optional<std::string> value = text->get();
        if (hex && !(value = fromHex(text->get())))
            badEntry(fileName, node.source(),
                     name + ": " + MIRELTA_TR("Agreement", "write hexadecimal digits, two for each byte"));
        if ((base == "path" || base == "output") && !value->starts_with('/'))
            badEntry(fileName, node.source(),
                     name + ": " + MIRELTA_TR("Agreement", "write the folder's place starting with \"/\""));
        entry.*(field->value) = std::move(*value);
    }
    if (entry.folder.empty())
        badEntry(fileName, table.source(), "path: " + MIRELTA_TR("Agreement", "the folder's place is missing"));
    return entry;
}

// Whether `text` is a plain word for the shell: the user may copy the suggested command.
bool shellPlain(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::string_view("_-./+,:@%=").find(c) != std::string_view::npos ||
               static_cast<unsigned char>(c) >= 0x80;
    });
}

std::string shellWord(const std::string& text)
{
    if (shellPlain(text))
        return text;
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// "publish", "output" or "publish and output": the settings that reach outside.
std::string reachingNames(const ReachingSettings& reaching)
{
    if (!reaching.publish.empty() && !reaching.output.empty())
        return MIRELTA_TR("Agreement", "publish and output");
    return reaching.publish.empty() ? "output" : "publish";
}

// A word of a command as the shell would split it, near enough to find the programs it runs:
// blanks part words, quotes are taken off; `first` marks the first word of a simple command
// (at the start, or after ; & | ( or a line end).
struct CommandWord {
    std::string text;
    bool first = false;
};

std::vector<CommandWord> commandWords(std::string_view command)
{
    std::vector<CommandWord> words;
    CommandWord word{{}, true};
    bool inWord = false;
    bool nextFirst = true;
    char quote = 0;
    auto endWord = [&] {
        if (inWord) {
            words.push_back(std::move(word));
            nextFirst = false;
        }
        word = CommandWord{{}, false};
        inWord = false;
    };
    for (const char c : command) {
        if (quote != 0) {
            if (c == quote)
                quote = 0;
            else
                word.text += c;
            continue;
        }
        if (std::string_view(" \t").find(c) != std::string_view::npos) {
            endWord();
        } else if (std::string_view(";&|()\n`").find(c) != std::string_view::npos) {
            endWord();
            nextFirst = true;
        } else {
            if (!inWord)
                word.first = nextFirst;
            inWord = true;
            if (c == '\'' || c == '"')
                quote = c;
            else
                word.text += c;
        }
    }
    endWord();
    return words;
}

// Whether `word` is an interpreter whose first argument that is no option is the script it runs.
bool runsItsArgument(std::string_view word)
{
    const std::string_view name = word.substr(word.rfind('/') == std::string_view::npos ? 0 : word.rfind('/') + 1);
    for (const std::string_view interpreter :
         {"sh", "bash", "dash", "zsh", "ksh", "python", "python3", "perl", "ruby", "node", "php", "lua", "tclsh"})
        if (name == interpreter)
            return true;
    return false;
}

// The names that a command runs as programs or scripts: the first word of each simple command
// (after assignments such as LANG=C), the script an interpreter is given, and the makefile that
// make reads. Arguments that are data (the files rsync or scp send) are not among them, so that
// the pages themselves never count.
std::vector<std::string> runNames(std::string_view command)
{
    std::vector<std::string> names;
    const std::vector<CommandWord> words = commandWords(command);
    bool expectProgram = false;
    bool expectScript = false;
    for (const CommandWord& word : words) {
        if (word.first) {
            expectProgram = true;
            expectScript = false;
        }
        if (expectProgram) {
            const std::size_t equals = word.text.find('=');
            if (equals != std::string::npos && equals > 0 && word.text.find('/') > equals)
                continue;  // an assignment before the program
            names.push_back(word.text);
            expectProgram = false;
            expectScript = runsItsArgument(word.text);
            if (word.text == "make")
                for (const char* makefile : {"GNUmakefile", "makefile", "Makefile"})
                    names.emplace_back(makefile);
        } else if (expectScript && !word.text.starts_with('-')) {
            names.push_back(word.text);
            expectScript = false;
        }
    }
    return names;
}

// "NAME sha256:HEX" a line for each regular file inside `folder` (resolved) that `command` runs
// (runNames); each named once, in the order of the command.
std::string publishScripts(const fs::path& folder, const std::string& command)
{
    std::string scripts;
    std::vector<fs::path> seen;
    for (const std::string& name : runNames(command)) {
        if (name.empty() || name.find('\0') != std::string::npos)
            continue;
        const fs::path named = fs::path(name).is_absolute() ? fs::path(name) : folder / name;
        std::error_code error;
        if (!fs::is_regular_file(named, error))
            continue;
        const fs::path file = resolvedPath(named);
        if (!liesWithin(file, folder) || std::find(seen.begin(), seen.end(), file) != seen.end())
            continue;
        seen.push_back(file);
        scripts += name + " sha256:" + fileSha256(file, name) + "\n";
    }
    return scripts;
}

// The agreement file itself when it is no link, else the file it stands for: a link that a
// dotfiles manager keeps is written through, not replaced.
fs::path writtenFile(const fs::path& file)
{
    std::error_code error;
    if (!fs::is_symlink(file, error))
        return file;
    return resolvedPath(file);
}

}  // namespace

ReachingSettings reachingSettings(const std::filesystem::path& workFolder, const std::string& publish,
                                  const std::filesystem::path& outputFolder)
{
    ReachingSettings reaching;
    const fs::path folder = resolvedPath(workFolder);
    reaching.folder = folder.native();
    reaching.publish = publish;
    if (!publish.empty())
        reaching.scripts = publishScripts(folder, publish);
    const fs::path output = resolvedPath(outputFolder);
    if (!liesWithin(output, folder))
        reaching.output = output.native();
    return reaching;
}

std::filesystem::path agreementFile(const char* xdgConfigHome, const char* home)
{
    // A relative XDG_CONFIG_HOME is to be ignored, as the base directory rules say.
    if (xdgConfigHome != nullptr && xdgConfigHome[0] == '/')
        return fs::path(xdgConfigHome) / "mirelta" / "agreed.toml";
    if (home != nullptr && home[0] == '/')
        return fs::path(home) / ".config" / "mirelta" / "agreed.toml";
    throw FileError(FailureKind::FileNotFound, "~/.config/mirelta/agreed.toml", 0,
                    MIRELTA_TR("Agreement", "neither HOME nor XDG_CONFIG_HOME is an absolute path"));
}

std::filesystem::path agreementFile()
{
    return agreementFile(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

AgreementStore AgreementStore::parse(std::string_view text, const std::string& fileName)
{
    const toml::table document = parseTomlDocument(text, fileName);
    AgreementStore store;
    for (const auto& [key, node] : document) {
        if (key.str() != "folder")
            badEntry(fileName, key.source(),
                     std::string(key.str()) + ": " +
                         MIRELTA_TR("Agreement", "unknown key: only [[folder]] tables may be written"));
        const auto* list = node.as_array();
        if (list == nullptr || !list->is_array_of_tables())
            badEntry(fileName, node.source(), "folder: " + MIRELTA_TR("Agreement", "write it as [[folder]] tables"));
        for (const toml::node& element : *list) {
            ReachingSettings entry = readEntry(*element.as_table(), fileName);
            const bool twice = std::any_of(store.entries_.begin(), store.entries_.end(),
                                           [&entry](const ReachingSettings& e) { return e.folder == entry.folder; });
            if (twice)
                badEntry(fileName, element.source(),
                         "path: " + MIRELTA_TR("Agreement", "the same folder is written twice"));
            store.entries_.push_back(std::move(entry));
        }
    }
    return store;
}

AgreementStore AgreementStore::load(const std::filesystem::path& file)
{
    const std::optional<SmallFile> read = readSmallFile(file, file.native(), kAgreementFileLimit);
    if (!read)
        return AgreementStore();
    if (read->tooLarge)
        throw FileError(FailureKind::ReadFailed, file.native(), 0,
                        page::filledMessage(MIRELTA_TR("Agreement", "too large: the limit is %1 bytes"),
                                            {std::to_string(kAgreementFileLimit)}));
    return parse(read->bytes, file.native());
}

bool AgreementStore::agreed(const ReachingSettings& reaching) const
{
    return !reaching.any() || std::find(entries_.begin(), entries_.end(), reaching) != entries_.end();
}

bool AgreementStore::covers(const ReachingSettings& reaching) const
{
    if (agreed(reaching))
        return true;
    // The command was left out of this run, so only the folder and the output have to match.
    return reaching.publish.empty() && std::any_of(entries_.begin(), entries_.end(), [&reaching](const auto& entry) {
               return entry.folder == reaching.folder && entry.output == reaching.output;
           });
}

void AgreementStore::record(const ReachingSettings& reaching)
{
    const auto earlier = std::find_if(entries_.begin(), entries_.end(),
                                      [&reaching](const ReachingSettings& e) { return e.folder == reaching.folder; });
    if (!reaching.any()) {
        if (earlier != entries_.end())
            entries_.erase(earlier);
    } else if (earlier != entries_.end()) {
        *earlier = reaching;
    } else {
        entries_.push_back(reaching);
    }
}

std::string AgreementStore::text() const
{
    std::string text =
        "# mirelta: folders whose mirelta.toml may run publish or write outside the folder,\n"
        "# as agreed with `mirelta --allow DIR`. Values that are not UTF-8 are written as hex under NAME_hex.\n";
    for (const ReachingSettings& entry : entries_) {
        text += "\n[[folder]]\n";
        for (const Field& field : kFields) {
            const std::string& value = entry.*(field.value);
            if (value.empty())
                continue;
            if (needsHex(value))
                text += std::string(field.name) + kHexSuffix + " = \"" + toHex(value) + "\"\n";
            else
                text += std::string(field.name) + " = " + tomlString(value) + "\n";
        }
    }
    return text;
}

void AgreementStore::save(const std::filesystem::path& file) const
{
    writeSmallFile(file, text(), file.native());
}

bool agreedByUser(const ReachingSettings& reaching, const std::filesystem::path& file)
{
    return !reaching.any() || AgreementStore::load(file).agreed(reaching);
}

void recordAgreement(const ReachingSettings& reaching, const std::filesystem::path& file)
{
    const fs::path written = writtenFile(file);
    const fs::path folder = written.parent_path();
    // The folder is made first (for its owner only, as writeSmallFile makes it), so that it can be locked.
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        fs::create_directories(folder, error);
        fs::permissions(folder, fs::perms::owner_all, error);
    }
    const FolderLock lock(folder, folder.native(), FolderLock::Mode::Wait);
    removeStaleTemporaries(folder);
    AgreementStore store = AgreementStore::load(written);
    store.record(reaching);
    store.save(written);
}

std::string reachingLines(const ReachingSettings& reaching)
{
    std::string lines;
    if (!reaching.publish.empty())
        lines += "  publish: " + escapedText(reaching.publish);
    // The scripts by name: their content is what the digest stands for.
    for (std::size_t at = 0; at < reaching.scripts.size();) {
        const std::size_t end = std::min(reaching.scripts.find('\n', at), reaching.scripts.size());
        const std::string_view line = std::string_view(reaching.scripts).substr(at, end - at);
        lines += "\n  script: " + escapedText(std::string(line.substr(0, line.rfind(" sha256:"))));
        at = end + 1;
    }
    if (!reaching.output.empty())
        lines += std::string(lines.empty() ? "" : "\n") + "  output: " + escapedText(reaching.output);
    return lines;
}

std::string agreementMessage(const ReachingSettings& reaching, const std::string& folderShown)
{
    const std::string command = folderShown.empty() ? "mirelta --allow" : "mirelta --allow " + shellWord(folderShown);
    return page::filledMessage(MIRELTA_TR("Agreement",
                                          "The settings %1 of mirelta.toml reach outside this folder. "
                                          "Check them and allow them with %2"),
                               {reachingNames(reaching), escapedText(command)}) +
           "\n" + reachingLines(reaching);
}

std::string allowedMessage(const ReachingSettings& reaching)
{
    if (!reaching.any())
        return page::filledMessage(MIRELTA_TR("Agreement",
                                              "mirelta.toml has no settings that reach outside the "
                                              "folder; there is nothing to allow: %1"),
                                   {escapedText(reaching.folder)});
    return page::filledMessage(MIRELTA_TR("Agreement", "Allowed %1 in mirelta.toml: %2"),
                               {reachingNames(reaching), escapedText(reaching.folder)}) +
           "\n" + reachingLines(reaching);
}

std::string agreementQuestion(const ReachingSettings& reaching)
{
    return page::filledMessage(MIRELTA_TR("Agreement", "The settings %1 of mirelta.toml reach outside this folder."),
                               {reachingNames(reaching)}) +
           "\n" + reachingLines(reaching) + "\n" + MIRELTA_TR("Agreement", "Check them. Run with these settings?");
}
