#pragma once
// The one error type of mirelta's file and page work: the kind of failure, the file it
// concerns and, where known, the line. what() is a message naming all three, in the user's
// language (message_text.h) as it was when the error was made.

#include <stdexcept>
#include <string>

enum class FailureKind {
    FileNotFound,
    NotAFile,
    AccessRefused,
    ReadFailed,
    ReadPastEnd,
    WriteFailed,
    NotANumber,
    NotADate,
    UnsafePageName,
    PageCutShort,
    BadSetting,
    FieldTooLong,    // a field longer than the reader may hold at once
    FolderInUse,     // another run holds the folder's lock
    OutOfResources,  // no memory, no thread, no file descriptor left
    ClockFailed,     // the time cannot be turned into a local date
    NotUtf8,         // bytes that are not UTF-8 in a UTF-8 folder
    Utf16Text,       // a diary saved as UTF-16
};

class FileError : public std::runtime_error {
public:
    // `file` is the name as the program knows it (code page 932 bytes); `line` 0 means unknown;
    // `detail` is an optional reason (such as the system's error text) added to the message.
    FileError(FailureKind kind, std::string file, long line = 0, std::string detail = {});

    FailureKind kind() const { return kind_; }
    const std::string& file() const { return file_; }
    long line() const { return line_; }
    const std::string& detail() const { return detail_; }

    // The message's opening words for each kind, in the user's language (UTF-8).
    static std::string describe(FailureKind kind);

private:
    FailureKind kind_;
    std::string file_;
    long line_;
    std::string detail_;
};

// FileError for a failed system call: picks the kind from errno and adds the system's reason.
FileError systemError(FailureKind fallback, const std::string& file, int err);

// FileError for a failure that is not the project's own (no memory, no thread): `cause` as
// it stands when it is a FileError already, else OutOfResources naming `file` and `line`.
FileError resourceError(const std::string& file, long line, const std::exception& cause);
