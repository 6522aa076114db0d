#pragma once

#include "zorabstractshot.h"

#include <QPixmap>
#include <QPoint>
#include <QRect>

#include <memory>

class UiElementFinder;

// A capture of a fixed desktop rectangle without any selection interface,
// finished at once by one action; lives within one command call. The window
// list is taken with the image, so "title" and "process" name the window
// under the centre as it was then.
class ScreenShotDirect : public ZorAbstractShot
{
public:
    // Grabs the rectangle of device pixels (without the cursor), also one
    // whose edges whole logical pixels do not hold. finder: the window lookup
    // to use in place of the system's (tests).
    explicit ScreenShotDirect(const QRect &deviceRect, std::unique_ptr<UiElementFinder> finder = nullptr);
    ~ScreenShotDirect() override;

    QPixmap getRawPixmap(bool saveHistory) override;
    QPainterPath getShotPath() override;
    QRect getScreenCutRect() override;
    QRect getScreenCutDeviceRect() override;
    QString getPathVar(QString name, bool *ok) override;
    // The action, then its usage event with "RunFrom" "Direct".
    void runAction(int action) override;

    // Saves straight to a path template (numeric suffix on a name conflict,
    // no notification). False, logged and reported, when nothing was saved.
    bool saveToPath(const QString &pathTemplate);

private:
    QPixmap m_pixmap;
    QRect m_deviceRect;
    // Whole logical pixels, for the outline and the size's names.
    QRect m_screenCutRect;
    std::unique_ptr<UiElementFinder> m_finder;
};
