#include "diary_converter.h"

#include "cp932.h"
#include "file_error.h"
#include "line_writer.h"
#include "number_text.h"
#include "page_lines.h"
#include "run_context.h"

void DiaryConverter::convert()
{
    FieldReader& input = context_.input;
    RunState& state = context_.state;
    input.open(context_.folder / page::kDiarySource, std::string(page::kDiarySource));
    while (!input.atEnd()) {
        const std::string_view field = input.readField();
        context_.eventPoint();
        if (field == page::kParagraphMarker) {
            writeParagraphAnchor();
        } else if (field == page::kDateMarker) {
            takeDate(input.readField());
            page_.writeLine(page::kSeparatorBlank);
            page_.writeLine(page::kRule);
            page::dayHeaderLine(line_, state.year, state.month, state.day, state.weekday);
            page_.writeLine(line_);
            state.paraNumber = "1";
            anchorStale_ = true;
        } else {
            page_.writeLine(field);
        }
    }
    input.close();
}

void DiaryConverter::takeDate(std::string_view dateField)
{
    RunState& state = context_.state;
    state.weekday = cp932::lastChars(dateField, 1);
    state.year = cp932::firstChars(dateField, 4);
    state.month = cp932::lastChars(cp932::firstChars(dateField, 6), 2);
    state.day = cp932::lastChars(cp932::firstChars(dateField, 8), 2);
}

void DiaryConverter::writeParagraphAnchor()
{
    RunState& state = context_.state;
    if (anchorStale_) {
        anchor_ = page::paragraphAnchorParts(state.year, state.month, state.day);
        anchorStale_ = false;
    }
    page_.writeLine({anchor_.beforeNumber, state.paraNumber, anchor_.betweenNumbers, state.paraNumber,
                     page::AnchorParts::kAfterNumbers});
    auto next = successor(state.paraNumber);
    if (!next)
        throw FileError(FailureKind::NotANumber, context_.input.name(), context_.input.line(),
                        "段落番号がありません: 最初の<date>より前の<par>");
    state.paraNumber = std::move(*next);
}
