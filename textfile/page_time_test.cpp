/*
 * Checks the page time functions in UTC: the zero-padded text, which SOURCE_DATE_EPOCH values
 * pageTime() takes, the ClockFailed error past the year 9999, and the local day, including the
 * clock's day when the variable is out of range.
 */
#include "page_time.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "file_error.h"
#include "thrown_error.h"

namespace {

TEST(PageTime, FormatsLocalTimeZeroPadded)
{
    // The tests run with TZ=UTC.
    EXPECT_EQ(formatPageTime(946674303), "1999/12/31 21:05:03");
    EXPECT_EQ(formatPageTime(946684800), "2000/01/01 00:00:00");
    EXPECT_EQ(formatPageTime(949363509), "2000/02/01 00:05:09");
}

TEST(PageTime, SourceDateEpochOnlyWhenAllDigits)
{
    struct Row {
        const char* value;
        bool used;
    } rows[] = {{"946674303", true},
                {"", false},
                {"-5", false},
                {"12x", false},
                {" 12", false},
                {"99999999999999999", false},
                {"253402300800", false},  // past the year 9999
                {"99999999999999999999999", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        setenv("SOURCE_DATE_EPOCH", row.value, 1);
        // A refused value falls back to the clock, so the result is at least the clock reading
        // taken just before.
        const std::time_t before = std::time(nullptr);
        const std::time_t got = pageTime();
        if (row.used)
            EXPECT_EQ(got, 946674303);
        else
            EXPECT_GE(got, before);
    }
    // If left set, the variable would change the page time of later tests.
    unsetenv("SOURCE_DATE_EPOCH");
}

TEST(PageTime, TimeWithoutALocalDateIsAnError)
{
    for (std::time_t when : {static_cast<std::time_t>(253402300800), static_cast<std::time_t>(99999999999999999)}) {
        SCOPED_TRACE(when);
        const auto error = thrownError([&] { formatPageTime(when, "index.html"); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), FailureKind::ClockFailed);
        EXPECT_EQ(error->file(), "index.html");
    }
    EXPECT_EQ(formatPageTime(253402300799), "9999/12/31 23:59:59");
}

TEST(PageTime, LocalDayFollowsSourceDateEpoch)
{
    using namespace std::chrono;
    // The tests run with TZ=UTC.
    EXPECT_EQ(localDay(946674303), sys_days(1999y / 12 / 31));
    EXPECT_EQ(localDay(253402300799), sys_days(9999y / 12 / 31));
    EXPECT_EQ(localDay(253402300800), std::nullopt);
    EXPECT_EQ(localDay(-62135596801), std::nullopt);  // the last second of the year 0
    setenv("SOURCE_DATE_EPOCH", "951782400", 1);
    // 951782400 is 2000-02-29 00:00:00 UTC, so the leap day comes through.
    EXPECT_EQ(pageDay(), sys_days(2000y / 2 / 29));
    setenv("SOURCE_DATE_EPOCH", "253402300800", 1);  // out of range: the clock's day
    EXPECT_TRUE(pageDay().has_value());
    unsetenv("SOURCE_DATE_EPOCH");
}

}  // namespace
