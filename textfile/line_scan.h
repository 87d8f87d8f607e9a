#pragma once
// A byte search over whole lines, for a reader that passes over the lines it need not split into
// fields: where the first line that may hold a wanted text starts, and how many lines and fields
// the lines before it hold. Lines end at CR LF, a lone LF or a lone CR.

#include "byte_scan.h"

#include <cstddef>
#include <string_view>

namespace line_scan {

struct Passed {
    const char* end;  // the start of the first line not passed over
    std::size_t lines = 0;
    std::size_t fields = 0;  // a field for each line end, and for each comma when fields are counted
};

// The whole lines at the start of [begin, end) (`begin` starts a line; a last line that has no
// line end is not whole) up to the first line that may hold a field containing `first` or
// `second` (texts of at least one byte, with no line end). A line may hold one when it holds the
// text as bytes, or, when `fields`, when a double quote in it follows the line's start, a comma,
// a blank or another control byte (it may open a quoted field, whose text is not its bytes).
// With `fields`, commas count as fields (the lines passed over hold no quoted field); without,
// each line is one field. A text cut by `end` counts as there.
Passed linesWithout(const char* begin, const char* end, std::string_view first, std::string_view second, bool fields);
// The same with the block scan named (see byte_scan.h; the one above takes the fastest).
Passed linesWithout(const char* begin, const char* end, std::string_view first, std::string_view second, bool fields,
                    ByteScan scan);

}  // namespace line_scan
