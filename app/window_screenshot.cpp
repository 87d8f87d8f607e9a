// Saves a picture of the window after one run on a working folder:
//   window_screenshot FOLDER OUT.png [HEIGHT]
#include "form1.h"

#include <QApplication>
#include <QPixmap>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 3)
        return 2;
    Form1 form(argv[1]);
    if (form.Form_Load())
        return 1;
    if (argc > 3)
        form.resize(form.width(), std::atoi(argv[3]));
    form.show();
    QMetaObject::invokeMethod(form.findChild<QObject*>("re_mirelta"), "click");
    QApplication::processEvents();
    return form.grab().save(argv[2]) ? 0 : 1;
}
