/*
 * Checks that templates are copied into a page one field per line, each line ending in CRLF.
 * copyHeaderTemplate reads a template and starts the page file, while copyTemplate appends to a
 * page the test has already opened. With a MarkText callback, each mark in the text is replaced by
 * what the callback returns. Each test reads the page only after publish.
 */
#include "template_copy.h"

#include "field_reader.h"
#include "file_error.h"
#include "line_writer.h"
#include "test_files.h"

namespace {

using TemplateCopy = ScratchFolder;

TEST_F(TemplateCopy, OneLinePerField)
{
    // Empty input gives an empty page, and quotes that do not start a field stay in it. Bare LF
    // becomes CRLF, and a last line without a line end still gets one.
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
        // Each row rewrites the template and uses a fresh reader and page.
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
    // With three held bytes, each 10000-byte field spans many reads. The first field loses its
    // quotes and keeps the x that follows them.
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
    // The failed call leaves no page open and no file at all in the folder.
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
    // The footer ends without a line end, yet its last field still gets CRLF.
    copyTemplate(reader, folder_, "footer.txt", page);
    page.publish();
    EXPECT_EQ(get("page.html"), "body\r\n</body>\r\n</html>\r\n");
}

}  // namespace

namespace {

using TemplateMarksCopy = ScratchFolder;

// Each mark becomes "[name@line]" (or "[unclosed name@line]"), so that the test sees what the
// caller was given.
const MarkText kShowMarks = [](const TemplateMark& mark) {
    return std::string("[") + (mark.closed ? "" : "unclosed ") + std::string(mark.name) + "@" +
           std::to_string(mark.line) + "]";
};

TEST_F(TemplateMarksCopy, MarksAreReplacedWithinTheFieldRules)
{
    const std::string longText(200, 'x');
    // Marks are found inside fields, a comment with no colon after its keyword stays as it is, and
    // the callback gets the template's line, which is 2 after the first CRLF. In the last row the
    // name runs 200 bytes: the callback gets an unclosed mark of the first 51, and the other 149
    // bytes and the closing text are copied as they stand.
    struct Row {
        const char* name;
        std::string in;
        std::string out;
    } rows[] = {
        {"a mark alone", "<!-- mirelta:months -->\r\n", "[months@1]\r\n"},
        {"blanks around the name, text around the mark", "a<!-- mirelta:  prev\t-->b\r\n", "a[prev@1]b\r\n"},
        {"two marks, commas still split", "<!-- mirelta:prev -->,<!-- mirelta:next -->x\r\nz,<!-- mirelta:feed -->",
         "[prev@1]\r\n[next@1]x\r\nz\r\n[feed@2]\r\n"},
        {"another comment stays", "<!-- mirelta -->,<!-- mirelta:: -->", "<!-- mirelta -->\r\n[:@1]\r\n"},
        {"a mark without its end", "<ul><!-- mirelta:months", "<ul>[unclosed months@1]\r\n"},
        {"an end too far away", "<!-- mirelta:" + longText + " -->",
         "[unclosed " + longText.substr(0, 51) + "@1]" + longText.substr(51) + " -->\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        put("header.txt", row.in);
        FieldReader reader;
        LineWriter page;
        copyHeaderTemplate(reader, folder_, "header.txt", page, folder_, "page.html", &kShowMarks);
        page.publish();
        EXPECT_EQ(get("page.html"), row.out);
    }
}

TEST_F(TemplateMarksCopy, MarksCutByFieldPartsAreFoundWhole)
{
    // Parts of three bytes cut every mark, and the text around it, in every place.
    const std::string text = "<li>" + std::string(40, 'a') + "<!-- mirelta:month --><!-- mirelta:months -->< !--" +
                             std::string(7, 'b') + "<!-- mirelta:next -->";
    // Each held size from 1 to 8 moves the cuts to other places in the marks and the text. The "<
    // !--" with a space is no mark and stays as written.
    for (std::size_t held = 1; held <= 8; ++held) {
        SCOPED_TRACE(held);
        put("footer.txt", "first line\r\n" + text + "\r\n");
        FieldReader reader;
        reader.setMaxHeldBytes(held);
        LineWriter page;
        page.open(folder_, "page.html");
        copyTemplate(reader, folder_, "footer.txt", page, &kShowMarks);
        page.publish();
        EXPECT_EQ(get("page.html"), "first line\r\n<li>" + std::string(40, 'a') + "[month@2][months@2]< !--" +
                                        std::string(7, 'b') + "[next@2]\r\n");
    }
}

TEST_F(TemplateMarksCopy, WithoutMarksTheTemplateIsCopiedAsWritten)
{
    put("footer.txt", "<!-- mirelta:months -->,<!-- mirelta:nothing");
    FieldReader reader;
    LineWriter page;
    page.open(folder_, "page.html");
    // Without a callback the marks stay as text, though the comma still splits the fields.
    copyTemplate(reader, folder_, "footer.txt", page);
    page.publish();
    EXPECT_EQ(get("page.html"), "<!-- mirelta:months -->\r\n<!-- mirelta:nothing\r\n");
}

}  // namespace
