#include "zornamedscreenfactors_p.h"

#include <QDebug>
#include <QGuiApplication>
#include <QScreen>

#include <private/qguiapplication_p.h>
#include <private/qhighdpiscaling_p.h>
#include <qpa/qplatformscreen.h>

QMap<QString, qreal> zorNamedScreenFactors(const QString &list)
{
    QMap<QString, qreal> factors;
    for (const QString &entry : list.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int equals = entry.lastIndexOf(QLatin1Char('='));
        if (equals <= 0)
            continue;
        bool ok = false;
        const qreal factor = entry.mid(equals + 1).toDouble(&ok);
        if (ok && factor > 0)
            factors.insert(entry.left(equals), factor);
    }
    return factors;
}

bool zorGiveNamedScreenFactor(QScreen *screen)
{
    if (!screen || screen->name().isEmpty() || QCoreApplication::testAttribute(Qt::AA_DisableHighDpiScaling))
        return false;
    static const QMap<QString, qreal> named = zorNamedScreenFactors(qEnvironmentVariable("QT_SCREEN_SCALE_FACTORS"));
    const auto it = named.constFind(screen->name());
    if (it == named.cend())
        return false;
    // Qt's ratio of a screen: its own factor times the global one
    // (QT_SCALE_FACTOR) times the platform's ratio.
    static const qreal global = [] {
        bool ok = false;
        const qreal factor = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
        return ok && factor > 0 ? factor : 1.0;
    }();
    const qreal platform = screen->handle() ? screen->handle()->devicePixelRatio() : 1.0;
    const qreal before = screen->devicePixelRatio();
    if (qFuzzyCompare(before, *it * global * platform))
        return false;
    QHighDpiScaling::setScreenFactor(screen, *it);
    QGuiApplicationPrivate::resetCachedDevicePixelRatio();
    qInfo().noquote() << "[ZorScreenChanges] Screen" << screen->name() << "added at ratio" << before << "takes its named ratio"
                      << screen->devicePixelRatio() << "geometry" << screen->geometry();
    return true;
}
