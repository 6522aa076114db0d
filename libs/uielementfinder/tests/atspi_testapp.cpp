// A window with one push button, for the live accessibility test. Prints the
// button's and the window's global rectangles once it is on screen.
#include <QApplication>
#include <QStringList>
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
    // "--align N": the window moves so that the button's corner lands on
    // multiples of N, where a scaled capture can select it exactly.
    const QStringList arguments = app.arguments();
    const int alignIndex = arguments.indexOf(QStringLiteral("--align"));
    const int align = alignIndex >= 0 ? arguments.value(alignIndex + 1).toInt() : 0;
    QTimer::singleShot(300, &window, [&] {
        QPoint corner = button->mapToGlobal(QPoint(0, 0));
        if (align > 1 && (corner.x() % align || corner.y() % align)) {
            window.move(window.pos() + QPoint((align - corner.x() % align) % align, (align - corner.y() % align) % align));
            QCoreApplication::processEvents();
        }
    });
    QTimer::singleShot(600, &window, [&] {
        const QRect b(button->mapToGlobal(QPoint(0, 0)), button->size());
        QTextStream out(stdout);
        out << "READY " << b.x() << ' ' << b.y() << ' ' << b.width() << ' ' << b.height() << Qt::endl;
    });
    return app.exec();
}
