#include "scratch_areas.h"

#include "scratch_texts.h"
#include "text_encoding.h"
#include "window_text.h"

#include <QPlainTextEdit>

#include <cstdint>
#include <string_view>

namespace {

// Scratch texts longer than this are shown cut short and read-only: a person cannot work
// with megabytes in a text box, and showing them would cost more than the run itself.
constexpr std::size_t kScratchShownBytes = 64 * 1024;

// Shows `shown`, the first bytes of a scratch text of `total` bytes in the encoding `encoding`.
void setScratchArea(QPlainTextEdit* area, const std::string& shown, std::uint64_t total, const TextEncoding& encoding)
{
    const bool cut = total > kScratchShownBytes;
    QString text = QString::fromStdString(encoding.toUtf8(std::string_view(shown).substr(0, kScratchShownBytes)));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (cut)
        text += windowText("ScratchAreas", "\n… (the first %2 of %1 bytes shown)").arg(total).arg(kScratchShownBytes);
    area->setPlainText(text);
    area->setReadOnly(cut);
    area->document()->setModified(false);
}

// What the person typed into `area`, if anything, in the folder's text.
bool takeTyped(QPlainTextEdit* area, const TextEncoding& encoding, std::string& typed)
{
    if (!area->document()->isModified())
        return false;
    QString text = area->toPlainText();
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    typed = encoding.fromUtf8(text.toStdString());
    area->document()->setModified(false);
    return true;
}

}  // namespace

void ScratchAreas::show(const ScratchTexts& scratch, const TextEncoding& encoding)
{
    if (scratch.version() == shownVersion_)
        return;
    setScratchArea(dayBlock_, scratch.dayBlock(kScratchShownBytes), scratch.dayBlockSize(), encoding);
    setScratchArea(collected_, scratch.collectedDays(kScratchShownBytes), scratch.collectedDaysSize(), encoding);
    shownVersion_ = scratch.version();
}

void ScratchAreas::takeEdits(ScratchTexts& scratch, const TextEncoding& encoding)
{
    std::string typed;
    if (takeTyped(dayBlock_, encoding, typed))
        scratch.setDayBlock(std::move(typed));
    if (takeTyped(collected_, encoding, typed))
        scratch.setCollectedDays(std::move(typed));
}
