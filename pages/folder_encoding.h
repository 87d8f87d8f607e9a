#pragma once
// Which encoding a folder's text is in, decided once per run from the `encoding` setting and,
// for "auto", from the bytes of mirelta.txt and the templates; and which encoding a page written
// earlier is in. Files are streamed. A file that cannot be read throws FileError.

#include <filesystem>
#include <string>
#include <vector>

#include "folder_settings.h"
#include "text_encoding.h"

// What a file's bytes look like.
enum class TextLooks {
    Ascii,     // no byte 0x80 or above (and no byte order mark)
    Utf8,      // a UTF-8 byte order mark, or valid UTF-8 with a byte 0x80 or above
    NotUtf8,   // a byte 0x80 or above that is not part of valid UTF-8
    Utf16Mark  // starts with a UTF-16 byte order mark (FF FE or FE FF)
};

// Reads `path` (named `name` in messages) as far as needed to tell. Throws FileError when it is
// missing, not a regular file or cannot be read.
TextLooks lookAtText(const std::filesystem::path& path, const std::string& name);

// A charset that a header template declares, in `<meta charset=...>` or in the content type of
// `<meta http-equiv="Content-Type" content="text/html; charset=...">`.
struct DeclaredCharset {
    std::string file;                        // header_tuki.txt or header_index.txt
    long line = 0;                           // the line where its <meta starts
    std::string charset;                     // as written, in lower case
    const TextEncoding* encoding = nullptr;  // what it names; nullptr for any other charset
    long column = 1;                         // where its <meta starts, in characters of the template's own bytes
    bool contentType = false;                // declared in an http-equiv content type, not in charset=
};

// The folder's encoding and what the header templates declare (in file order), so that a check can
// warn where they disagree.
struct EncodingDecision {
    const TextEncoding* encoding = nullptr;
    std::vector<DeclaredCharset> declared;
};

// The encoding of the folder's text. With "auto": UTF-8 when mirelta.txt looks UTF-8; code page
// 932 when it does not. A diary of ASCII only leaves the choice open: the charset the header
// templates declare decides ("utf-8": UTF-8; "shift_jis", "windows-31j", "cp932", "x-sjis": code
// page 932) when they declare one of these and no two disagree; else the templates' bytes decide
// as the diary's do (UTF-8 when none is anything but UTF-8 and one holds a byte 0x80 or above),
// else code page 932. Throws FileError (Utf16Text) for a diary starting with a UTF-16 byte order
// mark, and the errors of lookAtText for mirelta.txt and the templates (a missing template is left
// to the run to report).
EncodingDecision decideFolderEncoding(const std::filesystem::path& folder, EncodingSetting setting);

// decideFolderEncoding's encoding.
const TextEncoding& folderEncoding(const std::filesystem::path& folder, EncodingSetting setting);

// The charsets that the header template `path` (named `name`) declares, read in pieces. Throws
// FileError when it cannot be read.
std::vector<DeclaredCharset> declaredCharsets(const std::filesystem::path& path, const std::string& name);

// The encoding of a page written earlier: UTF-8 when it looks UTF-8, `ifAscii` when it has no
// byte 0x80 or above, else code page 932.
const TextEncoding& pageEncoding(const std::filesystem::path& path, const std::string& name,
                                 const TextEncoding& ifAscii);
