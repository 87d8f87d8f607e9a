#include "latest_days_extractor.h"

#include "calendar_text.h"
#include "display_text.h"
#include "file_error.h"
#include "folder_encoding.h"
#include "folder_listing.h"
#include "page_lines.h"
#include "run_context.h"
#include "run_setup.h"
#include "status_messages.h"
#include "template_marks.h"

#include <algorithm>
#include <set>

#include <system_error>
#include <utility>

namespace {

bool isDayHeaderStart(std::string_view field, PageForm form)
{
    return field.starts_with(page::dayHeaderStart(form));
}

// Whether the first four characters of `field` are `startText`. Start texts are made of
// one-byte characters (digits and a sign), so no characters need counting: a shorter text must
// be the whole field, one of four its start.
bool keyIs(std::string_view field, std::string_view startText, const TextEncoding& text)
{
    for (char c : startText)
        if (static_cast<unsigned char>(c) >= 0x80)
            return text.firstChars(field, 4) == startText;
    if (startText.size() < 4)
        return field == startText;
    return startText.size() == 4 && field.starts_with(startText);
}

// The date of a day header "<h4><a name="Y-M-D">..." (or the html5 form's "<h3 id="Y-M-D">..."),
// or nothing for any other field.
std::optional<std::chrono::sys_days> headerDate(std::string_view field, PageForm form)
{
    if (!field.starts_with(page::dayHeaderStart(form)))
        return std::nullopt;
    const std::optional<std::string_view> named = page::dayHeaderAnchor(field);
    if (!named)
        return std::nullopt;
    const std::string_view anchor = *named;
    const std::size_t first = anchor.find('-');
    const std::size_t second = anchor.find('-', first == std::string_view::npos ? first : first + 1);
    if (second == std::string_view::npos)
        return std::nullopt;
    return parseDate(anchor.substr(0, first), anchor.substr(first + 1, second - first - 1), anchor.substr(second + 1));
}

// Whether `text` is the same bytes in every encoding a page may have: the texts a scan looks for
// are compared with a page's bytes as they stand, before they are converted.
bool asciiOnly(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x80 && c != '\r' && c != '\n';
    });
}

// False for a field that cannot pass the day rule (see passesDayRule): it passes only as a day
// header, which starts with "<", or by starting with the start text. Most lines of a page fail
// here, on their first byte.
bool mayPassDayRule(std::string_view field, std::string_view startText)
{
    return startText.empty() || (!field.empty() && (field[0] == '<' || field[0] == startText[0]));
}

std::optional<int> twoDigitValue(std::string_view key)
{
    if (key.size() != 2 || key[0] < '0' || key[0] > '9' || key[1] < '0' || key[1] > '9')
        return std::nullopt;
    return (key[0] - '0') * 10 + (key[1] - '0');
}

}  // namespace

void LatestDaysExtractor::collect()
{
    const IndexSettings& index = context_.settings.index;
    if (index.by == LatestBy::Days && index.latest == IndexSettings{}.latest)
        collectFiveDays();
    else
        collectLatest();
}

void LatestDaysExtractor::collectFiveDays()
{
    const DiaryDate& last = context_.state.lastDate;
    lastDayNumber(last);  // a day that is no number fails before the message
    context_.status(status::kCollectingDays);
    const LatestDaysWindow window = latestDaysWindow(last);
    const std::string& monthFile = context_.state.monthFile;
    if (!window.previous) {
        scan(monthFile, StartRule::Day, window.startDay, window.days);
        return;
    }

    // The first days of a diary's first month have no previous page: collect this month only.
    const LatestDaysWindow::PreviousMonth& previous = *window.previous;
    std::error_code error;
    const bool ownPage = previous.pageName == monthFile;
    if (ownPage || context_.pendingMonthPages.contains(previous.pageName) ||
        std::filesystem::is_regular_file(context_.output / previous.pageName, error)) {
        // When the previous month's page is this run's own page (a diary that crosses into a
        // new month) and the scan found days, it already ran to the page's "<end>": scanning
        // the page again would show each day twice.
        if (scan(previous.pageName, StartRule::Day, previous.startDay, previous.days) && ownPage)
            return;
    }
    scan(monthFile, StartRule::Header);
}

bool LatestDaysExtractor::scan(const std::string& pageName, StartRule rule, std::string_view startText,
                               LatestDaysWindow::DayRange range)
{
    FieldReader& input = context_.input;
    openPage(pageName);
    const std::string_view header = page::dayHeaderStart(context_.settings.pages.form);
    const std::string_view key = rule == StartRule::Day ? startText : header;
    const bool passOver = asciiOnly(key) && asciiOnly(header);
    const std::optional<DayJump> found = rule == StartRule::Day ? dayJump(pageName, startText, range) : std::nullopt;
    const DayJump jump = found.value_or(DayJump{});
    bool jumping = found.has_value();
    bool collected = false;
    while (!input.atEnd()) {
        // Days of this run's page whose lines cannot pass are not read: from the start of its first
        // day the reading goes on at the first day that may pass.
        if (jumping) {
            const std::uint64_t at = input.offset();
            if (at == jump.from && input.atLineStart()) {
                input.skipTo(jump.to, input.nextLine() + jump.lines);
                jumping = false;
                continue;
            }
            jumping = at <= jump.from;
        }
        // Lines that hold no field that could pass are passed over as bytes, with the event point
        // of each of their fields.
        if (const std::size_t fields = passOver && !jumping ? input.skipLinesWithout(key, header) : 0) {
            context_.fieldEventPoints(fields);
            if (input.atEnd())
                break;
        }
        context_.fieldEventPoints();
        const std::string_view field = readField();
        const bool passes = rule == StartRule::Day
                                ? mayPassDayRule(field, startText) && passesDayRule(field, startText, range)
                                : isDayHeaderStart(field, context_.settings.pages.form);
        if (passes) {
            collectFrom(field, input.fieldContinues());
            collected = true;
        }
    }
    closePage();
    closeCollection();
    return collected;
}

std::optional<LatestDaysExtractor::DayJump> LatestDaysExtractor::dayJump(const std::string& pageName,
                                                                         std::string_view startText,
                                                                         LatestDaysWindow::DayRange range)
{
    const ConvertedDays& converted = context_.convertedDays;
    const std::optional<int> key = twoDigitValue(startText);
    // Only the days of the page this run converted last, read as it was written, are known; and
    // only a start text of two digits, which a field passes only by being it. A reader that holds
    // fewer bytes than that could take the start of a longer line for it.
    if (!key || !converted.complete || converted.days.empty() || converted.pageName != pageName ||
        pageName != context_.state.monthFile || convertFrom_ || context_.input.maxHeldBytes() < 3)
        return std::nullopt;
    const std::vector<ConvertedDays::Day>& days = converted.days;
    for (std::size_t i = 0; i < days.size(); ++i) {
        const ConvertedDays::Day& day = days[i];
        const bool mayPass = day.otherFields || day.twoDigitFields.test(static_cast<std::size_t>(*key)) ||
                             (mayPassDayRule(day.header, startText) && passesDayRule(day.header, startText, range));
        if (mayPass)
            return i == 0 ? std::nullopt : std::optional<DayJump>({days[0].offset, day.offset, day.lines});
    }
    return DayJump{days[0].offset, converted.endOffset, converted.endLines};
}

void LatestDaysExtractor::openPage(const std::string& pageName)
{
    FieldReader& input = context_.input;
    // This run's own pages (the month page and, in a run over several months, the others it
    // wrote) are read where they wait to be published.
    const auto pending = context_.pendingMonthPages.find(pageName);
    const bool ownPage = pageName == context_.state.monthFile || pending != context_.pendingMonthPages.end();
    const std::filesystem::path path = pageName == context_.state.monthFile ? monthPagePath_
                                       : ownPage                            ? pending->second
                                                                            : context_.output / pageName;
    // A page written earlier is read in its own encoding and its text converted to the run's.
    const TextEncoding& pageText = ownPage ? context_.text() : pageEncoding(path, pageName, context_.text());
    convertFrom_ = &pageText == &context_.text() ? nullptr : &pageText;
    heldBack_.clear();
    inputRules_ = input.rules();
    input.setRules(pageRules(context_, pageText));
    input.open(path, pageName);
    context_.scratch.setSourcePage(pageName);
}

void LatestDaysExtractor::closePage()
{
    context_.input.close();
    context_.input.setRules(inputRules_);
}

void LatestDaysExtractor::collectLatest()
{
    const IndexSettings& index = context_.settings.index;
    const DiaryDate& last = context_.state.lastDate;
    lastDayNumber(last);  // a day that is no number fails before the message
    context_.status(status::kCollectingDays);
    const LatestDayBounds bounds = latestDayBounds(index, last);
    const auto& firstDay = bounds.firstDay;
    const auto& lastDay = bounds.lastDay;

    // This month's page, then the earlier month pages in the output folder, newest first.
    const std::string& monthFile = context_.state.monthFile;
    std::vector<std::string> pages{monthFile};
    if (const auto own = monthOfPageName(monthFile)) {
        const std::vector<std::string> names = regularFileNames(
            context_.output, context_.settings.output.string(),
            [&own](std::string_view name) { return monthOfPageName(name) < own && monthOfPageName(name); });
        // With the pages this run wrote and has not yet published, newest first.
        std::set<std::string> earlier(names.begin(), names.end());
        for (const auto& [name, path] : context_.pendingMonthPages)
            if (monthOfPageName(name) < own && monthOfPageName(name))
                earlier.insert(name);
        pages.insert(pages.end(), earlier.rbegin(), earlier.rend());
    }

    // Which day headers of each page are wanted, newest page first; then the blocks are collected
    // oldest page first, as each collected block goes in front of the ones before it.
    std::vector<std::vector<bool>> wanted;
    int missing = index.latest;
    for (const std::string& pageName : pages) {
        if (firstDay) {
            const auto month = monthOfPageName(pageName);
            const std::chrono::year_month_day first(*firstDay);
            if (pageName != monthFile && month &&
                std::chrono::year(month->year) / std::chrono::month(month->month) < first.year() / first.month())
                break;  // the page lies before the first day
        } else if (missing == 0) {
            break;
        }
        const std::vector<std::chrono::sys_days> days = dayHeaders(pageName);
        std::vector<bool> take(days.size(), false);
        for (std::size_t i = days.size(); i-- > 0;) {
            if (firstDay)
                take[i] = days[i] >= *firstDay && days[i] <= *lastDay;
            else if (missing > 0) {
                take[i] = true;
                --missing;
            }
        }
        wanted.push_back(std::move(take));
    }
    for (std::size_t i = wanted.size(); i-- > 0;)
        if (std::find(wanted[i].begin(), wanted[i].end(), true) != wanted[i].end())
            scanSelected(pages[i], wanted[i]);
}

std::vector<std::chrono::sys_days> LatestDaysExtractor::dayHeaders(const std::string& pageName)
{
    FieldReader& input = context_.input;
    openPage(pageName);
    std::vector<std::chrono::sys_days> days;
    for (;;) {
        if (input.atEnd())
            throw FileError(FailureKind::PageCutShort, input.name(), input.nextLine());
        context_.fieldEventPoints();
        const std::string_view field = input.readField();
        if (!input.fieldContinues() && field == page::endMarker(context_.settings.pages.form))
            break;
        if (const auto day = headerDate(field, context_.settings.pages.form))
            days.push_back(*day);
    }
    closePage();
    return days;
}

void LatestDaysExtractor::scanSelected(const std::string& pageName, const std::vector<bool>& wanted)
{
    FieldReader& input = context_.input;
    ScratchTexts& scratch = context_.scratch;
    openPage(pageName);
    std::size_t header = 0;
    bool collecting = false;  // a wanted block is being collected
    for (;;) {
        if (input.atEnd())
            throw FileError(FailureKind::PageCutShort, input.name(), input.nextLine());
        context_.fieldEventPoints();
        const std::string_view field = readField();
        const bool continues = input.fieldContinues();
        const bool end = !continues && field == page::endMarker(context_.settings.pages.form);
        if (!end && headerDate(field, context_.settings.pages.form)) {
            if (collecting)
                scratch.collectDayBlock();
            collecting = header < wanted.size() && wanted[header];
            ++header;
            if (collecting)
                scratch.setDayBlock(field);
        } else if (collecting) {
            scratch.appendLineToDayBlock(field);
        }
        if (collecting)
            appendRest(input, scratch);
        if (end)
            break;
    }
    closePage();
    // The page's closing goes to its newest block, as the five days have it; when that block was
    // not wanted, the closing stands as a block of its own.
    if (!collecting)
        scratch.setDayBlock({});
    closeCollection();
}

// The day header of the start day passes; so does a later day header of the window, so that a
// day without an entry does not leave the index empty.
bool LatestDaysExtractor::passesDayRule(std::string_view field, std::string_view startText,
                                        LatestDaysWindow::DayRange range)
{
    const TextEncoding& text = context_.text();
    if (!isDayHeaderStart(field, context_.settings.pages.form))
        return keyIs(field, startText, text);
    const std::string_view headKey = text.firstChars(field, page::dayHeaderKeyChars(context_.settings.pages.form));
    const std::string_view key = text.lastChars(headKey, 2);
    if (key == startText)
        return true;
    const auto value = twoDigitValue(key);
    return value && text.charCount(headKey) == page::dayHeaderKeyChars(context_.settings.pages.form) &&
           *value >= range.firstDay && *value <= range.lastDay;
}

void LatestDaysExtractor::collectFrom(std::string_view startField, bool continues)
{
    FieldReader& input = context_.input;
    ScratchTexts& scratch = context_.scratch;
    const PageForm form = context_.settings.pages.form;
    const std::string_view endMarker = page::endMarker(form);
    scratch.setDayBlock(startField);
    appendRest(input, scratch);
    // A field too long to hold is no "<end>": it goes into the block part by part.
    for (bool ended = !continues && startField == endMarker; !ended;) {
        if (input.atEnd())
            throw FileError(FailureKind::PageCutShort, input.name(), input.nextLine());
        // Most lines of a page are text lines of one field each: a run of them goes into the block
        // at once, as the bytes they stand in (a page read in another encoding is converted field
        // by field).
        if (!convertFrom_) {
            const std::string_view lines = input.readPlainLines(page::dayHeaderStart(form), endMarker);
            if (!lines.empty()) {
                scratch.appendLineToDayBlock(lines.substr(0, lines.size() - page::kCrlf.size()));
                continue;
            }
        }
        const std::string_view field = readField();
        continues = input.fieldContinues();
        if (isDayHeaderStart(field, form)) {
            scratch.collectDayBlock();
            scratch.setDayBlock(field);
        } else {
            scratch.appendLineToDayBlock(field);
        }
        ended = !continues && field == endMarker;
        appendRest(input, scratch);
    }
}

void LatestDaysExtractor::appendRest(FieldReader& input, ScratchTexts& scratch)
{
    while (input.fieldContinues())
        scratch.appendToDayBlock(readFieldPart());
}

std::string_view LatestDaysExtractor::readField()
{
    const std::string_view field = context_.input.readField();
    if (!convertFrom_)  // the run's own page: nothing to convert or hold back
        return field;
    heldBack_.clear();
    return converted(field, context_.input.fieldContinues());
}

std::string_view LatestDaysExtractor::readFieldPart()
{
    const std::string_view part = context_.input.readFieldPart();
    if (!convertFrom_)
        return part;
    return converted(part, context_.input.fieldContinues());
}

// `piece` (a field or a part of one) in the run's encoding. The last characters of a part are
// held back and converted with the next, so that a character cut by a part boundary stays whole.
std::string_view LatestDaysExtractor::converted(std::string_view piece, bool continues)
{
    if (!convertFrom_)
        return piece;
    std::string bytes = std::exchange(heldBack_, {});
    bytes.append(piece);
    if (continues) {
        const std::size_t keep = convertFrom_->lastChars(bytes, 3).size();
        heldBack_ = bytes.substr(bytes.size() - keep);
        bytes.resize(bytes.size() - keep);
    }
    converted_ = context_.text().fromUtf8(convertFrom_->toUtf8(bytes));
    return converted_;
}

void LatestDaysExtractor::closeCollection()
{
    ScratchTexts& scratch = context_.scratch;
    std::string closing;
    closing.append(page::kCrlf).append(page::kCrlf).append(page::kCrlf).append(page::kRule);
    scratch.appendToDayBlock(closing);
    scratch.collectDayBlock();
}
