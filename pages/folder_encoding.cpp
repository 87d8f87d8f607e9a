#include "folder_encoding.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "file_error.h"
#include "page_lines.h"
#include "utf8.h"

namespace {

// An open file, closed when it goes.
class InputFile {
public:
    InputFile(const std::filesystem::path& path, const std::string& name) : name_(name)
    {
        // Not blocking, so that a FIFO in the place of a file is refused rather than waited on.
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd_ < 0)
            throw systemError(FailureKind::ReadFailed, name_, errno);
        struct stat info {};
        if (fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
            ::close(fd_);
            throw FileError(FailureKind::NotAFile, name_);
        }
    }
    ~InputFile() { ::close(fd_); }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Up to `size` bytes into `buffer`; 0 at the end.
    std::size_t read(char* buffer, std::size_t size)
    {
        for (;;) {
            const ssize_t got = ::read(fd_, buffer, size);
            if (got >= 0)
                return static_cast<std::size_t>(got);
            if (errno != EINTR)
                throw FileError(FailureKind::ReadFailed, name_, 0, std::strerror(errno));
        }
    }

private:
    int fd_ = -1;
    std::string name_;
};

constexpr std::size_t kPiece = 64 * 1024;

bool startsWithUtf16Mark(std::string_view head)
{
    return head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF");
}

// The first two bytes of a file (fewer when it is shorter).
std::string headOf(const std::filesystem::path& path, const std::string& name)
{
    InputFile file(path, name);
    std::array<char, 2> head{};
    std::size_t have = 0;
    while (have < head.size()) {
        const std::size_t got = file.read(head.data() + have, head.size() - have);
        if (got == 0)
            break;
        have += got;
    }
    return std::string(head.data(), have);
}

[[noreturn]] void refuseUtf16()
{
    throw FileError(FailureKind::Utf16Text, std::string(page::kDiarySource), 1);
}

}  // namespace

TextLooks lookAtText(const std::filesystem::path& path, const std::string& name)
{
    InputFile file(path, name);
    std::array<char, kPiece> buffer;
    utf8::Checker check;
    bool first = true;
    for (;;) {
        std::size_t got = file.read(buffer.data(), buffer.size());
        if (first) {
            // A piece of a regular file holds its first bytes, all of them when it is short.
            first = false;
            const std::string_view head(buffer.data(), got);
            if (head.starts_with("\xEF\xBB\xBF"))
                return TextLooks::Utf8;
            if (startsWithUtf16Mark(head))
                return TextLooks::Utf16Mark;
        }
        if (got == 0) {
            if (!check.complete())
                return TextLooks::NotUtf8;  // a sequence cut short at the end
            return check.sawNonAscii() ? TextLooks::Utf8 : TextLooks::Ascii;
        }
        if (!check.feed(std::string_view(buffer.data(), got)))
            return TextLooks::NotUtf8;
    }
}

const TextEncoding& folderEncoding(const std::filesystem::path& folder, EncodingSetting setting)
{
    const std::string diaryName(page::kDiarySource);
    switch (setting) {
        case EncodingSetting::Cp932:
            return cp932Encoding();
        case EncodingSetting::Utf8:
            if (startsWithUtf16Mark(headOf(folder / diaryName, diaryName)))
                refuseUtf16();
            return utf8Encoding();
        case EncodingSetting::Auto:
            break;
    }
    switch (lookAtText(folder / diaryName, diaryName)) {
        case TextLooks::Utf8:
            return utf8Encoding();
        case TextLooks::NotUtf8:
            return cp932Encoding();
        case TextLooks::Utf16Mark:
            refuseUtf16();
        case TextLooks::Ascii:
            break;
    }
    bool utf8Seen = false;
    for (std::size_t i = 1; i < page::kInputFiles.size(); ++i) {
        const std::string name(page::kInputFiles[i]);
        std::error_code error;
        if (!std::filesystem::is_regular_file(folder / name, error))
            continue;  // the run reports it when it gets there
        const TextLooks looks = lookAtText(folder / name, name);
        if (looks == TextLooks::NotUtf8 || looks == TextLooks::Utf16Mark)
            return cp932Encoding();
        utf8Seen = utf8Seen || looks == TextLooks::Utf8;
    }
    return utf8Seen ? utf8Encoding() : cp932Encoding();
}

const TextEncoding& pageEncoding(const std::filesystem::path& path, const std::string& name,
                                 const TextEncoding& ifAscii)
{
    switch (lookAtText(path, name)) {
        case TextLooks::Utf8:
            return utf8Encoding();
        case TextLooks::Ascii:
            return ifAscii;
        case TextLooks::NotUtf8:
        case TextLooks::Utf16Mark:
            break;
    }
    return cp932Encoding();
}
