// mirelta: turns the diary mirelta.txt into its month page and index.html.

#include "batch_runner.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <cstring>
#include <memory>

#ifdef MIRELTA_WINDOW
#include "form1.h"

#include <QApplication>
#endif

namespace {

bool wantsBatch(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--batch") == 0)
            return true;
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool batch = wantsBatch(argc, argv);
#ifdef MIRELTA_WINDOW
    std::unique_ptr<QCoreApplication> app =
        batch ? std::make_unique<QCoreApplication>(argc, argv) : std::make_unique<QApplication>(argc, argv);
#else
    auto app = std::make_unique<QCoreApplication>(argc, argv);
#endif
    QCoreApplication::setApplicationName("mirelta");
    QCoreApplication::setApplicationVersion(MIRELTA_VERSION);

    QCommandLineParser parser;
    parser.setApplicationDescription("Writes the month page and index.html from the diary mirelta.txt.");
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption batchOption("batch", "Run once without a window, printing each status message.");
    const QCommandLineOption folderOption({"C", "directory"}, "Work in <dir> instead of the current folder.", "dir");
    parser.addOptions({batchOption, folderOption});
    if (!parser.parse(app->arguments()) || !parser.positionalArguments().isEmpty()) {
        const QString problem = parser.positionalArguments().isEmpty()
                                    ? parser.errorText()
                                    : "unexpected argument: " + parser.positionalArguments().first();
        std::fprintf(stderr, "mirelta: %s\nTry 'mirelta --help'.\n", qPrintable(problem));
        return 2;
    }
    if (parser.isSet(helpOption))
        parser.showHelp(0);
    if (parser.isSet(versionOption))
        parser.showVersion();

    const QString folder = parser.isSet(folderOption) ? parser.value(folderOption) : QDir::currentPath();
    if (!QDir(folder).exists()) {
        std::fprintf(stderr, "mirelta: フォルダが見つかりません: %s\n", qPrintable(folder));
        return 2;
    }
    const std::filesystem::path folderPath(QFile::encodeName(folder).toStdString());
    if (batch)
        return BatchRunner(folderPath).run();
#ifdef MIRELTA_WINDOW
    return runWindow(folderPath);
#else
    std::fprintf(stderr, "mirelta: this build has no window; use --batch\n");
    return 2;
#endif
}
