#include "template_copy.h"

#include "field_reader.h"
#include "line_writer.h"

namespace {

void copyOpenTemplate(FieldReader& reader, LineWriter& page)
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
    reader.close();
}

}  // namespace

void copyTemplate(FieldReader& reader, const std::filesystem::path& folder, const std::string& templateName,
                  LineWriter& page)
{
    reader.open(folder / templateName, templateName);
    copyOpenTemplate(reader, page);
}

void copyHeaderTemplate(FieldReader& reader, const std::filesystem::path& folder, const std::string& templateName,
                        LineWriter& page, const std::filesystem::path& pageFolder, const std::string& pageName)
{
    reader.open(folder / templateName, templateName);
    page.open(pageFolder, pageName);
    copyOpenTemplate(reader, page);
}
