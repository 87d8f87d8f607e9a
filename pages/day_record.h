#pragma once
// One collected day of the latest days, as the index page shows it: the month page it was read
// from, its first line (the day header) and the lines after it. The index page and the feed
// take days as records instead of reading the scratch text again.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

class DayRecord {
public:
    using Sink = std::function<void(std::string_view)>;

    DayRecord(std::string_view page, std::string headerLine, std::function<void(const Sink&)> body)
        : page_(page), headerLine_(std::move(headerLine)), body_(std::move(body))
    {
    }

    // The month page the day was collected from, such as "202612_1.html".
    std::string_view page() const { return page_; }
    // The block's first line, normally <h4><a name="Y-M-D">...</h4> (at most kHeaderBytes).
    const std::string& headerLine() const { return headerLine_; }
    // The anchor name of a day header ("2026-12-03"), or nothing when the first line is none.
    std::optional<std::string> anchor() const;
    // Calls `sink` with the rest of the block after the first line and its CR LF, in pieces.
    void visitBody(const Sink& sink) const { body_(sink); }

    static constexpr std::size_t kHeaderBytes = 64 * 1024;

private:
    std::string_view page_;
    std::string headerLine_;
    std::function<void(const Sink&)> body_;
};
