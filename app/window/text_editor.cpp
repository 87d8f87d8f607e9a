#include "text_editor.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

// The words of an Exec value: blanks split them, double quotes hold blanks together, and inside
// quotes a backslash takes the next character as it is.
QStringList execWords(const QString& exec)
{
    QStringList words;
    QString word;
    bool inWord = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted && c == '\\' && i + 1 < exec.size()) {
            word += exec[++i];
        } else if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words << word;
    return words;
}

// The value of `key` in the [Desktop Entry] group of `entry`.
QString entryValue(const QString& entry, const QString& key)
{
    bool inGroup = false;
    for (const QString& line : entry.split('\n')) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith('['))
            inGroup = trimmed == "[Desktop Entry]";
        else if (inGroup && trimmed.startsWith(key + '='))
            return trimmed.mid(key.size() + 1);
    }
    return {};
}

}  // namespace

QStringList editorCommand(const QString& entry, const QString& file)
{
    const QString exec = entryValue(entry, "Exec");
    if (exec.isEmpty())
        return {};
    QStringList command;
    bool fileGiven = false;
    for (const QString& word : execWords(exec)) {
        if (word == "%f" || word == "%F") {
            command << file;
            fileGiven = true;
        } else if (word == "%u" || word == "%U") {
            command << QUrl::fromLocalFile(file).toString();
            fileGiven = true;
        } else {
            // %i, %c, %k and the deprecated codes stand for nothing here; %% is a percent sign.
            QString kept;
            for (qsizetype i = 0; i < word.size(); ++i) {
                if (word[i] != '%' || i + 1 == word.size())
                    kept += word[i];
                else if (word[++i] == '%')
                    kept += '%';
            }
            if (!kept.isEmpty())
                command << kept;
        }
    }
    if (!fileGiven)
        command << file;
    if (entryValue(entry, "Terminal") == "true")
        command = QStringList{"x-terminal-emulator", "-e"} + command;
    return command;
}

bool openInTextEditor(const std::filesystem::path& path)
{
    // Qt passes arguments as UTF-8: a name that is not UTF-8 reaches the editor changed.
    const QString file = QFile::decodeName(QByteArray::fromStdString(path.native()));
    QProcess query;
    query.start("xdg-mime", {"query", "default", "text/plain"});
    if (!query.waitForFinished(5000) || query.exitCode() != 0)
        return false;
    const QString id = QString::fromUtf8(query.readAllStandardOutput()).trimmed();
    const QString entryPath =
        id.isEmpty() ? QString() : QStandardPaths::locate(QStandardPaths::ApplicationsLocation, id);
    QFile desktopFile(entryPath);
    if (entryPath.isEmpty() || !desktopFile.open(QIODevice::ReadOnly))
        return false;
    const QStringList command = editorCommand(QString::fromUtf8(desktopFile.read(256 * 1024)), file);
    return !command.isEmpty() && QProcess::startDetached(command.first(), command.mid(1));
}
