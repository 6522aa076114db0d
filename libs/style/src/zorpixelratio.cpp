#include "zorpixelratio.h"

#include <QFont>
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

} // namespace

bool usingQtScaleOnly()
{
    static const bool scaled = [] {
        bool ok = false;
        const double factor = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
        return ok && factor > 0 && !qFuzzyCompare(factor, 1.0);
    }();
    return scaled;
}

void countPointsAtDesignedSize()
{
    if (!usingQtScaleOnly())
        return;
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi);
    QFont font = QGuiApplication::font();
    if (font.pointSizeF() > 0) {
        font.setPixelSize(qRound(font.pointSizeF() * kBaseDpi / 72.0));
        QGuiApplication::setFont(font);
    }
}

void countPointsAtScreenFactors()
{
    if (qEnvironmentVariableIsEmpty("QT_SCREEN_SCALE_FACTORS"))
        return;
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
}

namespace ZorStyle {
namespace Detail {
double pixelRatioForDpi(double logicalDpi, double qtRatio, bool qtScalesAll)
{
    const double asked = logicalDpi / kBaseDpi;
    if (qtScalesAll)
        return 1.0;
    if (qtRatio <= 1.0)
        return asked;
    return std::max(1.0, asked);
}
} // namespace Detail
} // namespace ZorStyle

double getPixelRatio(const QScreen *screen)
{
    return screen ? ZorStyle::Detail::pixelRatioForDpi(screen->logicalDotsPerInch(), screen->devicePixelRatio(),
                                                       usingQtScaleOnly())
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
