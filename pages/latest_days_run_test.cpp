#include "generation_run.h"

#include "run_folder.h"

#include <regex>

namespace {

// The days of `yearMonth` (such as "199912") from day 1 to day `last`, the first a `firstWeekday`
// (an index into the weekday names, Sunday 0), each with the content "day D".
std::vector<DiaryDay> monthDays(const std::string& yearMonth, int last, int firstWeekday)
{
    static const char* const kWeekdays[] = {"日", "月", "火", "水", "木", "金", "土"};
    std::vector<DiaryDay> days;
    for (int day = 1; day <= last; ++day) {
        const std::string dd = (day < 10 ? "0" : "") + std::to_string(day);
        days.push_back({yearMonth + dd + kWeekdays[(firstWeekday + day - 1) % 7], "day " + yearMonth + dd});
    }
    return days;
}

// The first group of each match of `pattern` in `page`, in page order.
std::vector<std::string> matches(const std::string& page, const std::string& pattern)
{
    const std::regex expression(pattern);
    std::vector<std::string> found;
    for (std::sregex_iterator it(page.begin(), page.end(), expression), end; it != end; ++it)
        found.push_back((*it)[1]);
    return found;
}

using LatestDaysRun = RunFolder;

// Diaries with days before the window, in the same month and on the previous month's page: the
// index holds the five calendar days up to the last date, each once, and none before them.
TEST_F(LatestDaysRun, IndexHoldsExactlyTheFiveDaysUpToTheLastDate)
{
    const std::vector<DiaryDay> december = monthDays("199912", 31, 3);  // 1999/12/01 was a Wednesday
    struct Case {
        const char* name;
        std::vector<DiaryDay> earlierDiary;  // run first, leaving its month page
        std::vector<DiaryDay> diary;
        std::vector<std::string> index;
    } cases[] = {
        {"days 1 to 12",
         {},
         {december.begin(), december.begin() + 12},
         {"1999-12-12", "1999-12-11", "1999-12-10", "1999-12-09", "1999-12-08"}},
        {"days 1 to 31", {}, december, {"1999-12-31", "1999-12-30", "1999-12-29", "1999-12-28", "1999-12-27"}},
        {"day 5, the first day of the window",
         {},
         {december.begin(), december.begin() + 5},
         {"1999-12-05", "1999-12-04", "1999-12-03", "1999-12-02", "1999-12-01"}},
        {"January 1 to 3 after a whole December",
         december,
         monthDays("200001", 3, 6),
         {"2000-01-03", "2000-01-02", "2000-01-01", "1999-12-31", "1999-12-30"}},
    };
    putTemplates();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& entry : std::filesystem::directory_iterator(folder_))
            if (entry.path().extension() == ".html")
                std::filesystem::remove(entry.path());
        if (!c.earlierDiary.empty()) {
            putDiary(c.earlierDiary);
            run();
        }
        putDiary(c.diary);
        run();
        const std::string index = get("index.html");
        EXPECT_EQ(matches(index, "<h4><a name=\"([0-9]{4}-[0-9]{2}-[0-9]{2})\">"), c.index);
        // The days' texts too: nothing of an earlier day comes along with the window's first.
        std::vector<std::string> expected;
        for (const std::string& date : c.index)
            expected.push_back(date.substr(0, 4) + date.substr(5, 2) + date.substr(8, 2));
        EXPECT_EQ(matches(index, "day ([0-9]{8})"), expected);
    }
}

}  // namespace
