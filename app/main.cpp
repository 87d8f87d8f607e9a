// mirelta: turns the diary mirelta.txt into its month page and index.html.

#include "batch_runner.h"
#include "check_command.h"
#include "publish_step.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <string_view>

#ifdef MIRELTA_WINDOW
#include "form1.h"

#include <QApplication>
#endif

int main(int argc, char** argv)
{
    if (argc >= 2 && std::string_view(argv[1]) == "--check")
        return runCheckCommand(argc - 2, argv + 2);
    // The arguments are read before any application object exists: only an opened window
    // needs a display, so --help, --version, a wrong option and --batch work without one.
    QCoreApplication::setApplicationName("mirelta");
    QCoreApplication::setApplicationVersion(MIRELTA_VERSION);
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    QCommandLineParser parser;
    parser.setApplicationDescription("Writes the month page and index.html from the diary mirelta.txt.");
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption batchOption("batch", "Run once without a window, printing each status message.");
    const QCommandLineOption folderOption({"C", "directory"}, "Work in <dir> instead of the current folder.", "dir");
    const QCommandLineOption noPublishOption("no-publish", "Do not run the publish command of mirelta.toml.");
    parser.addOptions({batchOption, folderOption, noPublishOption});
    if (!parser.parse(arguments) || !parser.positionalArguments().isEmpty()) {
        const QString problem = parser.positionalArguments().isEmpty()
                                    ? parser.errorText()
                                    : "unexpected argument: " + parser.positionalArguments().first();
        std::fprintf(stderr, "mirelta: %s\nTry 'mirelta --help'.\n", qPrintable(problem));
        return 2;
    }
    if (parser.isSet(helpOption)) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    if (parser.isSet(versionOption)) {
        std::printf("mirelta %s\n", MIRELTA_VERSION);
        return 0;
    }

    PublishStep::setEnabled(!parser.isSet(noPublishOption));
    const QString folder = parser.isSet(folderOption) ? parser.value(folderOption) : QDir::currentPath();
    if (!QDir(folder).exists()) {
        std::fprintf(stderr, "mirelta: フォルダが見つかりません: %s\n", qPrintable(folder));
        return 2;
    }
    const std::filesystem::path folderPath(QFile::encodeName(folder).toStdString());
    if (parser.isSet(batchOption)) {
        QCoreApplication app(argc, argv);
        return BatchRunner(folderPath).run();
    }
#ifdef MIRELTA_WINDOW
    QApplication app(argc, argv);
    return runWindow(folderPath);
#else
    std::fprintf(stderr, "mirelta: this build has no window; use --batch\n");
    return 2;
#endif
}
