#include "file_error.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <system_error>

#include "display_text.h"

namespace {

std::string composeMessage(FailureKind kind, const std::string& file, long line, const std::string& detail) noexcept
{
    try {
        std::string message = FileError::describe(kind);
        message += ": ";
        message += displayText(file);
        if (line > 0)
            message += " " + std::to_string(line) + "行目";
        if (!detail.empty())
            message += " (" + displayText(detail) + ")";
        return message;
    } catch (...) {
        try {
            return FileError::describe(kind);
        } catch (...) {
            return {};
        }
    }
}

}  // namespace

FileError::FileError(FailureKind kind, std::string file, long line, std::string detail)
    : std::runtime_error(composeMessage(kind, file, line, detail)),
      kind_(kind),
      file_(std::move(file)),
      line_(line),
      detail_(std::move(detail))
{
}

const char* FileError::describe(FailureKind kind) noexcept
{
    switch (kind) {
        case FailureKind::FileNotFound:
            return "ファイルが見つかりません";
        case FailureKind::NotAFile:
            return "通常のファイルではありません";
        case FailureKind::AccessRefused:
            return "アクセスが拒否されました";
        case FailureKind::ReadFailed:
            return "読み込みに失敗しました";
        case FailureKind::ReadPastEnd:
            return "ファイルの終わりを越えて読もうとしました";
        case FailureKind::WriteFailed:
            return "書き込みに失敗しました";
        case FailureKind::NotANumber:
            return "数値に変換できません";
        case FailureKind::NotADate:
            return "日付に変換できません";
        case FailureKind::UnsafePageName:
            return "ページ名に使えない文字があります";
        case FailureKind::PageCutShort:
            return "ページが途中で切れています（<end>がありません）";
        case FailureKind::FieldTooLong:
            return "項目が長すぎます";
        case FailureKind::FolderInUse:
            return "別の処理がこのフォルダを使っています";
        case FailureKind::OutOfResources:
            return "システムの資源が足りません";
        case FailureKind::ClockFailed:
            return "現在の日時を変換できません";
        case FailureKind::BadSetting:
            return "設定が正しくありません";
        case FailureKind::NotUtf8:
            return "UTF-8 として正しくないバイトがあります";
        case FailureKind::Utf16Text:
            return "UTF-16 のファイルには対応していません。UTF-8 で保存し直してください";
    }
    return "不明なエラー";
}

FileError systemError(FailureKind fallback, const std::string& file, int err)
{
    FailureKind kind = fallback;
    if (err == ENOENT || err == ENOTDIR)
        kind = FailureKind::FileNotFound;
    else if (err == EACCES || err == EPERM || err == EROFS)
        kind = FailureKind::AccessRefused;
    else if (err == EISDIR || err == ENXIO)
        kind = FailureKind::NotAFile;
    else if (err == EMFILE || err == ENFILE || err == ENOMEM)
        kind = FailureKind::OutOfResources;
    return FileError(kind, file, 0, std::strerror(err));
}

FileError resourceError(const std::string& file, long line, const std::exception& cause)
{
    if (const auto* error = dynamic_cast<const FileError*>(&cause))
        return *error;
    if (dynamic_cast<const std::bad_alloc*>(&cause))
        return FileError(FailureKind::OutOfResources, file, line, std::strerror(ENOMEM));
    if (const auto* error = dynamic_cast<const std::system_error*>(&cause))
        return FileError(FailureKind::OutOfResources, file, line, error->code().message());
    return FileError(FailureKind::OutOfResources, file, line, cause.what());
}
