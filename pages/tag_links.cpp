/*
 * Turns a paragraph's first line into its tag-linked form and warns of an unclosed '['.
 * paragraphFirstLine converts the line to UTF-8 and asks leadingTags() for its tags. It reports an
 * unclosed bracket, and in the html5 form links the tags through tagLinkedLine() and converts the
 * line back.
 */
#include "tag_links.h"

#include "message_text.h"
#include "run_context.h"
#include "tag_name.h"
#include "utf8.h"

std::string tagLinkedLine(std::string_view line)
{
    const LeadingTags found = leadingTags(line);
    std::string linked;
    std::size_t from = 0;
    for (const LeadingTag& tag : found.tags) {
        // Each link wraps the text between the brackets as written, blanks and references
        // included, while the href comes from the decoded, trimmed name: " [ a ] b" links " a " to
        // tag-a.html.
        linked.append(line.substr(from, tag.open + 1 - from));
        linked.append("<a class=\"tag\" href=\"").append(tagFileName(tag.name)).append("\">");
        linked.append(line.substr(tag.open + 1, tag.close - tag.open - 1)).append("</a>");
        from = tag.close;
    }
    return linked.append(line.substr(from));
}

std::optional<std::string> paragraphFirstLine(RunContext& context, std::string_view field, long line, long column,
                                              bool endedAtComma)
{
    if (field.find('[') == std::string_view::npos)
        return std::nullopt;
    const TextEncoding& text = context.text();
    const std::string utf8Line = text.toUtf8(field);
    const LeadingTags found = leadingTags(utf8Line);
    if (found.unclosed) {
        // The column counts characters, so the byte offset of the '[' becomes a character count
        // before it is added.
        const long at =
            column + static_cast<long>(utf8::charCount(std::string_view(utf8Line).substr(0, *found.unclosed)));
        std::string message = MIRELTA_TR(
            "DiaryCheck",
            "the \"[\" at the paragraph's start is not closed by \"]\": close a tag on its line, as in \"[trip]\"");
        if (endedAtComma)
            message += MIRELTA_TR("DiaryCheck", " (this line is split at a comma)");
        context.report({ProblemKind::UnclosedTag, line, at, message});
    }
    // The classic form and a line without tags stay as written; otherwise the linked line goes
    // back into the folder's encoding.
    if (found.tags.empty() || context.settings.pages.form != PageForm::Html5)
        return std::nullopt;
    return text.fromUtf8(tagLinkedLine(utf8Line));
}
