#pragma once

// The scrolling-screenshot window as the commands see it. The long
// screenshot derives its window from this class and registers how one is
// made; until then none opens and creating one logs a warning.

#include <QKeySequence>
#include <QMap>
#include <QRect>
#include <QString>

#include <functional>

class QWidget;

class LongShotWidget
{
public:
    using Factory = std::function<LongShotWidget *(const QRect &deviceRect)>;

    static void registerFactory(Factory factory);
    // A new window over the rectangle of device pixels, without a parent,
    // deleted when it closes; null without a registered long screenshot.
    static LongShotWidget *create(const QRect &deviceRect);

    virtual ~LongShotWidget();
    LongShotWidget(const LongShotWidget &) = delete;
    LongShotWidget &operator=(const LongShotWidget &) = delete;

    virtual QWidget *window() = 0;
    // Device pixels: the grabs take exactly these.
    virtual void setShotDeviceRect(const QRect &deviceRect) = 0;
    virtual void setPathVars(const QMap<QString, QString> &vars) = 0;
    // Pins the stitched image and closes the window.
    virtual void pinToScreen() = 0;
    // A key the window's own shortcuts may take; true when it did.
    virtual bool execShortcut(const QKeySequence &sequence, bool isPress) = 0;

protected:
    LongShotWidget() = default;
};
