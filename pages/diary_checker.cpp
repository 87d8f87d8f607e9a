#include "diary_checker.h"

#include "calendar_text.h"
#include "diary_field_checks.h"
#include "diary_months.h"
#include "message_text.h"
#include "page_lines.h"
#include "text_encoding.h"

#include <algorithm>
#include <cstdio>

namespace {

std::string quoteOrVerbatim()
{
    return MIRELTA_TR("DiaryCheck", "put the whole line in \"\" or write lines = \"verbatim\" in mirelta.toml");
}

// The day as the messages show it ("2026-12-03", in Japanese 2026年12月03日).
std::string shownDay(std::chrono::sys_days day)
{
    const std::chrono::year_month_day ymd(day);
    char parts[3][8];
    std::snprintf(parts[0], sizeof parts[0], "%04d", static_cast<int>(ymd.year()));
    std::snprintf(parts[1], sizeof parts[1], "%02u", static_cast<unsigned>(ymd.month()));
    std::snprintf(parts[2], sizeof parts[2], "%02u", static_cast<unsigned>(ymd.day()));
    return page::filledMessage(MIRELTA_TR("DiaryCheck", "%1-%2-%3"), {parts[0], parts[1], parts[2]});
}

// The day's month as the messages show it ("2026-12", in Japanese 2026年12月).
std::string shownMonth(std::chrono::sys_days day)
{
    const std::chrono::year_month_day ymd(day);
    char parts[2][8];
    std::snprintf(parts[0], sizeof parts[0], "%04d", static_cast<int>(ymd.year()));
    std::snprintf(parts[1], sizeof parts[1], "%02u", static_cast<unsigned>(ymd.month()));
    return page::filledMessage(MIRELTA_TR("DiaryCheck", "%1-%2"), {parts[0], parts[1]});
}

// Bytes of the longest line taken for a marker written wrongly (full-width, with blanks).
constexpr std::size_t kLongestLookalike = 40;

}  // namespace

DiaryChecker::DiaryChecker(const TextEncoding& text, LinesSetting lines, std::string pageYear, std::string pageMonth,
                           ProblemReporter& reporter)
    : text_(text),
      fieldRules_(lines == LinesSetting::Fields),
      pageYear_(std::move(pageYear)),
      pageMonth_(std::move(pageMonth)),
      reporter_(reporter),
      fullWidthLess_(text.fromUtf8("＜")),
      fullWidthGreater_(text.fromUtf8("＞")),
      ideographicSpace_(text.fromUtf8("　"))
{
    // Any seven days in a row hold each weekday once.
    const std::chrono::sys_days first = std::chrono::sys_days(std::chrono::year(2026) / 1 / 1);
    for (int offset = 0; offset < 7; ++offset) {
        const std::chrono::sys_days day = first + std::chrono::days(offset);
        weekdays_[std::chrono::weekday(day).c_encoding()] = text.fromUtf8(japaneseWeekday(day));
    }
}

template <typename Message>
void DiaryChecker::report(ProblemKind kind, long line, long column, const Message& message)
{
    // A diary with a problem on every line would otherwise spend its time on messages no one
    // reads: the reporter says whether it keeps this one.
    if (reporter_.wantsMessage(severityOf(kind)))
        reporter_.report(DiaryProblem(kind, line, column, message()));
    else
        reporter_.reportWithoutMessage(kind, line, column);
}

void DiaryChecker::marker(std::string_view field, const FieldPlace& place)
{
    dateSeen_ = dateSeen_ || field == page::kDateMarker;
    countField(field, place, false);
}

void DiaryChecker::dateField(std::string_view field, const FieldPlace& place)
{
    countField(field, place, true);
    checkDate(field, place);
    checkBytes(field, place);
}

void DiaryChecker::checkTextField(std::string_view field, const FieldPlace& place)
{
    countField(field, place, false);
    checkFieldRules(field, place);
    checkLookalikes(field, place);
    checkBytes(field, place);
    if (place.endedAtComma)
        checkSplitAtComma(place);
}

void DiaryChecker::checkSplitAtComma(const FieldPlace& place)
{
    if (fieldRules_ && ruleWarnedLine_ != place.line) {
        report(ProblemKind::SplitAtComma, place.line, place.commaColumn, [&] {
            return MIRELTA_TR("DiaryCheck", "the page splits this line at the comma: ") + quoteOrVerbatim();
        });
        ruleWarnedLine_ = place.line;
    }
}

void DiaryChecker::textFieldPart(std::string_view part, bool last)
{
    if (longFieldReported_)
        return;
    std::string text = std::move(longFieldCarry_);
    longFieldCarry_.clear();
    text.append(part);
    const std::size_t bad = text_.firstInvalid(text);
    if (bad == text.size()) {
        longFieldChars_ += static_cast<long>(text_.charCount(text));
        return;
    }
    // No character is longer than four bytes: fewer at the end may be one cut by the part's end.
    if (!last && text.size() - bad < 4) {
        longFieldChars_ += static_cast<long>(text_.charCount(std::string_view(text).substr(0, bad)));
        longFieldCarry_ = text.substr(bad);
        return;
    }
    reportBytes(text, bad, longField_.line,
                longField_.column + longFieldChars_ +
                    static_cast<long>(text_.charCount(std::string_view(text).substr(0, bad))));
    longFieldReported_ = true;
}

void DiaryChecker::end()
{
    // The index shows the days up to the last date: a diary without one has none to show.
    if (!dateSeen_)
        report(ProblemKind::NoDate, 0, 1, [] {
            return MIRELTA_TR("DiaryCheck",
                              "there is no \"<date>\": index.html has no day to show. Write a line "
                              "\"<date>\" and a line with the date (e.g. 20261203水)");
        });
}

// The page is named from characters 1-6 of the diary's second field.
void DiaryChecker::countEarlyField(std::string_view field, const FieldPlace& place, bool isDateField)
{
    if (++fieldsSeen_ < 2)
        return;
    const std::string_view year = text_.firstChars(field, 4);
    const std::string pageName = page::monthPageName(year, text_.firstChars(field, 6).substr(year.size()));
    if (const auto problem = page::pageNameProblem(pageName, text_)) {
        report(ProblemKind::UnsafePageName, place.line, place.column, [&] {
            return page::filledMessage(MIRELTA_TR("DiaryCheck",
                                                  "the page name \"%1\" cannot be used (%2): write "
                                                  "the date (e.g. 20261203水) on line 2"),
                                       {shown(pageName), *problem});
        });
        return;
    }
    pageDated_ = readDateField(field, text_).date.has_value();
    if (!isDateField && !pageDated_)
        report(ProblemKind::SecondFieldNotADate, place.line, place.column, [&] {
            return page::filledMessage(
                MIRELTA_TR("DiaryCheck",
                           "the second field \"%1\" is no date, but the page name \"%2\" is made from "
                           "it: write \"<date>\" on line 1 and the date (e.g. 20261203水) on line 2"),
                {shown(field), shown(pageName)});
        });
}

namespace {

// Whether the date field's year and month (`yearMonth`) are a month after the page's, read as a
// new month's days are split from the diary.
bool laterMonthOf(std::string_view yearMonth, std::string_view pageYear, std::string_view pageMonth)
{
    const std::optional<PageMonth> day = diaryMonthOf(yearMonth.substr(0, 4), yearMonth.substr(4));
    const std::optional<PageMonth> page = diaryMonthOf(pageYear, pageMonth);
    return day && page && *day > *page;
}

// What a weekday written in another form than the kanji should be: "Sun", "日曜", half-width
// kana and the like are told to be written as the one kanji.
std::string weekdayAdvice(const std::string& written, std::string_view expected)
{
    for (const std::string_view kanji : {"日", "月", "火", "水", "木", "金", "土"})
        if (written == kanji)
            return {};  // a weekday, only the wrong one
    return page::filledMessage(MIRELTA_TR("DiaryCheck",
                                          ". Write the weekday as the one kanji \"%1\" (full-width, "
                                          "not in Latin letters or half-width kana)"),
                               {expected});
}

}  // namespace

void DiaryChecker::checkDate(std::string_view field, const FieldPlace& place)
{
    const long line = place.line;
    const long column = place.column;
    const DateFieldReading reading = readDateField(field, text_);
    if (!reading.date) {
        report(ProblemKind::NotADate, line, column + static_cast<long>(reading.badChar), [&] {
            return page::filledMessage(MIRELTA_TR("DiaryCheck", "the date \"%1\" is not right: %2"),
                                       {shown(field), reading.problem});
        });
        return;
    }
    const std::chrono::sys_days day = *reading.date;
    if (previousDay_ && day == *previousDay_) {
        report(ProblemKind::SameDay, line, column, [&] {
            return page::filledMessage(MIRELTA_TR("DiaryCheck",
                                                  "the same day is on line %1 too: keep one day under "
                                                  "one \"<date>\""),
                                       {std::to_string(previousDayLine_)});
        });
    } else if (previousDay_ && day < *previousDay_) {
        report(ProblemKind::EarlierDay, line, column, [&] {
            return page::filledMessage(MIRELTA_TR("DiaryCheck",
                                                  "a day before the previous one (%1, line %2): write "
                                                  "the days oldest first"),
                                       {shownDay(*previousDay_), std::to_string(previousDayLine_)});
        });
    }
    previousDay_ = day;
    previousDayLine_ = line;
    const std::string_view yearMonth = text_.firstChars(field, 6);
    const bool laterMonth = laterMonthOf(yearMonth, pageYear_, pageMonth_);
    if (pageDated_ && (yearMonth.substr(0, 4) != pageYear_ || yearMonth.substr(4) != pageMonth_) &&
        !(laterMonth && laterMonthsOnOwnPages_)) {
        report(ProblemKind::OtherMonth, line, column, [&] {
            // Only a day of a later month is fixed by beginning a new month.
            const auto text =
                laterMonth ? MIRELTA_TR("DiaryCheck",
                                        "a day of %1, but the page is %2: links to this day point to %3. When the "
                                        "month changes, start a new mirelta.txt with mirelta --new-month")
                           : MIRELTA_TR("DiaryCheck", "a day of %1, but the page is %2: links to this day point to %3");
            return page::filledMessage(text, {shownMonth(day), shown(page::monthPageName(pageYear_, pageMonth_)),
                                              shown(page::monthPageName(yearMonth.substr(0, 4), yearMonth.substr(4)))});
        });
    }
    // The weekday stands last on the line.
    const long chars = static_cast<long>(text_.charCount(field));
    const std::string_view expected = japaneseWeekday(day);
    if (chars < 9) {
        report(ProblemKind::WeekdayMissing, line, column + chars, [&] {
            return page::filledMessage(MIRELTA_TR("DiaryCheck", "the weekday is missing: write \"%1\" after the date"),
                                       {expected});
        });
    } else if (text_.lastChars(field, 1) != weekdays_[std::chrono::weekday(day).c_encoding()]) {
        report(ProblemKind::WrongWeekday, line, column + chars - 1, [&] {
            // All that follows the date is shown when the weekday is more than one character (Wed, 水曜).
            const std::string rest = shown(field.substr(text_.firstChars(field, 8).size()));
            const std::string last = shown(text_.lastChars(field, 1));
            const bool oneChar = text_.charCount(field) == 9;
            return page::filledMessage(
                       MIRELTA_TR("DiaryCheck", "the weekday \"%1\" does not match the date: %2 is \"%3\""),
                       {oneChar ? last : rest, shownDay(day), expected}) +
                   weekdayAdvice(oneChar ? last : rest, expected);
        });
    }
}

void DiaryChecker::checkFieldRules(std::string_view field, const FieldPlace& place)
{
    if (!fieldRules_)
        return;
    if (dropsLeadingBlanks(field, place)) {
        report(ProblemKind::LeadingBlank, place.line, 1, [&] {
            return MIRELTA_TR("DiaryCheck", "the page drops blanks at the start of a line: ") + quoteOrVerbatim();
        });
        ruleWarnedLine_ = place.line;
    } else if ((place.quotes == 1 || place.quotes == 3) && ruleWarnedLine_ != place.line) {
        // A field quoted whole keeps its commas as intended; a quote left open or followed by
        // more text is lost.
        report(ProblemKind::QuoteLost, place.line, place.column, [&] {
            return MIRELTA_TR("DiaryCheck",
                              "the page drops the quote \"\"\": write \"&quot;\" or write lines = "
                              "\"verbatim\" in mirelta.toml");
        });
        ruleWarnedLine_ = place.line;
    }
}

void DiaryChecker::checkLookalikes(std::string_view field, const FieldPlace& place)
{
    // Every marker and every look-alike starts with "<" or "＜": no other line is compared
    // with the markers, which keeps a long diary's check fast.
    const bool halfWidth = field.starts_with('<');
    if (!halfWidth && !field.starts_with(fullWidthLess_))
        return;
    if (halfWidth && field == page::kEndMarker) {
        report(ProblemKind::EndMarkerInText, place.line, place.column, [&] {
            return MIRELTA_TR("DiaryCheck",
                              "a text line \"<end>\" stops taking days for index.html here: write "
                              "\"&lt;end&gt;\"");
        });
    } else if (halfWidth && field.starts_with(page::kDayHeaderStart)) {
        report(ProblemKind::DayHeaderInText, place.line, place.column, [&] {
            return MIRELTA_TR("DiaryCheck",
                              "index.html takes a text line starting with \"<h4>\" for a day's "
                              "heading: write \"<H4>\" in capitals");
        });
    } else if (halfWidth && (field.starts_with(page::kDateMarker) || field.starts_with(page::kParagraphMarker))) {
        const std::string_view marker =
            field.starts_with(page::kDateMarker) ? page::kDateMarker : page::kParagraphMarker;
        report(ProblemKind::MarkerWithText, place.line, place.column, [&] {
            return page::filledMessage(MIRELTA_TR("DiaryCheck",
                                                  "text follows \"%1\" on the same line, so it is "
                                                  "text, not a marker: put \"%1\" alone on its line "
                                                  "and the rest on the next"),
                                       {marker});
        });
    } else if (field.size() <= kLongestLookalike && endsLikeMarker(field) && mayResembleMarker(field)) {
        if (const std::string_view marker = resembled(field, place.bytesProven); !marker.empty())
            report(ProblemKind::MarkerLookalike, place.line, place.column, [&] {
                return page::filledMessage(MIRELTA_TR("DiaryCheck",
                                                      "\"%1\" looks like %2 but is text, not a "
                                                      "marker: a marker is a line of \"%2\" alone "
                                                      "(half-width lower case, no blanks)"),
                                           {shown(field), marker});
            });
    }
}

// The marker a short field that starts and ends like one resembles (see resembledMarker), or
// none; remembered for the last few fields asked.
std::string_view DiaryChecker::resembled(std::string_view field, bool bytesProven)
{
    // The field asked last time is asked again most often (a run of "<br>" lines).
    const auto same = [&](const Resemblance& known) {
        return !known.field.empty() && known.bytesProven == bytesProven && known.field == field;
    };
    if (same(resemblances_[lastResemblance_]))
        return resemblances_[lastResemblance_].marker;
    for (std::size_t i = 0; i < kResemblancesKept; ++i)
        if (same(resemblances_[i])) {
            lastResemblance_ = i;
            return resemblances_[i].marker;
        }
    const bool mayResemble = !bytesProven || fewEnoughCharacters(field);
    const std::string_view marker = mayResemble ? resembledMarker(shown(field)) : std::string_view();
    Resemblance& kept = resemblances_[nextResemblance_];
    lastResemblance_ = nextResemblance_;
    nextResemblance_ = (nextResemblance_ + 1) % kResemblancesKept;
    kept.field.assign(field);
    kept.bytesProven = bytesProven;
    kept.marker = marker;
    return marker;
}

// Whether the last character of `field` other than blanks is ">" or "＞", as the last one of a
// look-alike is: most lines that start like a tag end otherwise and are not converted for the
// comparison. Bytes taken for a blank that are the end of another character leave a last
// character that is neither, so no look-alike is missed.
bool DiaryChecker::endsLikeMarker(std::string_view field) const
{
    // Most such lines are tags that end right there (no blank nor ideographic space ends in '>').
    if (field.ends_with('>'))
        return true;
    for (;;) {
        if (field.ends_with(' ') || field.ends_with('\t'))
            field.remove_suffix(1);
        else if (field.ends_with(ideographicSpace_))
            field.remove_suffix(ideographicSpace_.size());
        else
            return field.ends_with('>') || field.ends_with(fullWidthGreater_);
    }
}

// A look-alike is a marker with at most one character more, blanks aside: a line with more
// characters is ruled out before it is converted and compared. The characters are counted in the
// folder's encoding, which counts each as the conversion would only in valid text; the blanks are
// counted by their bytes, which in code page 932 may count too many, never too few.
bool DiaryChecker::fewEnoughCharacters(std::string_view field) const
{
    const std::size_t longest = std::max(page::kDateMarker.size(), page::kParagraphMarker.size()) + 1;
    std::size_t blanks = static_cast<std::size_t>(std::count(field.begin(), field.end(), ' ') +
                                                  std::count(field.begin(), field.end(), '\t'));
    for (std::size_t at = field.find(ideographicSpace_); at != std::string_view::npos;
         at = field.find(ideographicSpace_, at + 1))
        ++blanks;
    return text_.charCount(field) <= longest + blanks;
}

void DiaryChecker::checkBytes(std::string_view field, const FieldPlace& place)
{
    if (place.bytesProven)
        return;
    if (place.continues) {
        longField_ = place;
        longFieldChars_ = 0;
        longFieldCarry_.clear();
        longFieldReported_ = false;
        textFieldPart(field, false);
        return;
    }
    const std::size_t bad = text_.firstInvalid(field);
    if (bad == field.size())
        return;
    reportBytes(field, bad, place.line, place.column + static_cast<long>(text_.charCount(field.substr(0, bad))));
}

void DiaryChecker::reportBytes(std::string_view text, std::size_t bad, long line, long column)
{
    static const char digits[] = "0123456789ABCDEF";
    const auto byte = static_cast<unsigned char>(text[bad]);
    const std::string hex = {'0', 'x', digits[byte >> 4], digits[byte & 15]};
    // A UTF-8 run refuses such bytes; code page 932 ones pass through to the page.
    const ProblemKind kind = text_.name() == "utf-8" ? ProblemKind::InvalidUtf8 : ProblemKind::InvalidBytes;
    report(kind, line, column, [&] {
        return page::filledMessage(MIRELTA_TR("DiaryCheck",
                                              "byte %2 is no character of %1: save mirelta.txt "
                                              "again in %1"),
                                   {text_.name(), hex});
    });
}

std::string DiaryChecker::shown(std::string_view bytes) const
{
    // ASCII reads the same in every encoding: no conversion needed for it.
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(bytes);
    return text_.toUtf8(bytes);
}
