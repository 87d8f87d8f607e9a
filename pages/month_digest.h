#pragma once
// What the search index and the tag pages take from one diary, read in one pass: every day's
// search text (as readSearchDays gives it) and the dated days that have tagged paragraphs (as
// readTagDays gives them with tags and no opening).

#include "field_reader.h"
#include "search_index.h"
#include "tag_days.h"

#include <filesystem>
#include <string>
#include <vector>

struct RunContext;
class TextEncoding;

// How a run reads its diaries: the working folder, the reading rules and the folder's encoding,
// taken from the run once, so that a thread of its own can read with them while the run goes on.
struct DiaryReading {
    std::filesystem::path folder;
    FieldReader::Rules rules;
    const TextEncoding* text = nullptr;  // the run state's, which outlives the run
};
DiaryReading diaryReadingOf(const RunContext& context);

struct MonthDigest {
    std::vector<SearchDay> days;  // every day, in file order
    std::vector<TagDay> tagged;   // the dated days with at least one tagged paragraph, in file order
};

// Reads the diary at `path` (messages name it `shown`) by `reading`'s rules and encoding, each line
// converted once. Throws FileError naming `shown` when the diary cannot be read.
MonthDigest readMonthDigest(const DiaryReading& reading, const std::filesystem::path& path, const std::string& shown);
