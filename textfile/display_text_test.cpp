/*
 * Checks that displayText keeps UTF-8, decodes code page 932 and escapes control and stray bytes,
 * and that a FileError message joins the kind's description, the file name shown through that
 * escaping, the line when it is not zero and the reason in parentheses when one is given.
 */
#include "display_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <set>

#include "file_error.h"

namespace {

TEST(DisplayText, ShowsBytesSafely)
{
    // The overlong slash is not UTF-8, but both its bytes are half-width katakana in code page
    // 932, so its decoding holds no U+FFFD and is shown; in "\x93\xFA\xA0" the decoder cannot take
    // 0xA0, so the raw bytes are escaped instead.
    struct Row {
        std::string bytes;
        std::string shown;
    } rows[] = {
        {"mirelta.txt", "mirelta.txt"},
        {"日記.txt", "日記.txt"},                                      // UTF-8 as it is
        {"\x93\xFA\x8B\x4C.txt", "日記.txt"},                          // code page 932 decoded
        {std::string("a\0b", 3), "a\\x00b"},                           // NUL never cuts it short
        {"a\r\n\tb\x7F", "a\\x0D\\x0A\\x09b\\x7F"},                    // nor any control byte
        {std::string("\xFF\xFE<\0d\0", 6), "\\xFF\\xFE<\\x00d\\x00"},  // UTF-16: escaped
        {"\xC0\xAF", "ﾀｯ"},                                            // overlong UTF-8 is not UTF-8
        {"\xED\xA0\x80", "\\xED\\xA0\\x80"},                           // a surrogate
        {"\x93\xFA\xA0", "\\x93\\xFA\\xA0"},                           // neither encoding
        {"", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shown);
        EXPECT_EQ(displayText(row.bytes), row.shown);
    }
}

TEST(FileErrorMessage, NamesKindFileLineAndReasonReadably)
{
    struct Row {
        FileError error;
        std::string message;
    } rows[] = {
        {FileError(FailureKind::ReadFailed, std::string("a\0b.txt", 7), 3, "x\ny"),
         "reading failed: a\\x00b.txt line 3 (x\\x0Ay)"},
        {FileError(FailureKind::WriteFailed, "(\xE4\xB8\x80\xE6\x99\x82)", 0, "No space left on device"),
         "writing failed: (一時) (No space left on device)"},  // UTF-8 names as they are
        {FileError(FailureKind::FieldTooLong, "\x93\xFA\x8B\x4C.txt", 12), "a field too long: 日記.txt line 12"},
        {systemError(FailureKind::ReadFailed, "tuki.txt", EMFILE),
         std::string("the system is out of resources: tuki.txt (") + std::strerror(EMFILE) + ")"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        EXPECT_EQ(row.error.what(), row.message);
    }
}

TEST(FileErrorMessage, EveryKindHasItsOwnDescription)
{
    std::set<std::string> seen;
    // Walks every value from 0 through ClockFailed; insert returns false as its second member for
    // a description already seen, so two kinds sharing one description fail with the later kind's
    // number.
    for (int kind = 0; kind <= static_cast<int>(FailureKind::ClockFailed); ++kind)
        EXPECT_TRUE(seen.insert(FileError::describe(static_cast<FailureKind>(kind))).second) << kind;
}

}  // namespace
