// A window with one push button, for the live accessibility test. Prints the
// button's and the window's global rectangles once it is on screen.
#include <QApplication>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Finder probe");
    window.setGeometry(200, 200, 300, 200);
    auto *button = new QPushButton("Press me", &window);
    button->setGeometry(40, 30, 120, 40);
    window.show();
    QTimer::singleShot(300, &window, [&] {
        const QRect b(button->mapToGlobal(QPoint(0, 0)), button->size());
        QTextStream out(stdout);
        out << "READY " << b.x() << ' ' << b.y() << ' ' << b.width() << ' ' << b.height() << Qt::endl;
    });
    return app.exec();
}
