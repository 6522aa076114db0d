#include "zorpixelratio.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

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

// The scale Qt gives every screen (QT_SCALE_FACTOR), read as Qt reads it.
// Qt reports a screen's logical DPI divided by the screen's own factor, not
// by this one.
double qtGlobalScaleFactor()
{
    static const double factor = [] {
        bool ok = false;
        const double value = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
        return ok && value > 0 ? value : 1.0;
    }();
    return factor;
}

} // namespace

namespace ZorStyle {
namespace Detail {
double pixelRatioForDpi(double logicalDpi, double qtRatio, double qtGlobalFactor)
{
    const double asked = logicalDpi / kBaseDpi;
    if (qtRatio <= 1.0)
        return asked;
    return std::max(1.0, asked / std::max(1.0, qtGlobalFactor));
}
} // namespace Detail
} // namespace ZorStyle

double getPixelRatio(const QScreen *screen)
{
    return screen ? ZorStyle::Detail::pixelRatioForDpi(screen->logicalDotsPerInch(), screen->devicePixelRatio(),
                                                       qtGlobalScaleFactor())
                  : 1.0;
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
