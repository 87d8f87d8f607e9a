#pragma once
// The desktop's text editor: the default application for text/plain (as `xdg-mime query default
// text/plain` names it), started from the Exec line of its desktop entry. Never a web browser by
// way of a file address. Opening gives false when no editor is set or it cannot be started.

#include <QString>
#include <QStringList>

#include <filesystem>

// Starts the text editor on `file` without waiting for it; false when none is set or it failed.
bool openInTextEditor(const std::filesystem::path& file);

// The program and its arguments that the desktop entry `entry` (the text of a .desktop file)
// runs for `file`: its Exec line split into words, the file put in for %f, %F, %u or %U (added at
// the end when there is none), other field codes removed. Empty when the entry has no Exec line.
// An entry that runs in a terminal (Terminal=true) is run by x-terminal-emulator -e.
QStringList editorCommand(const QString& entry, const QString& file);
