/*
 * Turns a time into the text and date that pages carry. pageTime() takes the instant from
 * SOURCE_DATE_EPOCH or from the clock. formatPageTime(), localDay() and pageDay() all go through
 * localDate(), so one year range, 0-9999 in local time, decides what has a date.
 */
#include "page_time.h"

#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "file_error.h"
#include "message_text.h"

namespace {

// The local date of `when`, when it has one of the years 0-9999.
bool localDate(std::time_t when, std::tm& local)
{
    // tm_year counts from 1900, so -1900 and 9999 - 1900 bound the years 0 and 9999; a failed
    // localtime_r is also no date.
    return localtime_r(&when, &local) != nullptr && local.tm_year >= -1900 && local.tm_year <= 9999 - 1900;
}

}  // namespace

std::time_t pageTime()
{
    const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
    if (epoch == nullptr || *epoch == '\0')
        return std::time(nullptr);
    const char* end = epoch + std::strlen(epoch);
    long long seconds = 0;
    // A value past long long, such as 23 digits, leaves err set instead of giving a wrong number.
    const auto [stop, err] = std::from_chars(epoch, end, seconds);
    // Only ASCII digits count: "-1", "1e9" and " 1799150400" are mistakes to be told about,
    // as a number no date can be made of is, never a silent fall back to the clock.
    const bool digits = stop == end && epoch[0] >= '0' && epoch[0] <= '9';
    std::tm local{};
    // The cast check refuses a count that time_t cannot hold. 253402300800 passes every check but
    // localDate, since it falls in the year 10000, so it gets the out-of-range message.
    if (digits && err == std::errc() && static_cast<std::time_t>(seconds) == seconds &&
        localDate(static_cast<std::time_t>(seconds), local))
        return static_cast<std::time_t>(seconds);
    // Shared by every call in the process, so only the first refused value is reported.
    static std::atomic<bool> warned{false};
    if (!warned.exchange(true))
        std::fprintf(stderr, "mirelta: %s\n",
                     page::filledMessage(
                         digits ? MIRELTA_TR("PageTime", "SOURCE_DATE_EPOCH=%1 is a time out of range; not used")
                                : MIRELTA_TR("PageTime",
                                             "SOURCE_DATE_EPOCH=%1 is not a number of seconds (digits only); not used"),
                         {epoch})
                         .c_str());
    return std::time(nullptr);
}

std::string formatPageTime(std::time_t when, const std::string& file)
{
    std::tm local{};
    if (!localDate(when, local))
        throw FileError(FailureKind::ClockFailed, file, 0, std::to_string(when));
    char text[64];
    const std::size_t size = std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &local);
    return std::string(text, size);
}

std::optional<std::chrono::sys_days> localDay(std::time_t when)
{
    std::tm local{};
    // Year 0 is dropped here even though formatPageTime accepts it: -62135596801, the last second
    // of year 0, gives none.
    if (!localDate(when, local) || local.tm_year < 1 - 1900)
        return std::nullopt;
    const std::chrono::year_month_day day{std::chrono::year(local.tm_year + 1900),
                                          std::chrono::month(static_cast<unsigned>(local.tm_mon + 1)),
                                          std::chrono::day(static_cast<unsigned>(local.tm_mday))};
    return std::chrono::sys_days(day);
}

std::optional<std::chrono::sys_days> pageDay()
{
    return localDay(pageTime());
}
