#include "longshotownwindows.h"

#include "zorscreenpixels.h"

#include <QApplication>
#include <QDebug>

LongShotOwnWindows::LongShotOwnWindows(const QRect &captureDeviceRect, const QList<QWidget *> &keep)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible() || keep.contains(widget) || widget->inherits("LongShotMaskOverlay"))
            continue;
        const Qt::WindowType type = widget->windowType();
        if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop)
            continue;
        if (!zorDeviceFromLogical(widget->frameGeometry()).intersects(captureDeviceRect))
            continue;
        qInfo().noquote() << "[LongShotOwnWindows] Set aside while capturing:" << widget->metaObject()->className()
                          << widget->windowTitle();
        hidden.append(widget);
        widget->hide();
    }
}

LongShotOwnWindows::~LongShotOwnWindows()
{
    for (const QPointer<QWidget> &widget : hidden) {
        if (widget)
            widget->show();
    }
}
