#include "zorpixelratio.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

// The designed size of the interface is a 96 DPI screen.
constexpr double kBaseDpi = 96.0;

QScreen *screenAt(QPoint point)
{
    QScreen *screen = QGuiApplication::screenAt(point);
    return screen ? screen : QGuiApplication::primaryScreen();
}

double platformPixelRatio(const QPoint &point)
{
    return getPixelRatio(point);
}

std::function<double(const QPoint &)> &pixelRatioSource()
{
    static std::function<double(const QPoint &)> source = platformPixelRatio;
    return source;
}

} // namespace

namespace ZorStyle {
namespace Detail {
double pixelRatioForDpi(double logicalDpi)
{
    return logicalDpi / kBaseDpi;
}
} // namespace Detail
} // namespace ZorStyle

double getPixelRatio(const QScreen *screen)
{
    return screen ? ZorStyle::Detail::pixelRatioForDpi(screen->logicalDotsPerInch()) : 1.0;
}

double getPixelRatio(const QWidget *widget)
{
    return getPixelRatio(widget->screen());
}

double getPixelRatio()
{
    return getPixelRatio(QGuiApplication::primaryScreen());
}

double getPixelRatio(QPoint point)
{
    return getPixelRatio(screenAt(point));
}

double getPixelRatio(QRect rect)
{
    return getPixelRatio(rect.center());
}

double getDevicePixelRatio(const QScreen *screen)
{
    return screen ? screen->devicePixelRatio() : 1.0;
}

double getDevicePixelRatio(const QWidget *widget)
{
    return getDevicePixelRatio(widget->screen());
}

double getDevicePixelRatio()
{
    return getDevicePixelRatio(QGuiApplication::primaryScreen());
}

double getDevicePixelRatio(QPoint point)
{
    return getDevicePixelRatio(screenAt(point));
}

double getDevicePixelRatio(QRect rect)
{
    return getDevicePixelRatio(rect.center());
}

double screenPixelRatioAt(QPoint point)
{
    return pixelRatioSource()(point);
}

void setScreenPixelRatioSourceForTests(std::function<double(const QPoint &)> source)
{
    pixelRatioSource() = source ? std::move(source) : platformPixelRatio;
}

QRect virtualDesktopRect(const QRect &fallback)
{
    QRect whole;
    for (QScreen *screen : QGuiApplication::screens())
        whole |= screen->geometry();
    return whole.isEmpty() ? fallback : whole;
}

QPoint visibleCentre(const QRect &rect)
{
    const QRect shown = rect & virtualDesktopRect(rect);
    return shown.isEmpty() ? rect.center() : shown.center();
}
