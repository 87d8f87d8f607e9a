#pragma once
// Splits a diary at its days, as a new month begins: a day runs from a line that is exactly
// "<date>" (CR LF or LF after it) to the next such line. A day whose date line starts with a year
// and month (six ASCII digits) later than the diary's month goes to `later`; everything else (the
// lines before the first day, days of this or an earlier month, days without a readable date)
// stays in `kept`. Both keep the diary's bytes and order. Writes to the sinks may throw FileError.

#include "line_sink.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class MonthSplit {
public:
    // `diaryMonth`: the diary's year and month as YYYYMM.
    MonthSplit(int diaryMonth, LineSink& kept, LineSink& later);

    // The diary's next bytes (after any byte order mark).
    void add(std::string_view bytes);
    // The diary has ended.
    void finish();

    // The first eight characters of each moved day's date line (YYYYMMDD), in order.
    const std::vector<std::string>& movedDates() const { return movedDates_; }
    // The diary's first line end ("\r\n" or "\n"), or empty when it has none.
    const std::string& lineEnd() const { return lineEnd_; }
    // Whether what went to `later` ends with a line end (true when nothing went there).
    bool laterEndsLine() const { return laterEndsLine_; }
    // The line of the diary that line `keptLine` of `kept` came from.
    long diaryLineOf(long keptLine) const;
    // The line of the diary that line `laterLine` of `later` came from.
    long diaryLineOfLater(long laterLine) const;

private:
    enum class State { LineStart, InLine, DateLine };
    void out(std::string_view bytes);
    void decide();
    void noteLineEnd(std::string_view bytes);

    int diaryMonth_;
    LineSink& kept_;
    LineSink& later_;
    LineSink* to_;
    State state_ = State::LineStart;
    std::string head_;      // the start of a line that may still be "<date>"
    std::string marker_;    // a "<date>" line waiting for its day to be placed
    std::string dateLine_;  // the first bytes of the line after it
    std::string lineEnd_;
    char lastByte_ = '\0';
    bool laterEndsLine_ = true;
    std::vector<std::string> movedDates_;
    long diaryLine_ = 1;                                // the line of the diary being passed on
    long keptLine_ = 1;                                 // the line of `kept` being written
    std::vector<std::pair<long, long>> keptSegments_;   // (kept line, diary line) where a run of kept lines starts
    long laterLine_ = 1;                                // the line of `later` being written
    std::vector<std::pair<long, long>> laterSegments_;  // (later line, diary line) where a run of later lines starts
};
