#include "zortestwindow.h"

std::unique_ptr<QWidget> zorShowTestWindow(const QString &title, const QRect &geometry, const QColor &colour,
                                           Qt::WindowFlags flags)
{
    auto window = std::make_unique<QWidget>(nullptr, flags);
    if (!title.isEmpty())
        window->setWindowTitle(title);
    window->setAutoFillBackground(true);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, colour);
    window->setPalette(palette);
    window->setGeometry(geometry);
    window->show();
    return window;
}
