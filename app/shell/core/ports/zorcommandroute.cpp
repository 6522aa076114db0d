#include "zorcommandroute.h"

#include <QDebug>

#include <memory>

namespace {

std::unique_ptr<ZorCommandRoute> &current()
{
    static std::unique_ptr<ZorCommandRoute> route;
    return route;
}

// The stand-in: no command object yet.
class NoCommandRoute : public ZorCommandRoute
{
};

} // namespace

ZorCommandRoute *ZorCommandRoute::instance()
{
    if (!current())
        current() = std::make_unique<NoCommandRoute>();
    return current().get();
}

void ZorCommandRoute::registerInstance(ZorCommandRoute *route)
{
    current().reset(route);
}

void ZorCommandRoute::release()
{
    current().reset();
}

ZorCommandRoute::~ZorCommandRoute() = default;

void ZorCommandRoute::warnUnregistered(const char *what) const
{
    const QString name = QLatin1String(what);
    if (m_warned.contains(name))
        return;
    m_warned.insert(name);
    qWarning().noquote() << QStringLiteral("[ZorCommandRoute] %1: no command object registered").arg(name);
}

void ZorCommandRoute::reportFeatureUsed(int)
{
    warnUnregistered("reportFeatureUsed");
}

void ZorCommandRoute::reportScreenShotFinished(const QJsonObject &)
{
    warnUnregistered("reportScreenShotFinished");
}

bool ZorCommandRoute::startedFromShortcutOrScript() const
{
    warnUnregistered("startedFromShortcutOrScript");
    return false;
}

QKeySequence ZorCommandRoute::viewShortcut(int) const
{
    warnUnregistered("viewShortcut");
    return {};
}

QString ZorCommandRoute::viewShortcutText(int) const
{
    warnUnregistered("viewShortcutText");
    return {};
}

bool ZorCommandRoute::runViewShortcut(const QKeySequence &, QObject *, bool)
{
    warnUnregistered("runViewShortcut");
    return false;
}

bool ZorCommandRoute::rejectsViewAutoRepeat(const QKeyEvent *, bool) const
{
    warnUnregistered("rejectsViewAutoRepeat");
    return false;
}
