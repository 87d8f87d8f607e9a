#include "diary_converter.h"

#include "file_error.h"
#include "line_sink.h"
#include "number_text.h"
#include "page_lines.h"
#include "run_context.h"

void DiaryConverter::convert()
{
    FieldReader& diary = context_.diary;
    if (!diary.isOpen())
        diary.open(context_.folder / page::kDiarySource, std::string(page::kDiarySource));
    const TextEncoding::Pieces& pieces = context_.text().pieces();
    DiaryDate& date = context_.state.lastDate;
    while (!diary.atEnd()) {
        const std::string_view field = diary.readField();
        context_.eventPoint();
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
            page_.writeLine(field);
        } else {
            // A field too long to hold goes through part by part.
            page_.write(field);
            while (diary.fieldContinues())
                page_.write(diary.readFieldPart());
            page_.write(page::kCrlf);
        }
    }
    diary.close();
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

void DiaryConverter::takeDate(FieldReader& diary)
{
    const std::string_view field = diary.readWholeField();
    context_.state.lastDate = splitDate(field, context_);
    context_.state.lastDate.line = diary.line();
}

void DiaryConverter::writeParagraphAnchor(long line)
{
    const DiaryDate& date = context_.state.lastDate;
    if (anchorStale_) {
        anchor_ = page::paragraphAnchorParts(date.year, date.month, date.day);
        anchorStale_ = false;
    }
    page_.writeLine({anchor_.beforeNumber, paraNumber_, anchor_.betweenNumbers, paraNumber_,
                     page::AnchorParts::kAfterNumbers});
    auto next = successor(paraNumber_);
    if (next) {
        paraNumber_ = std::move(*next);
        return;
    }
    context_.report({Severity::Error, FailureKind::NotANumber, line, 1,
                     "段落番号がありません: 最初の<date>より前の<par>"});
}
