#include "customscreenshot.h"

#include <QDebug>
#include <QGuiApplication>
#include <QScreen>

namespace {

std::function<void()> &registeredPopup()
{
    static std::function<void()> popup;
    return popup;
}

} // namespace

void CustomScreenshot::registerPopup(std::function<void()> popup)
{
    registeredPopup() = std::move(popup);
}

void CustomScreenshot::popup()
{
    if (registeredPopup()) {
        registeredPopup()();
        return;
    }
    static bool warned = false;
    if (!warned) {
        warned = true;
        qWarning() << "[CustomScreenshot::popup] No custom screenshot window registered, nothing opened";
    }
}

QRect FitCustomShotRectToScreen(const QRect &rect)
{
    QScreen *screen = QGuiApplication::screenAt(rect.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return rect;
    const QRect area = screen->geometry();
    QRect fitted = rect;
    if (fitted.right() > area.right())
        fitted.moveRight(area.right());
    if (fitted.bottom() > area.bottom())
        fitted.moveBottom(area.bottom());
    if (fitted.left() < area.left())
        fitted.moveLeft(area.left());
    if (fitted.top() < area.top())
        fitted.moveTop(area.top());
    return fitted.intersected(area);
}
