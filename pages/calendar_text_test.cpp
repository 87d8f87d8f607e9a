#include "calendar_text.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono;

TEST(CalendarText, ValidDates)
{
    struct Row {
        const char* year;
        const char* month;
        const char* day;
        bool valid;
    } rows[] = {
        {"2000", "02", "29", true},  {"1900", "02", "29", false}, {"2004", "2", "29", true},
        {"1999", "12", "31", true},  {"1999", "13", "01", false}, {"1999", "00", "01", false},
        {"1999", "04", "31", false}, {"0000", "01", "01", false}, {"999", "01", "01", false},
        {"1999", "12", "", false},   {"1999", "012", "1", false}, {"19a9", "01", "01", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.year) + "/" + row.month + "/" + row.day);
        EXPECT_EQ(parseDate(row.year, row.month, row.day).has_value(), row.valid);
    }
}

TEST(CalendarText, FourDaysBack)
{
    struct Row {
        const char* year;
        const char* month;
        const char* day;
        const char* dayBack;
    } rows[] = {
        {"2000", "03", "04", "29"}, {"1999", "03", "01", "25"}, {"2000", "01", "02", "29"},
        {"2000", "10", "03", "29"}, {"2001", "03", "04", "28"}, {"2000", "05", "01", "27"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.day);
        const auto date = parseDate(row.year, row.month, row.day);
        ASSERT_TRUE(date.has_value());
        EXPECT_EQ(dayOfMonthText(*date - days(4)), row.dayBack);
    }
}

}  // namespace
