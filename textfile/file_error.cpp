/*
 * Builds FileError messages and turns failures from outside into FileError. The constructor
 * composes what() from describe's words, the file and the line. systemError picks a kind from an
 * errno value. resourceError wraps exceptions that are not the project's own. Any of these may be
 * thrown where a file or page step fails.
 */
#include "file_error.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <system_error>

#include "display_text.h"
#include "message_text.h"

namespace {

// Runs while an exception is being built, so it must not throw itself. If building the text fails,
// the error still exists with an empty what().
std::string composeMessage(FailureKind kind, const std::string& file, long line, const std::string& detail) noexcept
{
    try {
        const std::string what = FileError::describe(kind);
        std::string message = line > 0 ? page::filledMessage(MIRELTA_TR("FileError", "%1: %2 line %3"),
                                                             {what, displayText(file), std::to_string(line)})
                                       : what + ": " + displayText(file);
        if (!detail.empty())
            message += " (" + displayText(detail) + ")";
        return message;
    } catch (...) {
        return {};  // no memory left to say more with
    }
}

}  // namespace

// Base classes are built before members, so composeMessage reads file and detail before they are
// moved into file_ and detail_.
FileError::FileError(FailureKind kind, std::string file, long line, std::string detail)
    : std::runtime_error(composeMessage(kind, file, line, detail)),
      kind_(kind),
      file_(std::move(file)),
      line_(line),
      detail_(std::move(detail))
{
}

std::string FileError::describe(FailureKind kind)
{
    // With no default case, any value outside the listed enumerators falls through to the
    // unknown-error text below.
    switch (kind) {
        case FailureKind::FileNotFound:
            return MIRELTA_TR("FileError", "file not found");
        case FailureKind::NotAFile:
            return MIRELTA_TR("FileError", "not a regular file");
        case FailureKind::AccessRefused:
            return MIRELTA_TR("FileError", "access refused");
        case FailureKind::ReadFailed:
            return MIRELTA_TR("FileError", "reading failed");
        case FailureKind::ReadPastEnd:
            return MIRELTA_TR("FileError", "read past the end of the file");
        case FailureKind::WriteFailed:
            return MIRELTA_TR("FileError", "writing failed");
        case FailureKind::NotANumber:
            return MIRELTA_TR("FileError", "not a number");
        case FailureKind::NotADate:
            return MIRELTA_TR("FileError", "not a date");
        case FailureKind::UnsafePageName:
            return MIRELTA_TR("FileError", "a character that a page name cannot hold");
        case FailureKind::PageCutShort:
            return MIRELTA_TR("FileError", "the page is cut short (no <end>)");
        case FailureKind::FieldTooLong:
            return MIRELTA_TR("FileError", "a field too long");
        case FailureKind::FolderInUse:
            return MIRELTA_TR("FileError", "another run is using this folder");
        case FailureKind::OutOfResources:
            return MIRELTA_TR("FileError", "the system is out of resources");
        case FailureKind::ClockFailed:
            return MIRELTA_TR("FileError", "the current time cannot be converted");
        case FailureKind::BadSetting:
            return MIRELTA_TR("FileError", "a setting is wrong");
        case FailureKind::NotUtf8:
            return MIRELTA_TR("FileError", "bytes that are not UTF-8");
        case FailureKind::Utf16Text:
            return MIRELTA_TR("FileError", "UTF-16 files are not supported: save it again as UTF-8");
    }
    return MIRELTA_TR("FileError", "an unknown error");
}

// Only the errno values listed here change the kind. For example ENOTDIR counts as FileNotFound,
// EROFS as AccessRefused, and anything else, such as EIO, keeps the caller's fallback.
FileError systemError(FailureKind fallback, const std::string& file, int err)
{
    FailureKind kind = fallback;
    if (err == ENOENT || err == ENOTDIR)
        kind = FailureKind::FileNotFound;
    else if (err == EACCES || err == EPERM || err == EROFS)
        kind = FailureKind::AccessRefused;
    else if (err == EISDIR || err == ENXIO)
        kind = FailureKind::NotAFile;
    else if (err == EMFILE || err == ENFILE || err == ENOMEM)
        kind = FailureKind::OutOfResources;
    // System errors carry no line (0). The system's error text becomes the detail shown in
    // parentheses.
    return FileError(kind, file, 0, std::strerror(err));
}

FileError resourceError(const std::string& file, long line, const std::exception& cause)
{
    // An existing FileError is returned as a copy with its own kind, file and line, not the ones
    // given here.
    if (const auto* error = dynamic_cast<const FileError*>(&cause))
        return *error;
    if (dynamic_cast<const std::bad_alloc*>(&cause))
        return FileError(FailureKind::OutOfResources, file, line, std::strerror(ENOMEM));
    // A std::system_error reports its error code's message as the detail.
    if (const auto* error = dynamic_cast<const std::system_error*>(&cause))
        return FileError(FailureKind::OutOfResources, file, line, error->code().message());
    // Any other exception is also classed as OutOfResources, with its what() text as the detail.
    return FileError(FailureKind::OutOfResources, file, line, cause.what());
}
