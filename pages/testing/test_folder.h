#pragma once
// Test helpers for the pages: a working folder, a fake host and text in code page 932.

#include "cp932_codec.h"
#include "run_host.h"
#include "test_files.h"

#include <functional>
#include <string>
#include <vector>

// UTF-8 test text as code page 932 bytes.
inline std::string sj(std::string_view utf8)
{
    return cp932::fromUtf8(utf8);
}

// The lines of `bytes`, each of which must end with CR LF; a last line without one is marked.
inline std::vector<std::string> crlfLines(const std::string& bytes)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(bytes.substr(start) + "<no CR LF>");
            break;
        }
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// UTF-8 lines as code page 932 bytes, each followed by CR LF.
inline std::string sjLines(const std::vector<std::string>& utf8Lines)
{
    std::string bytes;
    for (const std::string& line : utf8Lines)
        bytes += sj(line) + "\r\n";
    return bytes;
}

inline std::vector<std::string> sjEach(const std::vector<std::string>& utf8Lines)
{
    std::vector<std::string> lines;
    for (const std::string& line : utf8Lines)
        lines.push_back(sj(line));
    return lines;
}

// Records status messages and event points; a test can act at a chosen event point, as a
// person typing into a scratch area or pressing end would.
class FakeHost : public RunHost {
public:
    void appendStatus(std::string_view message) override
    {
        messages.emplace_back(message);
        if (onStatus)
            onStatus(message);
    }
    void eventPoint(ScratchTexts& scratch) override
    {
        ++eventPoints;
        if (onEventPoint)
            onEventPoint(scratch, eventPoints);
    }

    std::vector<std::string> messages;
    long eventPoints = 0;
    std::function<void(ScratchTexts&, long)> onEventPoint;
    std::function<void(std::string_view)> onStatus;
};

// A day of the diary: a date, one paragraph marker and one content line.
struct DiaryDay {
    std::string date;     // such as "19991208水"
    std::string content;  // one line
};

// mirelta.txt for `days`, in UTF-8 (convert with sjLines).
inline std::vector<std::string> diaryLines(const std::vector<DiaryDay>& days)
{
    std::vector<std::string> lines;
    for (const DiaryDay& day : days) {
        lines.push_back("<date>");
        lines.push_back(day.date);
        lines.push_back("<par>");
        lines.push_back(day.content);
    }
    return lines;
}

// A working folder with one-line templates named after themselves.
class WorkFolder : public ScratchFolder {
protected:
    void putTemplates()
    {
        for (const char* name : {"header_tuki", "footer_tuki", "header_index", "footer_index", "tuki"})
            put(std::string(name) + ".txt", std::string("<!-- ") + name + " -->\r\n");
    }
    void putDiary(const std::vector<DiaryDay>& days) { put("mirelta.txt", sjLines(diaryLines(days))); }
};

// The lines (UTF-8) of a month page as the month page writer lays it out, with one-line
// header and footer templates, for days given as {date field, content}.
inline std::vector<std::string> monthPageLines(const std::string& yearMonth, const std::vector<DiaryDay>& days)
{
    std::vector<std::string> lines = {"<!-- header_tuki -->", "<h3>" + yearMonth.substr(4, 2) + "月の日記</h3>", ""};
    for (const DiaryDay& day : days) {
        const std::string y = day.date.substr(0, 4), m = day.date.substr(4, 2), d = day.date.substr(6, 2);
        const std::string weekday = day.date.substr(8);
        lines.push_back(" ");
        lines.push_back("<hr>");
        lines.push_back("<h4><a name=\"" + y + "-" + m + "-" + d + "\">" + y + "年" + m + "月" + d + "日</a>（" +
                        weekday + "）</h4>");
        lines.push_back("<p><a href=\"" + y + m + "_1.html#" + d + "-1\" name=\"" + d + "-1\">*</a>");
        lines.push_back(day.content);
    }
    for (const char* line : {"", "<end>", "<hr>", "<B>LAST MODIFIED</B>:1999/12/31 21:05:03", "<!-- footer_tuki -->"})
        lines.push_back(line);
    return lines;
}
