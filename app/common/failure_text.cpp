#include "failure_text.h"

#include "file_error.h"

#include <new>
#include <system_error>

std::string failureText(const std::exception& error) noexcept
{
    try {
        if (dynamic_cast<const FileError*>(&error) != nullptr)
            return error.what();
        if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr)
            return "メモリが足りません (" + std::string(error.what()) + ")";
        if (dynamic_cast<const std::system_error*>(&error) != nullptr)
            return "システムのエラーです: " + std::string(error.what());
        return "エラーです: " + std::string(error.what());
    } catch (...) {
        return "メモリ不足";  // short enough to need no memory of its own
    }
}
