// Runs the window tests in one application: the window's controls and runs, then the daily loop
// around it. Test functions named on the command line run in the class that has them; -functions
// lists every class's.
#include "window_test_support.h"

#include "preview_backend.h"
#include "preview_module.h"

#include <QApplication>
#include <QMetaMethod>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <vector>

namespace {

// The arguments for `test`: the options, and the test functions named that it has; nothing when
// functions were named and it has none of them.
std::vector<char*> argumentsFor(QObject& test, int argc, char** argv)
{
    std::vector<char*> arguments{argv[0]};
    bool named = false;
    bool own = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument = argv[i];
        if (argument.startsWith('-') || (i > 1 && QByteArray(argv[i - 1]) == "-o")) {
            arguments.push_back(argv[i]);
            continue;
        }
        named = true;
        const qsizetype colon = argument.indexOf(':');  // "function:data row"
        const QByteArray function = (colon < 0 ? argument : argument.left(colon)) + "()";
        if (test.metaObject()->indexOfSlot(function.constData()) >= 0) {
            arguments.push_back(argv[i]);
            own = true;
        }
    }
    if (named && !own)
        arguments.clear();
    return arguments;
}

// Prints "Class::function()" for each test function of `test`, for the build's discovery of the
// ctest entries: QTest's own -functions would end the program after the first class.
void printFunctions(const QObject& test)
{
    const QMetaObject* meta = test.metaObject();
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        const QByteArray name = method.name();
        if (method.methodType() != QMetaMethod::Slot || method.access() != QMetaMethod::Private ||
            method.parameterCount() != 0 || name.endsWith("_data") || name == "initTestCase" ||
            name == "cleanupTestCase" || name == "init" || name == "cleanup")
            continue;
        std::printf("%s::%s()\n", meta->className(), name.constData());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Settings go to a folder of the test's own, never to the person's.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    // The preview's backend is linked into this program: the module lies beside the real program only.
    usePreviewBackend(mirelta_preview_backend());
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    const bool listOnly = argc == 2 && QByteArray(argv[1]) == "-functions";
    int failed = 0;
    bool ran = false;
    for (auto* make : {&newForm1Test, &newWindowLoopTest, &newWindowRunTest}) {
        const std::unique_ptr<QObject> test = make();
        if (listOnly) {
            printFunctions(*test);
            continue;
        }
        std::vector<char*> arguments = argumentsFor(*test, argc, argv);
        if (!arguments.empty()) {
            failed += QTest::qExec(test.get(), int(arguments.size()), arguments.data());
            ran = true;
        }
    }
    if (!listOnly && !ran) {
        std::fputs("form1_test: no test class has the functions named\n", stderr);
        return 1;  // a ctest entry left from a renamed function must not pass
    }
    return failed;
}
