#pragma once
// Opening the folder's files with the desktop's programs, through the window's hooks: a page or
// folder by its file address (made from the path's bytes, so that any name opens as it is), the
// diary in the text editor (never by its address, which a browser may take). Each gives back the
// notice to show when it could not, naming the file and what to do.

#include <QString>

#include <filesystem>
#include <optional>

class QMimeData;
struct WindowHooks;

std::optional<QString> openOnDesktop(const WindowHooks& hooks, const std::filesystem::path& path);
std::optional<QString> openInTextEditor(const WindowHooks& hooks, const std::filesystem::path& file);

// A file of the folder, as a message names it.
QString shownPath(const std::filesystem::path& path);

// The folder that a drop of file addresses names: a folder, or the folder of a mirelta.txt;
// nothing for anything else.
std::optional<std::filesystem::path> droppedFolder(const QMimeData* data);
