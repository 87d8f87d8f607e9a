#pragma once
// The two scratch areas (Text4: the day block, Text3: the latest days collected) as a run shows
// them and takes back what the person typed, in the folder's encoding with CR LF line ends. Texts
// longer than a person can work with are shown cut short and read-only.

#include <string>

class QPlainTextEdit;
class ScratchTexts;
class TextEncoding;

class ScratchAreas {
public:
    ScratchAreas(QPlainTextEdit* dayBlock, QPlainTextEdit* collectedDays)
        : dayBlock_(dayBlock), collected_(collectedDays)
    {
    }

    // Shows `scratch` when it changed since it was last shown.
    void show(const ScratchTexts& scratch, const TextEncoding& encoding);
    // Puts what the person typed into an area into `scratch`.
    void takeEdits(ScratchTexts& scratch, const TextEncoding& encoding);

private:
    QPlainTextEdit* dayBlock_;
    QPlainTextEdit* collected_;
    unsigned long shownVersion_ = ~0ul;
};
