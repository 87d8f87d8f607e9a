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
    while (!reader.atEnd()) {
        const std::string_view field = reader.readWholeField();
        if (field == page::kDateMarker) {
            tags.finish(keepTagged);
            const bool dated = !reader.atEnd();
            const std::string date = text.toUtf8(reader.readWholeField());
            search.startDay(date);
            if (dated)
                tags.start(tagDayOfDateField(date));
        } else if (field == page::kParagraphMarker) {
            search.paragraph();
            tags.paragraph();
        } else if (search.inDay()) {
            const std::string line = text.toUtf8(field);
            search.text(line);
            if (tags.wantsText(field))
                tags.text(line);
        }
    }
    search.finish();
    tags.finish(keepTagged);
    return digest;
}
