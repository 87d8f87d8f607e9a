#pragma once
// What the window tests share: the status messages, and a copy of the sample working folder.

#include <QDir>
#include <QFile>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>

inline const char* const kMessages[] = {
    "mirelta.txtファイルを開きました。「年」「月」データを取得",
    "「今月ファイル」と「index.html」ファイルの検索",
    "「今月ファイル」と「index.html」ファイルを削除しました",
    "「header_tuki.txt」ファイルを読み込みました。「今月ファイル」に内容を反映します",
    "「mirelta.txt」を読み込みました「mirelta専用タグ」の変換中です",
    "「mirelta.txt」の変換が終了しました",
    "「今月ファイル」の生成が完了しました。",
    "「index.html」の生成中です",
    "「今月ファイル」から最新５日分のテキストを生成中です",
    "「index.html」の生成が完了しました。",
    "mireltaの処理は全て終了しました。「end mirelta」で終了して下さい。",
};

// The status log holding the numbered messages, each followed by CR LF.
inline QString messages(std::initializer_list<int> numbers)
{
    QString text;
    for (int number : numbers)
        text += QString::fromUtf8(kMessages[number - 1]) + "\r\n";
    return text;
}

inline std::string readFile(const QString& path)
{
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline void writeFile(const QString& path, const std::string& bytes)
{
    std::ofstream(path.toStdString(), std::ios::binary) << bytes;
}

// A copy of a sample working folder (the code page 932 sample unless another is named).
class SampleFolder {
public:
    explicit SampleFolder(const QString& source = MIRELTA_EXAMPLES)
    {
        for (const QString& name : QDir(source).entryList(QDir::Files))
            QFile::copy(source + "/" + name, dir.filePath(name));
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    std::filesystem::path folder() const { return dir.path().toStdString(); }
    QStringList names() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir dir;
};

// A diary long enough that a run passes many event points: 28 days of 2000 paragraphs.
inline std::string largeDiary()
{
    std::string diary;
    for (int day = 1; day <= 28; ++day)
        for (int paragraph = 0; paragraph < 2000; ++paragraph)
            diary += (paragraph == 0 ? "<date>\r\n202612" + std::to_string(10 + day % 10) + "x\r\n" : "") +
                     "<par>\r\nsome text of the day\r\n";
    return diary;
}

// The test classes, run one after the other by one main.
std::unique_ptr<QObject> newForm1Test();
std::unique_ptr<QObject> newWindowLoopTest();
std::unique_ptr<QObject> newWindowRunTest();
