// The yardstick of bench_startup: the least a Qt 5 program does to sit in the
// tray, a yellow icon in a QSystemTrayIcon.

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QPixmap yellow(22, 22);
    yellow.fill(QColor(250, 205, 60));
    QSystemTrayIcon tray{QIcon(yellow)};
    tray.show();
    return app.exec();
}
