#pragma once
// The days of a diary as the tag pages and "this day in earlier years" see them: each dated
// day's tagged paragraphs (their number on the day, tags and first line) and the opening of its
// text. The diary is streamed: of each line only what these keep is held.

#include "template_marks.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

struct RunContext;

struct TaggedParagraph {
    int number = 0;                 // the paragraph's number on its day, from 1 (its anchor DD-N)
    std::vector<std::string> tags;  // UTF-8, as leadingTags() names them, each once
    std::string firstLine;          // its first line of text after the tags, plain (UTF-8), shortened
};

struct TagDay {
    PageMonth month;
    int day = 0;                          // 1-31
    std::vector<TaggedParagraph> tagged;  // in diary order
    std::string opening;                  // the day's text, plain, tags left out (UTF-8)
    bool openingCut = false;              // the day's text goes on after `opening`

    std::string date() const;      // "YYYY-MM-DD"
    std::string pageName() const;  // "YYYYMM_1.html"
};

// Characters kept of a paragraph's first line.
inline constexpr std::size_t kFirstLineChars = 100;

// Reads the diary at `path` (messages name it `shown`) by the run's rules and encoding and calls
// `each` with every day whose date field starts with a date (YYYYMMDD, month 01-12, day 01-31),
// in file order; days of other dates and text before the first date are passed over. Each
// day's opening keeps `openingChars` characters (0: none); with `tags` its tagged paragraphs are
// read. Throws FileError naming `shown` when the diary cannot be read.
void readTagDays(const RunContext& context, const std::filesystem::path& path, const std::string& shown, bool tags,
                 std::size_t openingChars, const std::function<void(TagDay&&)>& each);
