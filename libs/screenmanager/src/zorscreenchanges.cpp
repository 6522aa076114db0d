#include "zorscreenchanges.h"

#include "zornamedscreenfactors_p.h"
#include "zorrandrwatch_x11_p.h"
#include "zorscreenmanager.h"

#include <QDebug>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

namespace {

// Lets a burst of events (a layout change brings several) settle into one
// re-read.
constexpr int kSettleMs = 100;

QPointer<ZorScreenChanges> g_changes;

QString layoutText()
{
    QStringList parts;
    for (const ZorScreen &screen : ZorScreenManager::instance()->screenList())
        parts << screen.toString() + zorRectText(screen.availableGeometry());
    return parts.join(QLatin1Char(';'));
}

} // namespace

ZorScreenChanges *ZorScreenChanges::instance()
{
    if (!g_changes)
        g_changes = new ZorScreenChanges;
    return g_changes;
}

ZorScreenChanges::ZorScreenChanges() : QObject(QCoreApplication::instance())
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMs);
    connect(&m_settle, &QTimer::timeout, this, &ZorScreenChanges::refreshNow);
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    zorWatchRandrChanges([this] { scheduleRefresh(); });
    // First of the program's listeners: a screen plugged in after the start
    // takes its ratio before anything reads it.
    connect(app, &QGuiApplication::screenAdded, this, [this](QScreen *screen) {
        zorGiveNamedScreenFactor(screen);
        followQtScreen(screen);
        scheduleRefresh();
    });
    connect(app, &QGuiApplication::screenRemoved, this, &ZorScreenChanges::scheduleRefresh);
    connect(app, &QGuiApplication::primaryScreenChanged, this, &ZorScreenChanges::scheduleRefresh);
    for (QScreen *screen : QGuiApplication::screens())
        followQtScreen(screen);
}

void ZorScreenChanges::followQtScreen(QScreen *screen)
{
    connect(screen, &QScreen::geometryChanged, this, &ZorScreenChanges::scheduleRefresh);
    connect(screen, &QScreen::availableGeometryChanged, this, &ZorScreenChanges::scheduleRefresh);
}

void ZorScreenChanges::scheduleRefresh()
{
    m_settle.start();
}

void ZorScreenChanges::refreshNow()
{
    if (!ZorScreenManager::isInited())
        return;
    const QString before = layoutText();
    ZorScreenManager::instance()->refresh();
    const QString after = layoutText();
    if (after == before)
        return;
    qInfo().noquote() << "[ZorScreenChanges] Screens changed:" << after;
    emit screensChanged();
}
