// Saves a picture of the window after one run on a working folder, for the README:
//   window_screenshot FOLDER OUT.png [HEIGHT]
//   window_screenshot --menu FOLDER OUT.png     the window with its context menu open
// Exits 1 when the start-up fails or the picture cannot be written, 2 on wrong arguments.
#include "form1.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

#include <cstring>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const bool menu = argc > 1 && std::strcmp(argv[1], "--menu") == 0;
    if (menu) {
        ++argv;
        --argc;
    }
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
    if (!menu)
        return form.grab().save(argv[2]) ? 0 : 1;

    // The menu is a window of its own: it is drawn onto the window's picture where it opened.
    const QPoint opened(150, 60);
    form.contextMenu()->popup(form.mapToGlobal(opened));
    QApplication::processEvents();
    const QPixmap window = form.grab();
    const QPixmap shownMenu = form.contextMenu()->grab();
    const QRect menuPlace(opened, shownMenu.size());
    const QRect all = QRect(QPoint(0, 0), window.size()).united(menuPlace);
    QPixmap picture(all.size());
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.drawPixmap(-all.topLeft(), window);
    painter.drawPixmap(menuPlace.topLeft() - all.topLeft(), shownMenu);
    painter.end();
    return picture.save(argv[2]) ? 0 : 1;
}
