#pragma once
// The values that the steps of the start-up and a generation run hand on to each other. Texts
// are bytes in the folder's encoding. Each says which step writes it and which reads it; what
// only one step uses is that step's own.

#include "text_encoding.h"

#include <string>

// The fields of a "<date>" of the diary, taken apart by characters: 1-4 the year, 5-6 the
// month, 7-8 the day, the last character the weekday.
struct DiaryDate {
    std::string year;
    std::string month;
    std::string day;
    std::string weekday;
    long line = 0;  // the date field's line in mirelta.txt; 0 before the first date
};

struct RunState {
    // The diary's year and month: characters 1-4 and 5-6 of the second field of mirelta.txt.
    // Written by the start-up and again at the start of each run; read by the month page
    // (its name and heading).
    std::string year;
    std::string month;
    long yearMonthLine = 0;  // the line of that second field, for messages
    // The month page's name, year + month + "_1.html". Written by the month page; read by the
    // latest-days extraction (which reads the page back) and by whoever reports the run.
    std::string monthFile;
    // The last "<date>" the conversion took. Written by the diary conversion; read by the
    // latest-days extraction, which reaches back five days from it.
    DiaryDate lastDate;
    // The encoding of the folder's text. Written by the start-up and at the start of each run;
    // read by whoever shows the scratch texts or takes text typed into them.
    const TextEncoding* encoding = &cp932Encoding();
};
