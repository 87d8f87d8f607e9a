#pragma once
// The html5 form's latest days, taken from the days of the diaries instead of pages read back.
// While a month page is made from a diary that no kept month diary stands for (the run's diary,
// or a month of it), each day's block of page lines is recorded; a month that was not recorded is
// converted again, into nothing, from its kept month diary (archive/YYYYMM.txt) when the index
// needs its days. No page of the output folder is read, so a page that is stale, edited by hand or
// of the other form changes nothing. A day's block is what a page holds from the day's header up
// to the next day's header (without the line end before it); a month's last day runs on to the
// page's end marker.

#include "kept_month_diary.h"
#include "line_sink.h"
#include "template_marks.h"
#include "text_spool.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct RunContext;

class LatestDaysRecords {
public:
    // The kept month diaries that months not recorded are converted from. Until it is called, the
    // working folder's archive/YYYYMM.txt.
    void setKept(std::map<PageMonth, KeptMonthDiary> kept);
    // Whether the conversion of the context's diary into the month page `pageName` is to be
    // recorded: unless the kept month diary of that month is the very file being converted.
    bool wantsRecording(const RunContext& context, const std::string& pageName);

    // The recording, as the conversion goes: the month page, each day header (the day's date,
    // when it is one), every byte written to the page from the first day header on, and the end.
    void beginMonth(const std::string& pageName);
    void beginDay(std::optional<std::chrono::sys_days> date);
    void add(std::string_view bytes);
    void endMonth(std::string_view endMarker);

    // Puts the latest days into the context's scratch texts, as the index settings choose them
    // (the latest N calendar days up to the last date, or the latest N days), newest first, from
    // the month page state.monthFile and the month pages before it. Throws FileError when the
    // last date is no date, or a kept month diary cannot be read or fails the run (naming it).
    void collect(RunContext& context);

private:
    struct Day {
        std::optional<std::chrono::sys_days> date;
        std::uint64_t offset = 0;
        std::uint64_t size = 0;
    };
    struct Month {
        std::vector<Day> days;
    };
    const std::map<PageMonth, KeptMonthDiary>& kept(const RunContext& context);
    // The recorded days of `pageName`, converted from its kept diary first when they are not
    // recorded; none when neither is there.
    const Month& monthOf(RunContext& context, const std::string& pageName);
    void convertKept(RunContext& context, const std::string& pageName, const KeptMonthDiary& diary);
    void putIntoScratch(RunContext& context, const std::string& pageName, const std::vector<bool>& wanted);

    std::optional<std::map<PageMonth, KeptMonthDiary>> kept_;
    std::map<std::string, Month> months_;  // by page name
    TextSpool spool_;
    Month* recording_ = nullptr;
    bool inDay_ = false;
};

// A page that also hands every byte written to it to the records.
class DayRecordingSink final : public LineSink {
public:
    DayRecordingSink(LineSink& page, LatestDaysRecords& records) : page_(page), records_(records) {}
    void write(std::string_view bytes) override;
    void writeLine(std::initializer_list<std::string_view> parts) override;
    using LineSink::writeLine;
    std::uint64_t bytesWritten() const override { return page_.bytesWritten(); }

private:
    void writeLineOutOfRoom(std::string_view item) override;

    LineSink& page_;
    LatestDaysRecords& records_;
};
