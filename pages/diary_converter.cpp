#include "diary_converter.h"

#include "calendar_text.h"
#include "diary_field_checks.h"
#include "file_error.h"
#include "line_sink.h"
#include "number_text.h"
#include "page_lines.h"
#include "run_context.h"

#include <algorithm>

namespace {

constexpr const char* kQuoteOrVerbatim = "行全体を\"\"で囲むか、mirelta.toml に lines = \"verbatim\" と書いてください";

// Bytes of the longest line taken for a marker written wrongly (full-width, with blanks).
constexpr std::size_t kLongestLookalike = 40;

}  // namespace

void DiaryConverter::convert()
{
    FieldReader& diary = context_.diary;
    if (!diary.isOpen())
        diary.open(context_.folder / page::kDiarySource, std::string(page::kDiarySource));
    fullWidthLess_ = context_.text().fromUtf8("＜");
    const TextEncoding::Pieces& pieces = context_.text().pieces();
    DiaryDate& date = context_.state.lastDate;
    while (!diary.atEnd()) {
        const std::string_view field = readField(diary);
        context_.eventPoint();
        if (fieldsRead_ == 2)
            checkSecondField(field, false);
        if (field == page::kParagraphMarker) {
            writeParagraphAnchor(diary.line());
        } else if (field == page::kDateMarker) {
            takeDate(diary);
            page_.writeLine(page::kSeparatorBlank);
            page_.writeLine(page::kRule);
            page::dayHeaderLine(line_, pieces, date.year, date.month, date.day, date.weekday);
            page_.writeLine(line_);
            paraNumber_ = "1";
            anchorStale_ = true;
        } else if (!diary.fieldContinues()) {
            checkContent(field, diary);
            page_.writeLine(field);
        } else {
            checkContent(field, diary);
            // A field too long to hold goes through part by part.
            page_.write(field);
            while (diary.fieldContinues())
                page_.write(diary.readFieldPart());
            page_.write(page::kCrlf);
        }
    }
}

DiaryDate DiaryConverter::splitDate(std::string_view dateField, const RunContext& context)
{
    const TextEncoding& text = context.text();
    DiaryDate date;
    date.weekday = text.lastChars(dateField, 1);
    date.year = text.firstChars(dateField, 4);
    date.month = text.lastChars(text.firstChars(dateField, 6), 2);
    date.day = text.lastChars(text.firstChars(dateField, 8), 2);
    return date;
}

// Reads the next field and works out its column from the fields before it on the same line.
std::string_view DiaryConverter::readField(FieldReader& diary, bool whole)
{
    const std::string_view field = whole ? diary.readWholeField() : diary.readField();
    if (diary.line() != columnLine_) {
        columnLine_ = diary.line();
        lineChars_ = 0;
    }
    column_ = lineChars_ + static_cast<long>(diary.blanksSkipped()) + 1;
    if (diary.endedAtComma())  // the comma's column
        lineChars_ = column_ + static_cast<long>(context_.text().charCount(field)) + std::min(diary.quotes(), 2);
    if (fieldsRead_ < 3)
        ++fieldsRead_;
    return field;
}

void DiaryConverter::takeDate(FieldReader& diary)
{
    if (diary.atEnd()) {
        report(Severity::Error, FailureKind::ReadPastEnd, diary.line(), column_, [&] {
            return std::string("「<date>」の後に日付がありません: 次の行に日付 (例: 20261203水) を書いてください");
        });
        return;
    }
    const std::string_view field = readField(diary, true);
    if (fieldsRead_ == 2)
        checkSecondField(field, true);
    context_.state.lastDate = splitDate(field, context_);
    context_.state.lastDate.line = diary.line();
    checkDate(field, diary.line());
    checkBytes(field, diary.line());
}

void DiaryConverter::writeParagraphAnchor(long line)
{
    const DiaryDate& date = context_.state.lastDate;
    if (anchorStale_) {
        anchor_ = page::paragraphAnchorParts(date.year, date.month, date.day);
        anchorStale_ = false;
    }
    page_.writeLine(
        {anchor_.beforeNumber, paraNumber_, anchor_.betweenNumbers, paraNumber_, page::AnchorParts::kAfterNumbers});
    auto next = successor(paraNumber_);
    if (next) {
        paraNumber_ = std::move(*next);
        return;
    }
    report(Severity::Error, FailureKind::NotANumber, line, column_, [&] {
        return std::string("段落番号がありません: 最初の<date>より前の<par>です。前に「<date>」と日付を書いてください");
    });
}

// The page is named from characters 1-6 of the diary's second field.
void DiaryConverter::checkSecondField(std::string_view field, bool isDateField)
{
    const TextEncoding& text = context_.text();
    const std::string_view year = text.firstChars(field, 4);
    const std::string pageName = page::monthPageName(year, text.firstChars(field, 6).substr(year.size()));
    if (const auto problem = page::pageNameProblem(pageName, text)) {
        report(Severity::Error, FailureKind::UnsafePageName, context_.diary.line(), column_, [&] {
            return std::string("ページ名「" + shown(pageName) + "」は使えません (" + *problem +
                               "): 2行目に日付 (例: 20261203水) を書いてください");
        });
        return;
    }
    pageDated_ = readDateField(field, text).date.has_value();
    if (!isDateField && !pageDated_)
        report(Severity::Error, FailureKind::NotADate, context_.diary.line(), column_, [&] {
            return std::string(
                "2番目のフィールド「" + shown(field) + "」は日付ではありませんが、ページ名「" + shown(pageName) +
                "」はここから作られます: 1行目に「<date>」、2行目に日付 (例: 20261203水) を書いてください");
        });
}

void DiaryConverter::checkDate(std::string_view field, long line)
{
    const TextEncoding& text = context_.text();
    const DateFieldReading reading = readDateField(field, text);
    if (!reading.date) {
        report(Severity::Error, FailureKind::NotADate, line, column_ + static_cast<long>(reading.badChar),
               [&] { return std::string("日付「" + shown(field) + "」が正しくありません: " + reading.problem); });
        return;
    }
    const std::chrono::sys_days day = *reading.date;
    if (previousDay_ && day == *previousDay_) {
        report(Severity::Warning, FailureKind::NotADate, line, column_, [&] {
            return std::string("同じ日が" + std::to_string(previousDayLine_) +
                               "行目にもあります: 一日は一つの「<date>」にまとめてください");
        });
    } else if (previousDay_ && day < *previousDay_) {
        report(Severity::Warning, FailureKind::NotADate, line, column_, [&] {
            return std::string("前の日 (" + dateText(*previousDay_) + ", " + std::to_string(previousDayLine_) +
                               "行目) より前の日です: 日は古い順に書いてください");
        });
    }
    previousDay_ = day;
    previousDayLine_ = line;
    const RunState& state = context_.state;
    const std::string_view yearMonth = text.firstChars(field, 6);
    if (pageDated_ && (yearMonth.substr(0, 4) != state.year || yearMonth.substr(4) != state.month)) {
        const std::string pageName = page::monthPageName(state.year, state.month);
        report(Severity::Warning, FailureKind::NotADate, line, column_, [&] {
            return std::string(dateText(day).substr(0, dateText(day).find("月") + 3) + "の日ですが、ページは" +
                               shown(pageName) + "です: この日へのリンクは " +
                               shown(page::monthPageName(yearMonth.substr(0, 4), yearMonth.substr(4))) +
                               " を指します。月が変わったら新しい mirelta.txt を始めてください");
        });
    }
    // The weekday stands last on the line.
    const long chars = static_cast<long>(text.charCount(field));
    const std::string_view expected = japaneseWeekday(day);
    if (chars < 9) {
        report(Severity::Warning, FailureKind::NotADate, line, column_ + chars, [&] {
            return std::string("曜日がありません: 日付の後に「" + std::string(expected) + "」を書いてください");
        });
    } else if (shown(text.lastChars(field, 1)) != expected) {
        report(Severity::Warning, FailureKind::NotADate, line, column_ + chars - 1, [&] {
            return std::string("曜日「" + shown(text.lastChars(field, 1)) + "」が日付と合いません: " + dateText(day) +
                               "は「" + std::string(expected) + "」です");
        });
    }
}

void DiaryConverter::checkContent(std::string_view field, const FieldReader& diary)
{
    const long line = diary.line();
    const bool fieldRules = context_.settings.lines == LinesSetting::Fields;
    if (fieldRules && !field.empty() && diary.blanksSkipped() > 0 &&
        column_ == static_cast<long>(diary.blanksSkipped()) + 1) {
        report(Severity::Warning, FailureKind::NotADate, line, 1,
               [&] { return std::string(std::string("行頭の空白はページでは取り除かれます: ") + kQuoteOrVerbatim); });
        ruleWarnedLine_ = line;
    } else if (fieldRules && (diary.quotes() == 1 || diary.quotes() == 3) && ruleWarnedLine_ != line) {
        // A field quoted whole keeps its commas as intended; a quote left open or followed by
        // more text is lost.
        report(Severity::Warning, FailureKind::NotADate, line, column_, [&] {
            return std::string(
                "引用符「\"」はページでは取り除かれます: 「&quot;」と書くか、mirelta.toml に lines = \"verbatim\" "
                "と書いてください");
        });
        ruleWarnedLine_ = line;
    }
    if (!field.empty()) {
        const auto first = static_cast<unsigned char>(field.front());
        if (first == '<') {
            if (field == page::kEndMarker) {
                report(Severity::Warning, FailureKind::NotADate, line, column_, [&] {
                    return std::string(
                        "本文の行「<end>」は index.html に載せる日の取り出しをここで止めます: "
                        "「&lt;end&gt;」と書いてください");
                });
            } else if (field.starts_with(page::kDayHeaderStart)) {
                report(Severity::Warning, FailureKind::NotADate, line, column_, [&] {
                    return std::string(
                        "「<h4>」で始まる本文の行は index.html では日の見出しとして扱われます: "
                        "「<H4>」と大文字で書いてください");
                });
            } else if (field.starts_with(page::kDateMarker) || field.starts_with(page::kParagraphMarker)) {
                const std::string_view marker =
                    field.starts_with(page::kDateMarker) ? page::kDateMarker : page::kParagraphMarker;
                report(Severity::Warning, FailureKind::NotADate, line, column_, [&] {
                    return std::string("「" + std::string(marker) +
                                       "」の後に同じ行で続きがあるので、印ではなく本文になります: 「" +
                                       std::string(marker) + "」だけの行にして、続きは次の行に書いてください");
                });
            } else if (const std::string_view marker =
                           field.size() <= kLongestLookalike ? resembledMarker(shown(field)) : "";
                       !marker.empty()) {
                report(Severity::Warning, FailureKind::NotADate, line, column_, [&] {
                    return std::string("「" + shown(field) + "」は" + std::string(marker) +
                                       "に似ていますが、印ではなく本文になります: 印は「" + std::string(marker) +
                                       "」(半角小文字、空白なし) だけの行です");
                });
            }
        } else if (first >= 0x80 && field.size() <= kLongestLookalike && field.starts_with(fullWidthLess_)) {
            const std::string utf8 = shown(field);
            if (const std::string_view marker = resembledMarker(utf8); !marker.empty())
                report(Severity::Warning, FailureKind::NotADate, line, column_, [&] {
                    return std::string("「" + utf8 + "」は" + std::string(marker) +
                                       "に似ていますが、印ではなく本文になります: 印は「" + std::string(marker) +
                                       "」(半角小文字、空白なし) だけの行です");
                });
        }
    }
    checkBytes(field, line);
    if (fieldRules && diary.endedAtComma() && ruleWarnedLine_ != line) {
        report(Severity::Warning, FailureKind::NotADate, line, lineChars_,
               [&] { return std::string(std::string("この行はページではカンマで分かれます: ") + kQuoteOrVerbatim); });
        ruleWarnedLine_ = line;
    }
}

void DiaryConverter::checkBytes(std::string_view field, long line)
{
    const TextEncoding& text = context_.text();
    const std::size_t bad = text.firstInvalid(field);
    if (bad == field.size())
        return;
    static const char digits[] = "0123456789ABCDEF";
    const auto byte = static_cast<unsigned char>(field[bad]);
    const std::string hex = {'0', 'x', digits[byte >> 4], digits[byte & 15]};
    report(Severity::Warning, FailureKind::NotADate, line,
           column_ + static_cast<long>(text.charCount(field.substr(0, bad))), [&] {
               return std::string(std::string(text.name()) + "の文字でないバイト " + hex +
                                  " があります: mirelta.txt を " + std::string(text.name()) +
                                  " で保存し直してください");
           });
}

void DiaryConverter::report(Severity severity, FailureKind kind, long line, long column,
                            const std::function<std::string()>& message)
{
    // A run fails only where it always failed: a date marker without a date, a paragraph
    // marker before the first date marker.
    const bool failsRun = kind == FailureKind::ReadPastEnd || kind == FailureKind::NotANumber;
    // A diary with a problem on every line would otherwise spend its time on messages no one
    // reads: the reporter says whether it keeps this one.
    const bool wanted = failsRun || context_.problems->wantsMessage(severity);
    context_.report({severity, kind, line, column, wanted ? message() : std::string(), failsRun});
}

std::string DiaryConverter::shown(std::string_view bytes) const
{
    // ASCII reads the same in every encoding: no conversion needed for it.
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(bytes);
    return context_.text().toUtf8(bytes);
}
