// Opens the window on a working folder, presses "edit html" once and exits: the window's
// generation run, for timing against mirelta --batch.
//   window_run FOLDER
#include "form1.h"

#include <QApplication>
#include <QPushButton>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    Form1 form(argv[1]);
    if (form.Form_Load())
        return 1;
    form.show();
    QApplication::processEvents();
    form.findChild<QPushButton*>("re_mirelta")->click();
    return form.statusLog().endsWith(QStringLiteral("終了して下さい。\r\n")) ? 0 : 1;
}
