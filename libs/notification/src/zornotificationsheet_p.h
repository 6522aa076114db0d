#pragma once

#include "zorstyletheme.h"
#include "zortranslucency.h"

#include <QFile>
#include <QMouseEvent>
#include <QPainterPath>
#include <QString>
#include <QWidget>

namespace ZorNotificationDetail {

// Developer override sheets below the working folder are read by debug
// builds only; a shipped build always uses its own resources.
inline QString sheetPath(const char *overrideFile, const char *resource)
{
#ifndef NDEBUG
    if (QFile::exists(QLatin1String(overrideFile)))
        return QLatin1String(overrideFile);
#else
    Q_UNUSED(overrideFile)
#endif
    return QLatin1String(resource);
}

// Styles a window of this library with one sheet of the current theme.
inline void applySheet(QWidget *widget, const QString &path, double ratio)
{
    AppleStyleParams params;
    params.qssFiles = QStringList(path);
    params.pixelRatio = ratio;
    params.addCommonQss = true;
    params.themeOverride = 0;
    ZorStyleTheme::instance()->appleStyleTo(widget, params);
}

// Without a compositor the transparent margins of a window would show
// black: the window is then cut to its rounded body.
inline void maskToBody(QWidget *window, const QWidget *body, double radius)
{
    if (!window->isWindow())
        return;
    QPainterPath path;
    path.addRoundedRect(QRectF(body->mapTo(window, QPoint(0, 0)), body->size()), radius, radius);
    ZorWidget::ApplyBodyMask(window, path, ZorWidget::TranslucencyAvailable());
}

// Moves a frameless window with the left mouse button held anywhere on it:
// the press notes where the cursor and the window were, a move follows.
inline bool dragPress(QWidget *window, QMouseEvent *event, QPoint &startPoint, QPoint &startPos)
{
    if (event->button() != Qt::LeftButton)
        return false;
    startPoint = event->globalPos();
    startPos = window->pos();
    event->accept();
    return true;
}

inline bool dragMove(QWidget *window, QMouseEvent *event, const QPoint &startPoint, const QPoint &startPos)
{
    if (!(event->buttons() & Qt::LeftButton))
        return false;
    window->move(startPos + (event->globalPos() - startPoint));
    event->accept();
    return true;
}

} // namespace ZorNotificationDetail
