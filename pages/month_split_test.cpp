/*
 * Checks that MonthSplit keeps the given month's days, earlier months and any lines before the
 * first day in one sink, and sends days of later months to the other sink in their diary order.
 * StringSink gathers a sink's bytes into a string. splitDiary feeds a diary in fixed-size pieces,
 * calls finish, then collects the moved dates and the line end the split reports. Each table row
 * runs with pieces of 1, 3, 7 and 4096 bytes, so a marker or a line end cut across add calls must
 * give the same result. A second test maps kept-output lines back to diary lines.
 */
#include "month_split.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Appends everything in the order it is written, so `text` is the sink's whole output and
// bytesWritten is its length.
class StringSink final : public LineSink {
public:
    void write(std::string_view bytes) override { text.append(bytes); }
    void writeLine(std::initializer_list<std::string_view> parts) override
    {
        for (const std::string_view part : parts)
            text.append(part);
        text.append("\r\n");
    }
    using LineSink::writeLine;
    std::uint64_t bytesWritten() const override { return text.size(); }
    std::string text;

private:
    // Appends the item and a CRLF, as writeLine does.
    void writeLineOutOfRoom(std::string_view item) override { text.append(item).append("\r\n"); }
};

// What splitDiary returns: both sinks' texts, the moved dates as one string, and split.lineEnd(),
// which is empty for an empty diary.
struct Split {
    std::string kept;
    std::string later;
    std::string moved;  // the moved dates, joined by spaces
    std::string lineEnd;
};

// Splits `diary` fed in pieces of `piece` bytes, so that every boundary falls everywhere once.
Split splitDiary(const std::string& diary, std::size_t piece, int month = 202612)
{
    StringSink kept;
    StringSink later;
    // The month is a YYYYMM number, so 202612 keeps December 2026 and moves any day from 2027
    // onward.
    MonthSplit split(month, kept, later);
    // The last piece may be shorter: a 10-byte diary in pieces of 3 is fed as 3, 3, 3 and 1 bytes.
    for (std::size_t at = 0; at < diary.size(); at += piece)
        split.add(std::string_view(diary).substr(at, piece));
    // The sinks and movedDates are read only after finish, so a last line without a line end, as
    // in "no end", is counted too.
    split.finish();
    std::string moved;
    for (const std::string& date : split.movedDates())
        moved += (moved.empty() ? "" : " ") + date;
    return {kept.text, later.text, moved, split.lineEnd()};
}

TEST(MonthSplit, DaysOfLaterMonthsMoveInTheirOrderAndEverythingElseStays)
{
    const std::string dec30 = "<date>\r\n20261230水\r\n<par>\r\n三十日\r\n";
    const std::string dec31 = "<date>\r\n20261231木\r\n<par>\r\n大晦日\r\n";
    const std::string jan1 = "<date>\r\n20270101金\r\n<par>\r\n元日\r\n";
    // feb1 has LF line ends while the others have CRLF. Rows that start with CRLF still expect
    // "\r\n", and rows whose first line ends with LF expect "\n".
    const std::string feb1 = "<date>\n20270201月\n<par>\n二月\n";
    struct Row {
        const char* name;
        std::string diary;
        Split expected;
    } rows[] = {
        {"one month only", dec30 + dec31, {dec30 + dec31, "", "", "\r\n"}},
        {"a later day at the end", dec30 + dec31 + jan1, {dec30 + dec31, jan1, "20270101", "\r\n"}},
        {"later days of two months, each in its order",
         dec30 + jan1 + feb1,
         {dec30, jan1 + feb1, "20270101 20270201", "\r\n"}},
        {"a later day between two days of the month", dec30 + jan1 + dec31, {dec30 + dec31, jan1, "20270101", "\r\n"}},
        {"an earlier month stays",
         "<date>\n20261130月\n<par>\nx\n" + jan1,
         {"<date>\n20261130月\n<par>\nx\n", jan1, "20270101", "\n"}},
        {"lines before the first day stay", "memo\n" + dec30 + jan1, {"memo\n" + dec30, jan1, "20270101", "\n"}},
        {"the last day without a line end",
         dec30 + "<date>\n20270102土\n<par>\nno end",
         {dec30, "<date>\n20270102土\n<par>\nno end", "20270102", "\r\n"}},
        {"only lines exactly <date> start a day",
         dec30 + " <date>\n20270101\n<date> \n20270101\n<dated>\n20270101\nx<date>\n20270101\n",
         {dec30 + " <date>\n20270101\n<date> \n20270101\n<dated>\n20270101\nx<date>\n20270101\n", "", "", "\r\n"}},
        {"a date that is no date stays",
         dec30 + "<date>\n2027\n<par>\n" + jan1,
         {dec30 + "<date>\n2027\n<par>\n", jan1, "20270101", "\r\n"}},
        {"a marker right after a marker",
         dec30 + "<date>\n<date>\n20270101\nx\n",
         {dec30 + "<date>\n", "<date>\n20270101\nx\n", "20270101", "\r\n"}},
        {"a marker as the last line", dec30 + "<date>", {dec30 + "<date>", "", "", "\r\n"}},
        {"a marker line at the end with its line end", dec30 + "<date>\n", {dec30 + "<date>\n", "", "", "\r\n"}},
        {"LF line ends",
         "<date>\n20261231木\n<par>\nx\n<date>\n20270101金\n",
         {"<date>\n20261231木\n<par>\nx\n", "<date>\n20270101金\n", "20270101", "\n"}},
        {"an empty diary", "", {"", "", "", ""}},
    };
    for (const Row& row : rows) {
        // Pieces of 1 cut every CRLF and every multi-byte character. Pieces of 4096 pass each
        // diary in one add.
        for (const std::size_t piece : {std::size_t(1), std::size_t(3), std::size_t(7), std::size_t(4096)}) {
            SCOPED_TRACE(std::string(row.name) + ", pieces of " + std::to_string(piece));
            const Split got = splitDiary(row.diary, piece);
            EXPECT_EQ(got.kept, row.expected.kept);
            EXPECT_EQ(got.later, row.expected.later);
            EXPECT_EQ(got.moved, row.expected.moved);
            EXPECT_EQ(got.lineEnd, row.expected.lineEnd);
            // Every diary byte lands in exactly one sink, unchanged.
            EXPECT_EQ(got.kept.size() + got.later.size(), row.diary.size());  // no byte lost or added
        }
    }
}

// A run reading the kept days names the diary's own lines, also past a later day taken out.
TEST(MonthSplit, KeptLinesMapToTheDiarysLines)
{
    StringSink kept;
    StringSink later;
    MonthSplit split(202612, kept, later);
    split.add("<date>\n20261230\nA\n<date>\n20270101\nB\nC\n<date>\n20261231\nD\n");
    split.finish();
    ASSERT_EQ(kept.text, "<date>\n20261230\nA\n<date>\n20261231\nD\n");
    EXPECT_EQ(split.diaryLineOf(1), 1);
    EXPECT_EQ(split.diaryLineOf(3), 3);
    EXPECT_EQ(split.diaryLineOf(4), 8);  // the second kept day's marker
    EXPECT_EQ(split.diaryLineOf(6), 10);
    // The later sink's text ends with "C\n", so it ends on a line end.
    EXPECT_TRUE(split.laterEndsLine());
}

}  // namespace
