#pragma once
// Byte searches over whole lines for a reader that passes over lines it need not split into
// fields: where the first line that may hold a wanted text starts, and how many lines and
// fields a run of whole lines holds. Lines end at CR LF, a lone LF or a lone CR.

#include <cstddef>
#include <string_view>

namespace line_scan {

// The first byte in [begin, end) whose line may hold a field that contains `first` or `second`
// (texts of at least one byte, with no line end in them), or end. A line may hold one when it
// holds the text as bytes, or, when `quotes`, when a double quote opens a field in it (after the
// line's start, a comma or a blank), as a quoted field's text is not its bytes. `begin` starts a
// line. The answer is a byte of the first line that may hold one.
const char* firstCandidate(const char* begin, const char* end, std::string_view first, std::string_view second,
                           bool quotes);

// The start of the line after the last line end in [begin, end), or begin when there is none.
const char* afterLastLineEnd(const char* begin, const char* end);

struct LinesAndFields {
    std::size_t lines = 0;
    std::size_t fields = 0;
};
// The lines ended in [begin, end) and, when `commas`, the fields they hold (a field for each
// comma and each line end; such lines must hold no quoted field), otherwise one per line.
// [begin, end) must not split a CR LF.
LinesAndFields countLines(const char* begin, const char* end, bool commas);

}  // namespace line_scan
