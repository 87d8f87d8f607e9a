#pragma once
// "This day in earlier years": for the newest day of the diary, the days of earlier years on the
// same month and day, from the kept month diaries of that month (archive/YYYYMM.txt of earlier
// years; no other diary is read). Newest year first, each with its date linked to the day and
// the first kOpeningChars characters of its text (HTML and tags left out). The date must match
// exactly: the newest day 29 February shows only the 29 Februaries of earlier years, and 28
// February or 1 March never shows a 29 February.

#include "site_pages.h"
#include "tag_days.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

struct RunContext;

inline constexpr std::size_t kOpeningChars = 80;

// The newest day of the run's diary (as readTagDays reads days), or nothing when it has no day.
// Throws FileError naming the diary when it cannot be read.
std::optional<TagDay> newestDayOf(const RunContext& context);

// The days of years before `newest`'s on its month and day, newest year first (a diary's days
// of one date in their order), read from `kept`: only the months whose page the run has
// (context.runMonthPages), so that every link leads to a page. Throws FileError naming the kept diary that
// cannot be read.
std::vector<TagDay> earlierYearsDays(const RunContext& context, const std::map<PageMonth, KeptMonthDiary>& kept,
                                     const TagDay& newest);

// The text of the mark "onthisday" (UTF-8): a section listing `days`, or nothing when none.
std::string onThisDayHtml(const std::vector<TagDay>& days);

// When an index template holds the mark "onthisday", gives the context its text. Throws as the
// functions above do, and FileError when a template cannot be read.
void prepareOnThisDay(RunContext& context, const std::map<PageMonth, KeptMonthDiary>& kept);
