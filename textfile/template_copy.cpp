#include "template_copy.h"

#include "field_reader.h"
#include "line_writer.h"

namespace {

void copyOpenTemplate(FieldReader& reader, LineWriter& page)
{
    while (!reader.atEnd())
        page.writeLine(reader.readField());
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
