#pragma once
// Bytes of a name or of file contents made safe to show in a message.

#include <string>
#include <string_view>

// Valid UTF-8 as it stands, else code page 932 decoded; control bytes escaped. Never throws.
std::string displayText(std::string_view bytes) noexcept;
