/*
 * Hands files of the folder to the desktop through the window's hooks and turns each failure into
 * a notice that names the file. openOnDesktop checks the path with stat, then passes a file
 * address built from the path's raw bytes. openInTextEditor checks that the path exists, then
 * hands the path itself to the editor hook. droppedFolder reads a drop's data to find the folder
 * to work on.
 */
#include "desktop_open.h"

#include "folder_path.h"
#include "page_lines.h"
#include "window_hooks.h"
#include "window_text.h"

#include <QFile>
#include <QMimeData>
#include <QUrl>

#include <sys/stat.h>

#include <string>
#include <system_error>

namespace {

QUrl fileUrl(const std::filesystem::path& path)
{
    // Every byte except "/" is percent-encoded, so the address carries the name's bytes unchanged
    // whatever their encoding; a space, for example, becomes %20.
    const std::string bytes = absoluteFolder(path).native();
    const QByteArray encoded = QByteArray(bytes.data(), qsizetype(bytes.size())).toPercentEncoding("/");
    return QUrl::fromEncoded("file://" + encoded);
}

}  // namespace

std::optional<QString> openOnDesktop(const WindowHooks& hooks, const std::filesystem::path& path)
{
    struct stat status {};
    // A failing stat gives the "not there yet" notice, which tells to write the file first,
    // instead of the notice that opening failed.
    if (::stat(path.c_str(), &status) != 0)
        return windowText("Window", "Not there yet: %1\nWrite it with \"edit html\".").arg(shownPath(path));
    // A missing hook counts the same as a hook that reports failure.
    if (!hooks.openUrl || !hooks.openUrl(fileUrl(path)))
        return windowText("Window", "Could not open: %1").arg(shownPath(path));
    return std::nullopt;
}

std::optional<QString> openInTextEditor(const WindowHooks& hooks, const std::filesystem::path& file)
{
    std::error_code error;
    if (!std::filesystem::exists(file, error))
        return windowText("Window", "Not there yet: %1").arg(shownPath(file));
    if (!hooks.openInEditor || !hooks.openInEditor(file))
        return windowText("Window",
                          "Could not open in a text editor: %1\nChoose the default application for text/plain "
                          "(xdg-mime default EDITOR.desktop text/plain).")
            .arg(shownPath(file));
    return std::nullopt;
}

QString shownPath(const std::filesystem::path& path)
{
    return QString::fromStdString(resolved(path).shown);
}

std::optional<std::filesystem::path> droppedFolder(const QMimeData* data)
{
    // Only a drop of exactly one local file is considered; several items or a non-file address
    // give nothing.
    if (data == nullptr || data->urls().size() != 1 || !data->urls().first().isLocalFile())
        return std::nullopt;
    const std::filesystem::path path(QFile::encodeName(data->urls().first().toLocalFile()).toStdString());
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        return path;
    // A dropped diary file stands for its folder; with the error_code overloads, an unreadable
    // path counts as neither a folder nor a file instead of throwing.
    if (path.filename() == page::kDiarySource && std::filesystem::is_regular_file(path, error))
        return path.parent_path();
    return std::nullopt;
}
