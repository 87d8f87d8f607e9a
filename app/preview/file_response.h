#pragma once
// A served file as an HTTP response: its bytes as they are, read in chunks as the connection takes
// them, with the reload script added before the last </body> of a page (never to the file).

#include <optional>
#include <string>
#include <string_view>

#include "served_path.h"

struct MHD_Response;

// The media type by the name's extension; pages get no charset, so that their own meta decides
// (code page 932 pages declare Shift_JIS).
std::string contentType(std::string_view path);

// The response for file; for a page, script goes in. Null when the file cannot be read.
MHD_Response* fileResponse(ServedFile file, const std::string& script);

// Offset of the last "</body" (any case) of the file, or its size when there is none; nothing when
// it cannot be read. '<' is never a second byte of a code page 932 character, so a match is a real
// tag in either encoding.
std::optional<off_t> lastBodyEnd(int fd, off_t size);

// `text` with the ASCII capitals made small (file name extensions, host names, markup).
std::string asciiLower(std::string_view text);
