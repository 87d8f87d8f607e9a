#include "month_digest.h"

#include "field_reader.h"
#include "page_lines.h"
#include "run_context.h"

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
    while (!reader.atEnd()) {
        const std::string_view field = reader.readWholeField();
        if (field == page::kDateMarker) {
            tags.finish(keepTagged);
            const bool dated = !reader.atEnd();
            const std::string_view date = text.utf8Of(reader.readWholeField(), room);
            search.startDay(date);
            if (dated)
                tags.start(tagDayOfDateField(date));
        } else if (field == page::kParagraphMarker) {
            search.paragraph();
            tags.paragraph();
        } else if (search.inDay()) {
            const std::string_view line = text.utf8Of(field, room);
            search.text(line);
            if (tags.wantsText(field))
                tags.text(line);
        }
    }
    search.finish();
    tags.finish(keepTagged);
    return digest;
}
