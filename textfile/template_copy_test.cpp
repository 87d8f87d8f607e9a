#include "template_copy.h"

#include "field_reader.h"
#include "file_error.h"
#include "line_writer.h"
#include "test_files.h"

namespace {

using TemplateCopy = ScratchFolder;

TEST_F(TemplateCopy, OneLinePerField)
{
    struct Row {
        std::string in;
        std::string out;
    } rows[] = {
        {"", ""},
        {"a,b\r\n", "a\r\nb\r\n"},
        {"<a href=\"next.html\">next</a>\r\n", "<a href=\"next.html\">next</a>\r\n"},
        {"<html>\n<body>", "<html>\r\n<body>\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.in);
        put("header.txt", row.in);
        FieldReader reader;
        LineWriter page;
        copyHeaderTemplate(reader, folder_, "header.txt", page, folder_, "page.html");
        page.publish();
        EXPECT_EQ(get("page.html"), row.out);
    }
}

TEST_F(TemplateCopy, LongFieldsStreamThroughWhole)
{
    // Fields longer than the reader holds at once come out whole, each on its own line.
    const std::string longField(10000, 'L');
    put("header.txt", "ab,\"" + longField + "\"x\r\n" + longField + "\nabcd");
    FieldReader reader;
    reader.setMaxHeldBytes(3);
    LineWriter page;
    copyHeaderTemplate(reader, folder_, "header.txt", page, folder_, "page.html");
    page.publish();
    EXPECT_EQ(get("page.html"), "ab\r\n" + longField + "x\r\n" + longField + "\r\nabcd\r\n");
}

TEST_F(TemplateCopy, MissingHeaderFailsBeforeThePageBegins)
{
    FieldReader reader;
    LineWriter page;
    EXPECT_THROW(copyHeaderTemplate(reader, folder_, "header.txt", page, folder_, "page.html"), FileError);
    EXPECT_FALSE(page.isOpen());
    EXPECT_EQ(listing(), "");
}

TEST_F(TemplateCopy, AppendsToTheOpenPage)
{
    put("footer.txt", "</body>,</html>");
    FieldReader reader;
    LineWriter page;
    page.open(folder_, "page.html");
    page.writeLine("body");
    copyTemplate(reader, folder_, "footer.txt", page);
    page.publish();
    EXPECT_EQ(get("page.html"), "body\r\n</body>\r\n</html>\r\n");
}

}  // namespace
