#include "template_marks.h"

#include "calendar_text.h"
#include "display_text.h"
#include "feed_writer.h"
#include "file_error.h"
#include "folder_listing.h"
#include "line_sink.h"
#include "message_text.h"
#include "page_lines.h"
#include "run_context.h"
#include "search_index.h"
#include "tag_pages.h"

#include <cstdio>

namespace {

// The title of a site whose settings name none.
constexpr std::string_view kDefaultTitle = "日記";

std::optional<PageMonth> monthOf(std::string_view year, std::string_view month)
{
    const int y = int(digitsValue(year, 4, 4).value_or(0));
    const int m = int(digitsValue(month, 1, 2).value_or(0));
    if (y < 1 || m < 1 || m > 12)
        return std::nullopt;
    return PageMonth{y, m};
}

// "YYYY年M月" in the folder's encoding.
std::string monthText(const TextEncoding& text, std::string_view year, std::string_view month)
{
    std::string out(year);
    out.append(text.pieces().year).append(month).append(text.pieces().month);
    return out;
}

std::string monthText(const TextEncoding& text, PageMonth month)
{
    char year[8];
    std::snprintf(year, sizeof year, "%04d", month.year);
    return monthText(text, year, std::to_string(month.month));
}

// `value` in decimal, with leading zeros to `width` digits.
void appendDigits(std::string& out, int value, int width)
{
    char digits[12];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0 || count < width);
    while (count > 0)
        out += digits[--count];
}

// <a href="YYYYMM_1.html" rel="REL">YYYY年M月</a> (the year of four digits, the month without a 0).
// A month list made for every page of a long site holds many of these: they are appended in
// place, without formatting calls or temporary strings.
void appendMonthLink(std::string& out, const TextEncoding& text, PageMonth month, std::string_view rel)
{
    out.append("<a href=\"");
    appendDigits(out, month.year, 4);
    appendDigits(out, month.month, 2);
    out.append("_1.html\"");
    if (!rel.empty())
        out.append(" rel=\"").append(rel).append("\"");
    out.append(">");
    appendDigits(out, month.year, 4);
    out.append(text.pieces().year);
    appendDigits(out, month.month, 1);
    out.append(text.pieces().month).append("</a>");
}

std::string monthLink(const TextEncoding& text, PageMonth month, std::string_view rel)
{
    std::string link;
    appendMonthLink(link, text, month, rel);
    return link;
}

// The feed's file name as it may stand in an href: bytes that a URL cannot hold as they are,
// percent-encoded (characters beyond ASCII stay, in the page's encoding), '&' as an entity.
std::string hrefOf(const TextEncoding& text, std::string_view utf8Name)
{
    static constexpr std::string_view kKept = "-._~!$'()*+,;=:@/";
    std::string href;
    for (const char c : utf8Name) {
        const auto byte = static_cast<unsigned char>(c);
        const bool alnum = (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
        if (c == '&') {
            href += "&amp;";
        } else if (alnum || byte >= 0x80 || kKept.find(c) != std::string_view::npos) {
            href += c;
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
            href += escaped;
        }
    }
    return text.fromUtf8(href);
}

std::string knownNames()
{
    std::string names;
    for (const std::string_view name : kMarkNames)
        names.append(names.empty() ? "" : ", ").append(name);
    return names;
}

bool isKnown(const TemplateMark& mark)
{
    if (mark.closed)
        for (const std::string_view name : kMarkNames)
            if (mark.name == name)
                return true;
    return false;
}

// Marks whose text changes with days of any month: a month page is not made again for them.
bool monthPagesRefuse(const TemplateMark& mark, std::string_view templateName)
{
    return (mark.name == "tags" || mark.name == "onthisday") &&
           (templateName == page::kMonthHeader || templateName == page::kMonthFooter);
}

FileError markError(const TemplateMark& mark, const std::string& templateName, const TextEncoding& text)
{
    if (mark.closed && isKnown(mark))
        return FileError(FailureKind::BadSetting, templateName, mark.line,
                         page::filledMessage(MIRELTA_TR("Marks",
                                                        "the mark \"<!-- mirelta:%1 -->\" cannot stand in a "
                                                        "month page's template (write it in index.html's)"),
                                             {std::string(mark.name)}));
    if (!mark.closed)
        return FileError(FailureKind::BadSetting, templateName, mark.line,
                         page::filledMessage(MIRELTA_TR("Marks",
                                                        "a mark \"<!-- mirelta:\" is not closed by \"-->\" "
                                                        "within %1 bytes"),
                                             {std::to_string(TemplateMark::kMaxMarkBytes)}));
    return FileError(
        FailureKind::BadSetting, templateName, mark.line,
        page::filledMessage(MIRELTA_TR("Marks", "an unknown mark \"<!-- mirelta:%1 -->\"; the marks are %2"),
                            {displayText(text.toUtf8(mark.name)), knownNames()}));
}

}  // namespace

std::optional<PageMonth> monthOfPageName(std::string_view name)
{
    if (name.size() != 13 || !name.ends_with("_1.html"))
        return std::nullopt;
    const auto month = monthOf(name.substr(0, 4), name.substr(4, 2));
    return month;
}

TemplateMarks::TemplateMarks(const RunContext& context, std::string_view year, std::string_view month)
    : context_(context), monthText_(monthText(context.text(), year, month)), month_(monthOf(year, month))
{
    if (month_)
        monthText_ = monthText(context.text(), *month_);
    // A run over the whole site names every month page the site will hold (those in the output
    // folder among them) before its first page, so the folder is not listed again for each page.
    if (context.runMonthPages.empty())
        for (const std::string& name :
             regularFileNames(context.output, context.settings.output.string(),
                              [](std::string_view name) { return monthOfPageName(name).has_value(); }))
            monthPages_.insert(*monthOfPageName(name));
    if (const auto own = monthOfPageName(context.state.monthFile))
        monthPages_.insert(*own);
    for (const std::string& name : context.runMonthPages)
        if (const auto month = monthOfPageName(name))
            monthPages_.insert(*month);
}

std::string TemplateMarks::text(const TemplateMark& mark, const std::string& templateName) const
{
    const TextEncoding& text = context_.text();
    if (!isKnown(mark) || monthPagesRefuse(mark, templateName))
        throw markError(mark, templateName, text);
    if (mark.name == "tags" || mark.name == "onthisday" || mark.name == "tag") {
        const auto prepared = context_.preparedMarks.find(std::string(mark.name));
        return prepared == context_.preparedMarks.end() ? std::string() : text.fromUtf8(prepared->second);
    }
    if (mark.name == "months") {
        std::string list;
        for (auto month = monthPages_.rbegin(); month != monthPages_.rend(); ++month) {
            list.append(list.empty() ? "" : page::kCrlf).append("<li>");
            appendMonthLink(list, text, *month, "");
            list.append("</li>");
        }
        return list;
    }
    if (mark.name == "prev") {
        if (!month_)
            return {};
        const auto before = monthPages_.lower_bound(*month_);
        return before == monthPages_.begin() ? std::string() : monthLink(text, *std::prev(before), "prev");
    }
    if (mark.name == "next") {
        if (!month_)
            return {};
        const auto after = monthPages_.upper_bound(*month_);
        return after == monthPages_.end() ? std::string() : monthLink(text, *after, "next");
    }
    if (mark.name == "feed") {
        if (!wantsFeed(context_.settings))
            return {};
        return "<link rel=\"alternate\" type=\"application/atom+xml\" href=\"" +
               hrefOf(text, context_.settings.feed.file) + "\">";
    }
    if (mark.name == "search")
        return context_.settings.search.on ? text.fromUtf8(searchBoxHtml()) : std::string();
    if (mark.name == "title") {
        // Written once in the settings, shown as text wherever a template names it.
        std::string title;
        feed::appendXmlText(title, context_.settings.site.title.empty() ? kDefaultTitle : context_.settings.site.title);
        return text.fromUtf8(title);
    }
    return monthText_;  // "month": the only name left
}

MarkText TemplateMarks::forTemplate(std::string templateName) const
{
    return
        [this, templateName = std::move(templateName)](const TemplateMark& mark) { return text(mark, templateName); };
}

std::set<std::string> marksUsedBy(RunContext& context, std::string_view templateName)
{
    std::set<std::string> names;
    const MarkText noting = [&names](const TemplateMark& mark) {
        names.emplace(mark.name);
        return std::string();
    };
    NullSink nowhere;
    copyTemplate(context.input, context.folder, std::string(templateName), nowhere, &noting);
    return names;
}

void checkTemplateMarks(RunContext& context)
{
    if (!context.settings.marks)
        return;
    // The texts do not matter here, only whether each mark is known: no folder is listed.
    const MarkText known = [&context](const TemplateMark& mark) {
        if (!isKnown(mark) || monthPagesRefuse(mark, context.input.name()))
            throw markError(mark, context.input.name(), context.text());
        return std::string();
    };
    NullSink nowhere;
    for (const std::string_view name : page::kInputFiles)
        if (name != page::kDiarySource)
            copyTemplate(context.input, context.folder, std::string(name), nowhere, &known);
    if (context.settings.tags.on)
        for (const std::string_view name : {kTagHeader, kTagFooter})
            copyTemplate(context.input, context.folder, std::string(name), nowhere, &known);
}
