#pragma once
// The error a piece of test code must throw, for the test to check its kind, file and line.

#include <gtest/gtest.h>

#include <optional>
#include <source_location>

#include "file_error.h"

// Runs `body` and returns the `Error` it throws. When it throws none, the test fails at the
// caller's line and the result is empty; any other exception passes through.
//     const auto error = thrownError([&] { reader.readField(); });
//     ASSERT_TRUE(error);
//     EXPECT_EQ(error->kind(), FailureKind::ReadPastEnd);
template <typename Error = FileError, typename Body>
std::optional<Error> thrownError(Body&& body, std::source_location where = std::source_location::current())
{
    try {
        body();
    } catch (const Error& error) {
        return error;
    }
    ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line())) << "no error was thrown";
    return std::nullopt;
}
