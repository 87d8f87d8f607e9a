#pragma once
// The diary check's rules, applied to mirelta.txt field by field as the converter reads it: the
// page's name, each date field (a date, its weekday, the order of the days, the page's month)
// and each text line (field rules, lines that look like markers or shape the index, bytes
// outside the folder's encoding). Each problem goes to the reporter in file order; nothing here
// fails but the reporter, which may throw.

#include "diary_problems.h"
#include "folder_settings.h"

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

class TextEncoding;

// Where a field stands in mirelta.txt and how the field reader took it.
struct FieldPlace {
    long line = 0;
    long column = 1;                // of its first character, or of its opening quote
    std::size_t blanksSkipped = 0;  // blanks the reader dropped before it
    int quotes = 0;                 // double quotes the reader took out of it
    bool endedAtComma = false;      // a comma follows it on its line
    long commaColumn = 0;           // that comma's column
    bool continues = false;         // the field is too long to hold: more parts follow
    bool bytesProven = false;       // the reader proved every byte valid in the folder's encoding
};

class DiaryChecker {
public:
    // `pageYear` and `pageMonth` are the texts the month page is named from.
    DiaryChecker(const TextEncoding& text, LinesSetting lines, std::string pageYear, std::string pageMonth,
                 ProblemReporter& reporter);

    // The fields in file order: a "<date>" or "<par>" marker, the date field after a "<date>",
    // and every other field, which the page shows as text.
    void marker(std::string_view field, const FieldPlace& place);
    void dateField(std::string_view field, const FieldPlace& place);
    // Past the diary's first two fields, a text field proven valid that stands whole on its line
    // as the field rules read it (no blank before it, no quote, no comma after it) gives the check
    // nothing to report when it starts with neither of these texts ("<" and "＜" in the folder's
    // encoding; see textField()): such lines need not be handed over one by one.
    bool pastFirstFields() const { return fieldsSeen_ >= 2; }
    std::string_view halfWidthLess() const { return kHalfWidthLess; }
    std::string_view fullWidthLess() const { return fullWidthLess_; }

    [[gnu::always_inline]] void textField(std::string_view field, const FieldPlace& place)
    {
        // Most lines of a diary, past its first two fields: bytes the reader proved, nothing the
        // field rules look at but a comma after the field, and a start that is no marker's nor
        // anything like one ("<", "＜"; many characters share the first byte of "＜").
        const bool quietRules = !fieldRules_ || (!dropsLeadingBlanks(field, place) && (place.quotes & 1) == 0);
        if (fieldsSeen_ >= 2 && place.bytesProven && !place.continues && quietRules &&
            (field.empty() || (field[0] != kHalfWidthLess[0] &&
                               (field[0] != fullWidthLess_[0] || !field.starts_with(fullWidthLess_))))) {
            if (place.endedAtComma)
                checkSplitAtComma(place);
            return;
        }
        checkTextField(field, place);
    }
    // Each further part of a text field that continues (`place.continues`), `last` on its last.
    void textFieldPart(std::string_view part, bool last);
    // After the diary's last field.
    void end();
    // Days of a month after the page's are published on their own month's page (a folder with
    // marks), so they are no problem: only days of an earlier month are warned about.
    void setLaterMonthsOnOwnPages(bool on) { laterMonthsOnOwnPages_ = on; }

private:
    static constexpr std::string_view kHalfWidthLess = "<";

    // Whether the page drops blanks the reader skipped at the start of the field's line, before
    // its text (blanks after a comma are no problem).
    static bool dropsLeadingBlanks(std::string_view field, const FieldPlace& place)
    {
        return place.blanksSkipped > 0 && !field.empty() && place.column == static_cast<long>(place.blanksSkipped) + 1;
    }
    void checkTextField(std::string_view field, const FieldPlace& place);
    // The warning for a line that the page splits at the comma after the field (once a line).
    void checkSplitAtComma(const FieldPlace& place);
    void countField(std::string_view field, const FieldPlace& place, bool isDateField)
    {
        if (fieldsSeen_ < 2)
            countEarlyField(field, place, isDateField);
    }
    void countEarlyField(std::string_view field, const FieldPlace& place, bool isDateField);
    void checkDate(std::string_view field, const FieldPlace& place);
    void checkFieldRules(std::string_view field, const FieldPlace& place);
    void checkLookalikes(std::string_view field, const FieldPlace& place);
    bool endsLikeMarker(std::string_view field) const;
    bool fewEnoughCharacters(std::string_view field) const;
    std::string_view resembled(std::string_view field, bool bytesProven);
    void checkBytes(std::string_view field, const FieldPlace& place);
    void reportBytes(std::string_view text, std::size_t bad, long line, long column);
    // `message()` gives the problem's text, asked for only when the reporter keeps it.
    template <typename Message>
    void report(ProblemKind kind, long line, long column, const Message& message);
    std::string shown(std::string_view bytes) const;

    const TextEncoding& text_;
    bool fieldRules_;
    std::string pageYear_;
    bool laterMonthsOnOwnPages_ = false;
    std::string pageMonth_;
    ProblemReporter& reporter_;
    std::string fullWidthLess_;     // ＜ in the folder's encoding
    std::string fullWidthGreater_;  // ＞
    std::string ideographicSpace_;  // the full-width blank
    // Each weekday's character in the folder's encoding, by std::chrono::weekday's c_encoding().
    std::array<std::string, 7> weekdays_;

    int fieldsSeen_ = 0;      // counted up to the second field
    bool pageDated_ = false;  // the page is named from a date, so days can be compared with it
    std::optional<std::chrono::sys_days> previousDay_;
    long previousDayLine_ = 0;
    long ruleWarnedLine_ = 0;  // one field-rule warning a line
    bool dateSeen_ = false;

    // The last few lines compared with the markers and what they resemble: a diary repeats
    // short tag lines such as "<br>" and "<hr>", and each comparison costs far more than a look-up.
    struct Resemblance {
        std::string field;  // in the folder's encoding
        bool bytesProven = false;
        std::string_view marker;
    };
    static constexpr std::size_t kResemblancesKept = 8;
    std::array<Resemblance, kResemblancesKept> resemblances_;
    std::size_t nextResemblance_ = 0;
    std::size_t lastResemblance_ = 0;  // the one found or kept last

    // A text field that continues, checked for bytes part by part: a character may be split
    // between parts, so the bytes that may start one wait for the next part.
    FieldPlace longField_;
    long longFieldChars_ = 0;  // characters before longFieldCarry_
    std::string longFieldCarry_;
    bool longFieldReported_ = false;
};
