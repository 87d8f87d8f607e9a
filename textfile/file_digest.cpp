/*
 * Computes the SHA-256 digest of a regular file's bytes as 64 lowercase hex digits. The file is
 * opened, checked with fstat to be a regular file, then fed to nettle in 64 KiB pieces. Each
 * failure becomes a FileError naming shownName.
 */
#include "file_digest.h"

#include <fcntl.h>
#include <nettle/sha2.h>
#include <sys/stat.h>

#include <array>

#include "file_error.h"
#include "system_calls.h"

std::string fileSha256(const std::filesystem::path& path, const std::string& shownName)
{
    UniqueFd fd;
    // O_NONBLOCK keeps an open of a FIFO from waiting for a writer, so such a path reaches the
    // S_ISREG check and is refused as NotAFile.
    if (const int error = sys::openFile(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK, 0, fd))
        throw systemError(FailureKind::ReadFailed, shownName, error);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        throw systemError(FailureKind::ReadFailed, shownName, errno);
    if (!S_ISREG(info.st_mode))
        throw FileError(FailureKind::NotAFile, shownName);
    sha256_ctx context;
    sha256_init(&context);
    std::array<char, 64 * 1024> piece;
    for (;;) {
        std::size_t got = 0;
        if (const int error = sys::readFully(fd.get(), piece.data(), piece.size(), got))
            throw systemError(FailureKind::ReadFailed, shownName, error);
        sha256_update(&context, got, reinterpret_cast<const std::uint8_t*>(piece.data()));
        // A read that fills less than the whole piece ends the loop: a 70000-byte file is hashed
        // as 65536 bytes, then 4464.
        if (got < piece.size())
            break;
    }
    std::array<std::uint8_t, SHA256_DIGEST_SIZE> digest;
    sha256_digest(&context, digest.size(), digest.data());
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const std::uint8_t byte : digest) {
        // High nibble first, so byte 0xa7 becomes "a7".
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0x0f];
    }
    return hex;
}
