#pragma once
// The days of a diary as the tag pages and "this day in earlier years" see them: each dated
// day's tagged paragraphs (their number on the day, tags and first line) and the opening of its
// text. The diary is streamed: of each line only what these keep is held.

#include "template_marks.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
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

// The day a date field (UTF-8) names by the converter's rule (characters 1-4, 5-6 and 7-8), when
// those are a year, a month 01-12 and a day 01-31.
std::optional<TagDay> tagDayOfDateField(std::string_view field);

// The steps of readTagDays, for a reader that walks the diary's fields itself: start() at each
// date field, paragraph() at each paragraph marker, text() with every line that wantsText()
// asks for, finish() at the next date marker and at the end.
class TagDayCollector {
public:
    TagDayCollector(bool tags, std::size_t openingChars) : tags_(tags), openingChars_(openingChars) {}

    void start(std::optional<TagDay> day);
    void paragraph();
    // Whether the line of text `raw` (in the folder's encoding) matters: most lines of a diary
    // are read past unconverted, among them a paragraph's first line without a '[' when only
    // the tags are wanted.
    bool wantsText(std::string_view raw);
    // A line of text (UTF-8), or its first part when it is long.
    void text(std::string_view line);
    // Hands the day read so far (if any) to `each`.
    void finish(const std::function<void(TagDay&&)>& each);

private:
    void addOpening(std::string_view text);

    bool tags_;
    std::size_t openingChars_;
    std::optional<TagDay> day_;
    int paragraph_ = 0;
    bool firstField_ = false;         // the next text line is its paragraph's first
    bool awaitingFirstLine_ = false;  // a tagged paragraph whose first line of text is still to come
};
