/*
 * Turns a name given by the user into the working folder, and turns paths and bytes into text that
 * can be shown. resolveFolder accepts a directory, or a regular file named mirelta.txt, in which
 * case its parent is used (or "." when there is no parent). holdsDiary looks for a mirelta.txt
 * that is not a directory. absoluteFolder and folderName give the absolute normalized path and its
 * last part. printableBytes keeps printable ASCII and valid UTF-8 and escapes every other byte.
 */
#include "folder_path.h"

#include <sys/stat.h>

namespace {

constexpr std::string_view kDiary = "mirelta.txt";

// Length of the valid UTF-8 sequence at the start of `bytes`, or 0.
std::size_t utf8Length(std::string_view bytes)
{
    // Callers pass a non-empty view, because the lead byte is read before any size check.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    char32_t least = 0;
    // C0 and C1 could only start overlong two-byte forms, and F5 and above would pass U+10FFFF, so
    // these lead bytes are refused.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        least = 0x10000;
    } else {
        return 0;
    }
    if (bytes.size() < length)
        return 0;
    // Keeps only the lead byte's payload bits: 0x1F for two bytes, 0x0F for three and 0x07 for
    // four.
    char32_t code = lead & (0x3F >> (length - 1));
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(i) & 0x3F);
    }
    // Refuses overlong forms, values past U+10FFFF and surrogates. For example, E0 80 80 decodes
    // to 0, which is below 0x800, so it gives 0.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

}  // namespace

FolderChoice resolveFolder(std::string_view given)
{
    if (given.empty())
        return {{}, "the folder name is empty"};
    const std::filesystem::path path(given);
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return {{}, "フォルダが見つかりません: " + printableBytes(given)};
    if (S_ISDIR(status.st_mode))
        return {path, {}};
    // Given "mirelta.txt" alone, the parent path is empty, so the folder becomes ".".
    if (S_ISREG(status.st_mode) && path.filename() == kDiary) {
        const std::filesystem::path parent = path.parent_path();
        return {parent.empty() ? std::filesystem::path(".") : parent, {}};
    }
    return {{}, "フォルダでも mirelta.txt でもありません: " + printableBytes(given)};
}

bool holdsDiary(const std::filesystem::path& folder)
{
    struct stat status {};
    return ::stat((folder / kDiary).c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

std::filesystem::path absoluteFolder(const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(folder, error);
    if (error)
        return folder;
    absolute = absolute.lexically_normal();
    if (!absolute.has_filename() && absolute.has_relative_path())
        absolute = absolute.parent_path();  // "/a/b/" of "/a/b/." is "/a/b"
    return absolute;
}

std::string folderName(const std::filesystem::path& folder)
{
    const std::filesystem::path absolute = absoluteFolder(folder);
    const std::string name = absolute.filename().string();
    // A root such as "/" has no filename, so the whole path serves as the name.
    return name.empty() ? absolute.string() : name;
}

std::string printableBytes(std::string_view bytes)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string shown;
    shown.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte >= 0x20 && byte < 0x7F) {
            shown += bytes[i++];
            continue;
        }
        // A cut-off or invalid sequence gives 0, so its lead byte is escaped. For example, a lone
        // 0xC3 shows as \xC3.
        if (const std::size_t length = utf8Length(bytes.substr(i))) {
            shown.append(bytes.substr(i, length));
            i += length;
            continue;
        }
        shown += "\\x";
        shown += kHex[byte >> 4];
        shown += kHex[byte & 0x0F];
        ++i;
    }
    return shown;
}
