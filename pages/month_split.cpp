#include "month_split.h"

#include <algorithm>

#include "page_lines.h"

namespace {

// Whether `head` may still grow into a "<date>" line: a start of "<date>", or "<date>" and CR.
bool mayBeMarker(std::string_view head)
{
    return page::kDateMarker.starts_with(head) || head == "<date>\r";
}

bool isMarker(std::string_view head)
{
    return head == page::kDateMarker || head == "<date>\r";
}

// YYYYMM of a date line's first six bytes, or -1.
int yearMonthOf(std::string_view line)
{
    if (line.size() < 6)
        return -1;
    int value = 0;
    for (const char c : line.substr(0, 6)) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

MonthSplit::MonthSplit(int diaryMonth, LineSink& kept, LineSink& later)
    : diaryMonth_(diaryMonth), kept_(kept), later_(later), to_(&kept)
{
    keptSegments_.emplace_back(1, 1);
}

void MonthSplit::noteLineEnd(std::string_view bytes)
{
    if (!lineEnd_.empty() || bytes.empty())
        return;
    const std::size_t at = bytes.find('\n');
    if (at == std::string_view::npos) {
        lastByte_ = bytes.back();
        return;
    }
    lineEnd_ = (at > 0 ? bytes[at - 1] : lastByte_) == '\r' ? "\r\n" : "\n";
}

// Passes bytes on to the side the current day goes to, counting lines for the messages.
void MonthSplit::out(std::string_view bytes)
{
    if (bytes.empty())
        return;
    const auto lines = static_cast<long>(std::count(bytes.begin(), bytes.end(), '\n'));
    if (to_ == &kept_) {
        keptLine_ += lines;
    } else {
        laterLine_ += lines;
        laterEndsLine_ = bytes.back() == '\n';
    }
    diaryLine_ += lines;
    to_->write(bytes);
}

// The marker's day goes by the date on the line after it; that line's first bytes are then
// read again as any line is, since they may hold a line end, or even another marker.
void MonthSplit::decide()
{
    const int month = yearMonthOf(dateLine_);
    LineSink* const to = month > diaryMonth_ ? &later_ : &kept_;
    if (to != to_) {
        to_ = to;
        if (to == &kept_)
            keptSegments_.emplace_back(keptLine_, diaryLine_);
        else
            laterSegments_.emplace_back(laterLine_, diaryLine_);
    }
    if (to == &later_) {
        const std::string_view date(dateLine_);
        movedDates_.emplace_back(date.substr(0, std::min<std::size_t>(8, date.find_first_of("\r\n"))));
    }
    out(marker_);
    marker_.clear();
    const std::string again = std::move(dateLine_);
    dateLine_.clear();
    state_ = State::LineStart;
    add(again);
}

void MonthSplit::add(std::string_view bytes)
{
    noteLineEnd(bytes);
    while (!bytes.empty()) {
        switch (state_) {
            case State::InLine: {
                const std::size_t end = bytes.find('\n');
                if (end == std::string_view::npos) {
                    out(bytes);
                    return;
                }
                out(bytes.substr(0, end + 1));
                bytes.remove_prefix(end + 1);
                state_ = State::LineStart;
                break;
            }
            case State::LineStart: {
                const char c = bytes.front();
                bytes.remove_prefix(1);
                if (c == '\n' && isMarker(head_)) {
                    marker_ = head_ + '\n';
                    head_.clear();
                    state_ = State::DateLine;
                } else if (c == '\n') {
                    head_ += c;
                    out(head_);
                    head_.clear();
                } else {
                    head_ += c;
                    if (!mayBeMarker(head_)) {
                        out(head_);
                        head_.clear();
                        state_ = State::InLine;
                    }
                }
                break;
            }
            case State::DateLine: {
                const char c = bytes.front();
                bytes.remove_prefix(1);
                dateLine_ += c;
                if (c == '\n' || dateLine_.size() >= 8)
                    decide();
                break;
            }
        }
    }
}

void MonthSplit::finish()
{
    while (state_ == State::DateLine)
        decide();
    out(head_);
    head_.clear();
}

namespace {

// The diary's line of line `line` of one side, from where the side's runs of lines start.
long lineThrough(const std::vector<std::pair<long, long>>& segments, long line)
{
    if (segments.empty())
        return line;
    auto segment = std::upper_bound(segments.begin(), segments.end(), std::make_pair(line, long(1) << 62));
    if (segment != segments.begin())
        --segment;
    return segment->second + (line - segment->first);
}

}  // namespace

long MonthSplit::diaryLineOf(long keptLine) const
{
    return lineThrough(keptSegments_, keptLine);
}

long MonthSplit::diaryLineOfLater(long laterLine) const
{
    return lineThrough(laterSegments_, laterLine);
}
