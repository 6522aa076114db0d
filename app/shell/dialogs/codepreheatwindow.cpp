#include "codepreheatwindow.h"

#include "zorscreenmanager.h"

#include <QLineEdit>
#include <QTimer>

CodePreheatWindow::CodePreheatWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowFlags(windowFlags() | Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    auto *text = new QLineEdit(QStringLiteral("Preheat Window, will close automatically after 2 seconds"), this);
    text->setAlignment(Qt::AlignCenter);
    setCentralWidget(text);
    QTimer::singleShot(kLifetimeMs, this, &QObject::deleteLater);
    move(ZorScreenManager::instance()->wholeRect().bottomRight() + QPoint(1, 1));
    show();
}
