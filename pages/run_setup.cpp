/*
 * Sets up a run from its folder. applyFolderSettings reads the settings, picks the output folder
 * and the encoding, reports charset warnings and gives both readers their rules. inputRules
 * derives those rules from the encoding and settings, and pageRules loosens them for pages read
 * back. Encodings are told apart by object identity against utf8Encoding(), so every other
 * encoding is handled as Shift_JIS (code page 932). makeOutputFolder stands apart and creates the
 * output folder only when it is missing.
 */
#include "run_setup.h"

#include <algorithm>
#include <system_error>

#include "file_error.h"
#include "folder_encoding.h"
#include "message_text.h"
#include "run_context.h"

namespace {

// A charset name the way a page declares it.
std::string charsetName(const TextEncoding& encoding)
{
    // Compared by address, so any encoding object other than the UTF-8 one is named Shift_JIS.
    return &encoding == &utf8Encoding() ? "UTF-8" : "Shift_JIS";
}

// Whether two declarations name different encodings; charsets this program does not know are
// told apart by name.
bool namesOther(const DeclaredCharset& a, const DeclaredCharset& b)
{
    // When both charsets are known, their encodings decide, so two spellings of one encoding do
    // not differ; otherwise the names are compared as written.
    if (a.encoding != nullptr && b.encoding != nullptr)
        return a.encoding != b.encoding;
    return a.charset != b.charset;
}

// With `encoding` auto, what else may be meant: a code page 932 diary can be valid UTF-8 (one
// whose only non-ASCII characters are half-width katakana), and a UTF-8 diary decides UTF-8.
std::string otherWay(const DeclaredCharset& declared, const TextEncoding& pages, EncodingSetting setting)
{
    // Only an auto setting leaves the choice to the diary's bytes, and only a known charset gets a
    // hint; an empty result selects the message without %5.
    if (setting != EncodingSetting::Auto || declared.encoding == nullptr)
        return {};
    // The bytes chose UTF-8, so the hint forces code page 932; otherwise it tells how to get
    // UTF-8.
    if (&pages == &utf8Encoding())
        return MIRELTA_TR("Charset",
                          "If mirelta.txt is written in Shift_JIS, write encoding = \"cp932\" in mirelta.toml");
    return MIRELTA_TR("Charset", "To make the pages UTF-8, save mirelta.txt and the templates in UTF-8");
}

}  // namespace

std::vector<DiaryProblem> charsetWarnings(const EncodingDecision& decision, EncodingSetting setting)
{
    std::vector<DiaryProblem> warnings;
    const std::string pages = charsetName(*decision.encoding);
    // Each declaration is checked only against those before it, so the first can never disagree.
    // For example, with UTF-8 pages, a first template saying Shift_JIS gets CharsetDiffers, and a
    // second saying UTF-8 gets CharsetsDisagree naming the first's line.
    for (auto at = decision.declared.begin(); at != decision.declared.end(); ++at) {
        const DeclaredCharset& declared = *at;
        // Written in the form the template already uses, so that the fix is a change of name.
        const std::string instead =
            declared.contentType ? "content=\"text/html; charset=" + pages + "\"" : "<meta charset=\"" + pages + "\">";
        // The earliest declaration before this one that names another encoding, or `at` when there
        // is none.
        const auto other = std::find_if(decision.declared.begin(), at,
                                        [&](const DeclaredCharset& before) { return namesOther(before, declared); });
        DiaryProblem problem;
        if (other != at) {
            problem = DiaryProblem(
                ProblemKind::CharsetsDisagree, declared.line, declared.column,
                page::filledMessage(MIRELTA_TR("Charset",
                                               "%1 says charset=%2, but line %3 of %4 says charset=%5: the "
                                               "pages are written in %6. Make both %7"),
                                    {declared.file, declared.charset, std::to_string(other->line), other->file,
                                     other->charset, pages, instead}));
        } else if (declared.encoding != decision.encoding) {
            const std::string alternative = otherWay(declared, *decision.encoding, setting);
            problem = DiaryProblem(
                ProblemKind::CharsetDiffers, declared.line, declared.column,
                page::filledMessage(alternative.empty()
                                        ? MIRELTA_TR("Charset",
                                                     "%1 says charset=%2, but the pages are written in %3: "
                                                     "make it %4")
                                        : MIRELTA_TR("Charset",
                                                     "%1 says charset=%2, but the pages are written in %3: "
                                                     "make it %4. %5"),
                                    {declared.file, declared.charset, pages, instead, alternative}));
        } else {
            // Agrees with everything before it and with the chosen encoding: no warning.
            continue;
        }
        problem.file = declared.file;
        warnings.push_back(std::move(problem));
    }
    return warnings;
}

// The order matters: the encoding decision reads the loaded settings, and both readers' rules read
// context.text(), which dereferences the state's encoding set just before.
void applyFolderSettings(RunContext& context)
{
    context.settings = loadFolderSettings(context.folder);
    context.output = context.settings.outputFolder(context.folder);
    const EncodingDecision decision = decideFolderEncoding(context.folder, context.settings.encoding);
    context.state.encoding = decision.encoding;
    // Warnings go through the context's reporter, so what they do depends on the reporter the run
    // installed.
    for (const DiaryProblem& warning : charsetWarnings(decision, context.settings.encoding))
        context.report(warning);
    context.diary.setRules(inputRules(context));
    context.input.setRules(inputRules(context));
}

FieldReader::Rules inputRules(const RunContext& context)
{
    FieldReader::Rules rules;
    // A UTF-8 folder skips a byte order mark and demands valid UTF-8; any other folder does
    // neither, and its bytes are proved as code page 932.
    const bool utf8 = &context.text() == &utf8Encoding();
    rules.skipByteOrderMark = utf8;
    rules.requireUtf8 = utf8;
    rules.verbatimLines = context.settings.lines == LinesSetting::Verbatim;
    rules.proveBytes = proveBytesOf(context.text());
    return rules;
}

FieldReader::Rules pageRules(const RunContext& context, const TextEncoding& pageText)
{
    FieldReader::Rules rules = inputRules(context);
    // Whether a mark is skipped follows the page's own encoding, not the folder's.
    rules.skipByteOrderMark = &pageText == &utf8Encoding();
    rules.requireUtf8 = false;                                // a page is read in the encoding its bytes show
    rules.proveBytes = FieldReader::Rules::Bytes::Unchecked;  // nothing asks whether they are valid
    return rules;
}

FieldReader::Rules::Bytes proveBytesOf(const TextEncoding& text)
{
    return &text == &utf8Encoding() ? FieldReader::Rules::Bytes::Utf8 : FieldReader::Rules::Bytes::Cp932;
}

void makeOutputFolder(const RunContext& context)
{
    // The error_code overloads keep a failed query from throwing; a failed query falls through to
    // the checks below.
    std::error_code error;
    if (std::filesystem::is_directory(context.output, error))
        return;
    // Messages name the folder as the settings give it, not the resolved path.
    const std::string name = context.settings.output.string();
    if (std::filesystem::exists(context.output, error))
        throw FileError(FailureKind::WriteFailed, name, 0, MIRELTA_TR("Run", "a file of the same name is in the way"));
    std::filesystem::create_directories(context.output, error);
    // Uses the system's error value with WriteFailed as the kind.
    if (error)
        throw systemError(FailureKind::WriteFailed, name, error.value());
}
