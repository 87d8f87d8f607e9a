#pragma once
// The message a failed run shows: the run's own errors say what, which file and where; anything
// else the system throws (no memory, no thread, no file descriptor) is named as such.
// Never throws: when even the message cannot be built, a short fixed text stands in.

#include <exception>
#include <string>

std::string failureText(const std::exception& error) noexcept;
