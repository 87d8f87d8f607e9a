#include "month_digest.h"

#include "field_reader.h"
#include "page_lines.h"
#include "run_context.h"
#include "run_setup.h"

DiaryReading diaryReadingOf(const RunContext& context)
{
    DiaryReading reading{context.folder, context.diary.rules(), &context.text()};
    reading.rules.requireUtf8 = false;  // the pages take a diary as it is; so do its digest and the search
    return reading;
}

MonthDigest readMonthDigest(const DiaryReading& reading, const std::filesystem::path& path, const std::string& shown)
{
    FieldReader reader;
    reader.setRules(reading.rules);
    reader.open(path, shown);
    const TextEncoding& text = *reading.text;

    MonthDigest digest;
    SearchDayCollector search(digest.days);
    TagDayCollector tags(true, 0);
    const auto keepTagged = [&](TagDay&& day) {
        if (!day.tagged.empty())
            digest.tagged.push_back(std::move(day));
    };
    std::string room;  // a line that had to be converted to UTF-8
    // In a UTF-8 folder, a field the reader has proven valid is taken as it stands, without a
    // second look.
    const bool provesUtf8 = reading.rules.proveBytes == FieldReader::Rules::Bytes::Utf8 &&
                            proveBytesOf(text) == FieldReader::Rules::Bytes::Utf8;
    const auto utf8Of = [&](std::string_view field) {
        return provesUtf8 && reader.fieldProven() ? field : text.utf8Of(field, room);
    };
    while (!reader.atEnd()) {
        const std::string_view field = reader.readWholeField();
        if (field == page::kDateMarker) {
            tags.finish(keepTagged);
            const bool dated = !reader.atEnd();
            const std::string_view date = utf8Of(reader.readWholeField());
            search.startDay(date);
            if (dated)
                tags.start(tagDayOfDateField(date));
        } else if (field == page::kParagraphMarker) {
            search.paragraph();
            tags.paragraph();
        } else if (search.inDay()) {
            const std::string_view line = utf8Of(field);
            search.text(line);
            if (tags.wantsText(field))
                tags.text(line);
        }
    }
    search.finish();
    tags.finish(keepTagged);
    return digest;
}
