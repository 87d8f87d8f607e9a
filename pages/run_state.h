#pragma once
// The variables that the start-up and a generation run share. Texts are code page 932 bytes.

#include <chrono>
#include <string>

struct RunState {
    std::string crlf;
    std::string year;
    std::string month;
    std::string day;
    std::string weekday;
    std::string paraNumber;
    std::string monthFile;
    std::string field;
    std::string key;
    std::string headKey;
    std::string existingName;
    std::string startDay;
    int monthNumber = 0;  // 0 to 255
    std::string prevMonth;
    std::string prevMonthFile;
    std::string prevStartDay;
    std::chrono::sys_days currentDate{};
    std::chrono::sys_days windowStartDate{};
};
