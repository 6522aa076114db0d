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
    using Factory = std::function<LongShotWidget *(const QRect &rect)>;

    static void registerFactory(Factory factory);
    // A new window over the rectangle, without a parent, deleted when it
    // closes; null without a registered long screenshot.
    static LongShotWidget *create(const QRect &rect);

    virtual ~LongShotWidget();
    LongShotWidget(const LongShotWidget &) = delete;
    LongShotWidget &operator=(const LongShotWidget &) = delete;

    virtual QWidget *window() = 0;
    virtual void setShotRect(const QRect &rect) = 0;
    virtual void setPathVars(const QMap<QString, QString> &vars) = 0;
    // Pins the stitched image and closes the window.
    virtual void pinToScreen() = 0;
    // A key the window's own shortcuts may take; true when it did.
    virtual bool execShortcut(const QKeySequence &sequence, bool isPress) = 0;

protected:
    LongShotWidget() = default;
};
