/*
 * Table tests of the date reader and writers, where SCOPED_TRACE prints each row's parts with any
 * failure. They cover leap years, month and day ranges, digit counts, which part a fault names,
 * weekdays across a year's end, and day arithmetic across month ends.
 */
#include "calendar_text.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono;

TEST(CalendarText, ValidDates)
{
    // 1900 is not a leap year and 2000 is. A one-digit month is accepted, but "012" fails on its
    // size though its value is 12, and a three-digit year fails the same way.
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

TEST(CalendarText, TheWrongPartIsNamed)
{
    // 0000/13/41 names only Year, since reading stops at the first wrong part.
    struct Row {
        const char* year;
        const char* month;
        const char* day;
        DateFault fault;
    } rows[] = {
        {"0000", "13", "41", DateFault::Year},  {"2026", "13", "41", DateFault::Month},
        {"2026", "00", "01", DateFault::Month}, {"2025", "02", "29", DateFault::Day},
        {"2026", "12", "x", DateFault::Day},    {"2026", "12", "31", DateFault::None},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.year) + "/" + row.month + "/" + row.day);
        const DateReading reading = readDate(row.year, row.month, row.day);
        EXPECT_EQ(reading.fault, row.fault);
        EXPECT_EQ(reading.date.has_value(), row.fault == DateFault::None);
    }
    EXPECT_EQ(lastDayOfMonth(year(2024), February), 29u);
    EXPECT_EQ(lastDayOfMonth(year(1900), February), 28u);
    EXPECT_EQ(lastDayOfMonth(year(2026), April), 30u);
}

TEST(CalendarText, JapaneseWeekdaysAndDates)
{
    // One week, across a month's and a year's end.
    const char* const names[] = {"木", "金", "土", "日", "月", "火", "水"};
    for (int i = 0; i < 7; ++i) {
        // 2026-12-31 is a Thursday, so the names start at 木 and end on Wednesday, 2027-01-06.
        const sys_days date = sys_days(2026y / 12 / 31) + days(i);
        SCOPED_TRACE(dateText(date));
        EXPECT_EQ(japaneseWeekday(date), names[i]);
    }
    // The proleptic Gregorian 0001-01-01 is a Monday, and dateText pads its year to four digits.
    EXPECT_EQ(japaneseWeekday(sys_days(1y / 1 / 1)), "月");
    EXPECT_EQ(dateText(sys_days(2027y / 1 / 3)), "2027年01月03日");
    EXPECT_EQ(dateText(sys_days(1y / 1 / 1)), "0001年01月01日");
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
        // Subtracting days crosses month ends on the calendar: 2000-03-04 goes back to February 29
        // of a leap year, 2001-03-04 to February 28, and 2000-01-02 to 1999-12-29.
        EXPECT_EQ(dayOfMonthText(*date - days(4)), row.dayBack);
    }
}

}  // namespace
