#include "file_error.h"

#include "cp932_codec.h"

#include <cerrno>
#include <cstring>

namespace {

std::string composeMessage(FailureKind kind, const std::string& file, long line, const std::string& detail)
{
    std::string message = FileError::describe(kind);
    message += ": ";
    message += cp932::toUtf8(file);
    if (line > 0)
        message += " " + std::to_string(line) + "行目";
    if (!detail.empty())
        message += " (" + detail + ")";
    return message;
}

}  // namespace

FileError::FileError(FailureKind kind, std::string file, long line, std::string detail)
    : std::runtime_error(composeMessage(kind, file, line, detail)), kind_(kind), file_(std::move(file)), line_(line)
{
}

const char* FileError::describe(FailureKind kind)
{
    switch (kind) {
    case FailureKind::FileNotFound: return "ファイルが見つかりません";
    case FailureKind::NotAFile: return "通常のファイルではありません";
    case FailureKind::AccessRefused: return "アクセスが拒否されました";
    case FailureKind::ReadFailed: return "読み込みに失敗しました";
    case FailureKind::ReadPastEnd: return "ファイルの終わりを越えて読もうとしました";
    case FailureKind::WriteFailed: return "書き込みに失敗しました";
    case FailureKind::NotANumber: return "数値に変換できません";
    case FailureKind::NotADate: return "日付に変換できません";
    case FailureKind::UnsafePageName: return "ページ名に使えない文字があります";
    case FailureKind::PageCutShort: return "ページが途中で切れています（<end>がありません）";
    case FailureKind::BadSetting: return "設定が正しくありません";
    case FailureKind::NotUtf8: return "UTF-8 として正しくないバイトがあります";
    case FailureKind::Utf16Text: return "UTF-16 のファイルには対応していません。UTF-8 で保存し直してください";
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
    else if (err == EISDIR)
        kind = FailureKind::NotAFile;
    return FileError(kind, file, 0, std::strerror(err));
}
