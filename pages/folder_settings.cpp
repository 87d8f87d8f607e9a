#include "folder_settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <toml++/toml.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "file_error.h"

namespace {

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
        problems_.push_back({static_cast<long>(where.begin.line), key + ": " + what});
    }
    void throwFirst() const
    {
        if (problems_.empty())
            return;
        const auto first = std::min_element(problems_.begin(), problems_.end(),
                                            [](const Problem& a, const Problem& b) { return a.line < b.line; });
        throw FileError(FailureKind::BadSetting, kSettingsFileName, first->line, first->detail);
    }

private:
    std::vector<Problem> problems_;
};

bool isBareKey(std::string_view key)
{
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
    return table.empty() ? keyText(key) : table + "." + keyText(key);
}

// One key of a table: how to check its value and store it.
using Reader = std::function<void(const toml::node&, const std::string& key, Checker&)>;

// A string value, handed to `accept`, which returns an empty text or what to write instead.
Reader stringKey(std::function<std::string(const std::string&)> accept)
{
    return [accept](const toml::node& node, const std::string& key, Checker& checker) {
        const auto* value = node.as_string();
        if (value == nullptr) {
            checker.add(node.source(), key, "文字列を \"...\" で指定してください");
            return;
        }
        const std::string& text = value->get();
        // A NUL cannot reach a file name, an address or a command line intact.
        if (text.find('\0') != std::string::npos) {
            checker.add(node.source(), key, "NUL 文字は使えません");
            return;
        }
        const std::string problem = accept(text);
        if (!problem.empty())
            checker.add(node.source(), key, problem);
    };
}

Reader textKey(std::string& target)
{
    return stringKey([&target](const std::string& text) {
        target = text;
        return std::string();
    });
}

template <typename Enum>
Reader wordKey(Enum& target, std::initializer_list<std::pair<const char*, Enum>> words, const char* hint)
{
    const std::vector<std::pair<const char*, Enum>> choices(words);
    return stringKey([&target, choices, hint](const std::string& text) {
        for (const auto& [word, value] : choices) {
            if (text == word) {
                target = value;
                return std::string();
            }
        }
        return std::string(hint);
    });
}

Reader boolKey(bool& target)
{
    return [&target](const toml::node& node, const std::string& key, Checker& checker) {
        if (const auto* value = node.as_boolean())
            target = value->get();
        else
            checker.add(node.source(), key, "true か false を指定してください");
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
        return "\"http://\" か \"https://\" で始まる空白のないアドレスを指定してください。例: "
               "\"https://example.org/diary/\"";
    return {};
}

std::string checkFeedFile(const std::string& name)
{
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return "\"/\" を含まないファイルの名前を指定してください。例: \"atom.xml\"";
    return {};
}

// Checks every key of `table` against `readers`; `name` is the table's dotted name ("" at the top).
void readTable(const toml::table& table, const std::string& name, const std::map<std::string, Reader>& readers,
               Checker& checker)
{
    for (const auto& [key, node] : table) {
        const std::string fullKey = joinKeys(name, key.str());
        const auto reader = readers.find(std::string(key.str()));
        if (reader == readers.end()) {
            std::string known;
            for (const auto& entry : readers)
                known += (known.empty() ? "" : ", ") + entry.first;
            checker.add(key.source(), fullKey, "知らないキーです。使えるキーは " + known + " です");
            continue;
        }
        reader->second(node, fullKey, checker);
    }
}

Reader tableKey(std::map<std::string, Reader> readers)
{
    return [readers = std::move(readers)](const toml::node& node, const std::string& key, Checker& checker) {
        if (const auto* table = node.as_table())
            readTable(*table, key, readers, checker);
        else
            checker.add(node.source(), key, "表 [" + key + "] として書いてください");
    };
}

FolderSettings readSettings(const toml::table& document)
{
    FolderSettings settings;
    Checker checker;
    const std::map<std::string, Reader> readers{
        {"encoding",
         wordKey(settings.encoding,
                 {{"auto", EncodingSetting::Auto}, {"cp932", EncodingSetting::Cp932}, {"utf-8", EncodingSetting::Utf8}},
                 "\"auto\"、\"cp932\"、\"utf-8\" のどれかを指定してください")},
        {"lines", wordKey(settings.lines, {{"fields", LinesSetting::Fields}, {"verbatim", LinesSetting::Verbatim}},
                          "\"fields\" か \"verbatim\" を指定してください")},
        {"output", stringKey([&settings](const std::string& text) {
             if (text.empty())
                 return std::string("空にはできません。作業フォルダに書くときは \".\" です");
             settings.output = text;
             return std::string();
         })},
        {"strict", boolKey(settings.strict)},
        {"publish", textKey(settings.publish)},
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
    };
    readTable(document, "", readers, checker);
    checker.throwFirst();
    return settings;
}

// The whole file, or nothing when it does not exist. A settings file is a few lines; the parser
// needs all of it at once.
std::optional<std::string> readSettingsFile(const std::filesystem::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return std::nullopt;
        throw systemError(FailureKind::ReadFailed, kSettingsFileName, errno);
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        throw FileError(FailureKind::NotAFile, kSettingsFileName);
    }
    std::string bytes;
    char buffer[8192];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            const int error = errno;
            ::close(fd);
            throw FileError(FailureKind::ReadFailed, kSettingsFileName, 0, std::strerror(error));
        }
        if (count == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(fd);
    return bytes;
}

}  // namespace

std::filesystem::path FolderSettings::outputFolder(const std::filesystem::path& workFolder) const
{
    if (output.is_absolute())
        return output;
    if (output == ".")
        return workFolder;
    return workFolder / output;
}

FolderSettings loadFolderSettings(const std::filesystem::path& workFolder)
{
    const std::optional<std::string> bytes = readSettingsFile(workFolder / kSettingsFileName);
    if (!bytes)
        return {};
    toml::table document;
    try {
        document = toml::parse(std::string_view(*bytes), std::string_view(kSettingsFileName));
    } catch (const toml::parse_error& error) {
        throw FileError(FailureKind::BadSetting, kSettingsFileName, static_cast<long>(error.source().begin.line),
                        "TOML として読めません: " + std::string(error.description()));
    }
    return readSettings(document);
}
