#include "pinwindowroute.h"

#include <QDebug>

#include <memory>

namespace {

std::unique_ptr<PinWindowRoute> &current()
{
    static std::unique_ptr<PinWindowRoute> route;
    return route;
}

// The stand-in: no pin manager yet, so no pin is ever open.
class NoPinWindowRoute : public PinWindowRoute
{
};

} // namespace

PinWindowRoute *PinWindowRoute::instance()
{
    if (!current())
        current() = std::make_unique<NoPinWindowRoute>();
    return current().get();
}

void PinWindowRoute::registerInstance(PinWindowRoute *route)
{
    current().reset(route);
}

void PinWindowRoute::release()
{
    current().reset();
}

PinWindowRoute::~PinWindowRoute() = default;

QList<QWidget *> PinWindowRoute::pinWindowList() const
{
    return {};
}

QWidget *PinWindowRoute::LoadPinWindowFromMimeData(const QMimeData *, bool *ok)
{
    if (ok)
        *ok = false;
    if (!m_creationWarned) {
        m_creationWarned = true;
        qWarning() << "[PinWindowRoute::LoadPinWindowFromMimeData] No pin manager registered, no pin created";
    }
    return nullptr;
}

bool PinWindowRoute::LoadPinWindowFromMimeDataThen(const QMimeData *data, PinMade made)
{
    bool ok = false;
    QWidget *pin = LoadPinWindowFromMimeData(data, &ok);
    if (pin && made)
        made(pin);
    return ok;
}

QWidget *PinWindowRoute::findPinWindowUnderPoint(const QPoint &) const
{
    return nullptr;
}

void PinWindowRoute::initPinWindow() {}

bool PinWindowRoute::restoreLastClosed()
{
    return false;
}

void PinWindowRoute::focusTopmostVisiblePin(bool) {}

void PinWindowRoute::closeAllPinWindow() {}

void PinWindowRoute::removeAllHistoryPinWindowRecord() {}

void PinWindowRoute::removeAllPinWindowOnScreen() {}

void PinWindowRoute::hideAllPinWindow(bool, const QList<QWidget *> &) {}

bool PinWindowRoute::isHideAllPinWindow() const
{
    return false;
}

void PinWindowRoute::triggerPinGroupSwitch() {}

QList<QWidget *> PinWindowRoute::selectedWindows() const
{
    return {};
}

bool PinWindowRoute::getMousePenetration(QWidget *) const
{
    return false;
}

void PinWindowRoute::setMousePenetration(QWidget *, bool) {}

int PinWindowRoute::displayMode(QWidget *) const
{
    return 0;
}

void PinWindowRoute::setDisplayMode(QWidget *, int, const QPoint &) {}

QPixmap PinWindowRoute::getExportPixmap(QWidget *) const
{
    return QPixmap();
}

void PinWindowRoute::destoryPinNoConfirm(QWidget *) {}

void PinWindowRoute::translate(QWidget *, bool) {}
