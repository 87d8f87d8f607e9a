#pragma once
// A kept month diary (archive/YYYYMM.txt, or the finished month while a new month begins): where it
// is read from, how messages name it and, when it is a part of another file, the lines of that file.

#include <filesystem>
#include <functional>
#include <string>

struct KeptMonthDiary {
    std::filesystem::path path;
    std::string shown;                 // "archive/YYYYMM.txt"
    std::function<long(long)> lineOf;  // empty: its own lines
};
