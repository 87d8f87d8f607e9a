/*
 * Turns any exception into the message of a failed run. The run's FileError is shown as it stands,
 * memory and system errors get their own wording, and anything else is a plain error. The lookups
 * run inside a try, so nothing escapes the noexcept.
 */
#include "failure_text.h"

#include "file_error.h"
#include "message_text.h"

#include <new>
#include <system_error>

std::string failureText(const std::exception& error) noexcept
{
    try {
        // A FileError's text already names what failed, which file and where, so it gets no
        // prefix.
        if (dynamic_cast<const FileError*>(&error) != nullptr)
            return error.what();
        if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr)
            return page::filledMessage(MIRELTA_TR("Failure", "not enough memory (%1)"), {error.what()});
        if (dynamic_cast<const std::system_error*>(&error) != nullptr)
            return page::filledMessage(MIRELTA_TR("Failure", "an error of the system: %1"), {error.what()});
        return page::filledMessage(MIRELTA_TR("Failure", "an error: %1"), {error.what()});
    } catch (...) {
        return "out of memory";  // no memory left to look a message up with
    }
}
