#include "run_setup.h"

#include <system_error>

#include "file_error.h"
#include "folder_encoding.h"
#include "run_context.h"

void applyFolderSettings(RunContext& context)
{
    context.settings = loadFolderSettings(context.folder);
    context.output = context.settings.outputFolder(context.folder);
    context.state.encoding = &folderEncoding(context.folder, context.settings.encoding);
    context.diary.setRules(inputRules(context));
    context.input.setRules(inputRules(context));
}

FieldReader::Rules inputRules(const RunContext& context)
{
    FieldReader::Rules rules;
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
    std::error_code error;
    if (std::filesystem::is_directory(context.output, error))
        return;
    const std::string name = context.settings.output.string();
    if (std::filesystem::exists(context.output, error))
        throw FileError(FailureKind::WriteFailed, name, 0, "同じ名前のファイルがあります");
    std::filesystem::create_directories(context.output, error);
    if (error)
        throw systemError(FailureKind::WriteFailed, name, error.value());
}
