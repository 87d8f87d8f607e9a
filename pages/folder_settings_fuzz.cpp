// libFuzzer: the settings reader over any bytes. It either gives settings or throws FileError
// (BadSetting) naming mirelta.toml; it never crashes, never throws anything else, and settings
// it gives keep their rules: an output folder and a feed file name without control characters,
// the feed a plain name ending in ".xml", and no text over the size limit is read.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "file_error.h"
#include "folder_settings.h"

namespace {

void expect(bool condition)
{
    if (!condition)
        std::abort();
}

bool hasControlByte(std::string_view text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    FolderSettings settings;
    try {
        settings = parseFolderSettings(text);
    } catch (const FileError& error) {
        expect(error.kind() == FailureKind::BadSetting && error.file() == kSettingsFileName);
        return 0;
    }
    expect(size <= kMaxSettingsBytes);
    const std::string& output = settings.output.native();
    expect(!output.empty() && !hasControlByte(output));
    const std::string& feed = settings.feed.file;
    expect(feed.ends_with(".xml") && feed.front() != '.' && feed.find('/') == std::string::npos &&
           !hasControlByte(feed));
    return 0;
}
