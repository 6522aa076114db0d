#pragma once

// A top-level window filled with one colour, shown at once, for tests that
// look for it on the real display.

#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>

#include <memory>

std::unique_ptr<QWidget> zorShowTestWindow(const QString &title, const QRect &geometry, const QColor &colour = Qt::red,
                                           Qt::WindowFlags flags = Qt::Window);
