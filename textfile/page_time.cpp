#include "page_time.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

std::time_t pageTime()
{
    const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
    if (epoch != nullptr && *epoch != '\0') {
        const char* end = epoch + std::strlen(epoch);
        long long seconds = 0;
        const auto [stop, err] = std::from_chars(epoch, end, seconds);
        if (err == std::errc() && stop == end && epoch[0] != '-')
            return static_cast<std::time_t>(seconds);
    }
    return std::time(nullptr);
}

std::string formatPageTime(std::time_t when)
{
    std::tm local{};
    localtime_r(&when, &local);
    char text[32];
    const std::size_t size = std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &local);
    return std::string(text, size);
}
