#include "template_copy.h"

#include "field_reader.h"
#include "line_writer.h"

#include <algorithm>

namespace {

constexpr std::string_view kMarkOpen = "<!-- mirelta:";
constexpr std::string_view kMarkClose = "-->";

void copyPlain(FieldReader& reader, LineSink& page)
{
    while (!reader.atEnd()) {
        const std::string_view field = reader.readField();
        if (!reader.fieldContinues()) {
            page.writeLine(field);
            continue;
        }
        // A long field goes through part by part.
        page.write(field);
        while (reader.fieldContinues())
            page.write(reader.readFieldPart());
        page.write("\r\n");
    }
}

std::string_view trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Replaces the marks of one field, which may come in parts. The opening and the closing of a
// mark are ASCII bytes below 0x40, which no two-byte character of code page 932 or UTF-8 holds,
// so they are found on the bytes. A mark is at most kMaxMarkBytes long, so at most that much of
// a part is held back to be joined with the next.
class MarkFilter {
public:
    MarkFilter(LineSink& page, const MarkText& marks, long line) : page_(page), marks_(marks), line_(line) {}

    void add(std::string_view part)
    {
        pending_.append(part);
        flush(false);
    }
    void finish()
    {
        flush(true);
        page_.write("\r\n");
    }

private:
    void flush(bool all)
    {
        std::size_t done = 0;
        for (;;) {
            const std::size_t open = pending_.find(kMarkOpen, done);
            if (open == std::string::npos)
                break;
            page_.write(std::string_view(pending_).substr(done, open - done));
            const std::size_t nameStart = open + kMarkOpen.size();
            const std::size_t close = pending_.find(kMarkClose, nameStart);
            const bool closed =
                close != std::string::npos && close + kMarkClose.size() - open <= TemplateMark::kMaxMarkBytes;
            if (!closed && !all && pending_.size() - open < TemplateMark::kMaxMarkBytes) {
                done = open;  // the rest of the mark may come with the next part
                pending_.erase(0, done);
                return;
            }
            const std::size_t nameEnd = closed ? close : std::min(pending_.size(), open + TemplateMark::kMaxMarkBytes);
            const std::string_view name = trimmed(std::string_view(pending_).substr(nameStart, nameEnd - nameStart));
            page_.write(marks_(TemplateMark{name, line_, closed}));
            done = closed ? close + kMarkClose.size() : nameEnd;
        }
        // The end may be the start of a mark's opening: hold it back.
        std::size_t keep = 0;
        if (!all)
            for (std::size_t n = std::min(kMarkOpen.size() - 1, pending_.size() - done); n > 0 && keep == 0; --n)
                if (std::string_view(pending_).substr(pending_.size() - n) == kMarkOpen.substr(0, n))
                    keep = n;
        page_.write(std::string_view(pending_).substr(done, pending_.size() - done - keep));
        pending_.erase(0, pending_.size() - keep);
    }

    LineSink& page_;
    const MarkText& marks_;
    long line_;
    std::string pending_;
};

void copyMarked(FieldReader& reader, LineSink& page, const MarkText& marks)
{
    while (!reader.atEnd()) {
        const std::string_view field = reader.readField();
        if (!reader.fieldContinues() && field.find(kMarkOpen) == std::string_view::npos) {
            page.writeLine(field);
            continue;
        }
        MarkFilter filter(page, marks, reader.line());
        filter.add(field);
        while (reader.fieldContinues())
            filter.add(reader.readFieldPart());
        filter.finish();
    }
}

void copyOpenTemplate(FieldReader& reader, LineSink& page, const MarkText* marks)
{
    if (marks)
        copyMarked(reader, page, *marks);
    else
        copyPlain(reader, page);
    reader.close();
}

}  // namespace

void copyTemplate(FieldReader& reader, const std::filesystem::path& folder, const std::string& templateName,
                  LineSink& page, const MarkText* marks)
{
    reader.open(folder / templateName, templateName);
    copyOpenTemplate(reader, page, marks);
}

void copyHeaderTemplate(FieldReader& reader, const std::filesystem::path& folder, const std::string& templateName,
                        LineWriter& page, const std::filesystem::path& pageFolder, const std::string& pageName,
                        const MarkText* marks)
{
    reader.open(folder / templateName, templateName);
    page.open(pageFolder, pageName);
    copyOpenTemplate(reader, page, marks);
}
