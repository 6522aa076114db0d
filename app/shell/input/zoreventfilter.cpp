#include "zoreventfilter.h"

#include "zorquit.h"
#include "zorshellslots.h"
#include "zorwindowfocus.h"

#include <QEvent>
#include <QFileOpenEvent>
#include <QUrl>

namespace {

ImeWindowChecker *gRunningChecker = nullptr;

std::function<bool()> &raiseFunction()
{
    static std::function<bool()> raise = [] { return checkAndRaiseIMEWindow(); };
    return raise;
}

} // namespace

ZorEventFilter::ZorEventFilter(QObject *parent) : QObject(parent) {}

ZorEventFilter::~ZorEventFilter() = default;

bool ZorEventFilter::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Quit:
        if (shellSlots().hasLongShotWidget && shellSlots().hasLongShotWidget()) {
            event->accept();
            return true;
        }
        // The session manager's quit (a logout) takes the one bounded quit,
        // not Qt's bare end of the event loop.
        requestQuit();
        return true;
    case QEvent::FileOpen: {
        const QUrl url = static_cast<QFileOpenEvent *>(event)->url();
        if (!url.isEmpty() && shellSlots().onUrlHandler)
            shellSlots().onUrlHandler(url.toString());
        break;
    }
    case QEvent::InputMethod:
        ImeWindowChecker::startIfIdle();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

ImeWindowChecker::ImeWindowChecker(QObject *parent) : QTimer(parent)
{
    connect(this, &QTimer::timeout, this, &ImeWindowChecker::check);
}

ImeWindowChecker::~ImeWindowChecker()
{
    if (gRunningChecker == this)
        gRunningChecker = nullptr;
}

void ImeWindowChecker::check()
{
    ++m_ticks;
    const bool raised = raiseFunction()();
    if (raised || m_ticks > kMaxTicks) {
        stop();
        if (gRunningChecker == this)
            gRunningChecker = nullptr;
        deleteLater();
    }
}

ImeWindowChecker *ImeWindowChecker::running()
{
    return gRunningChecker;
}

void ImeWindowChecker::startIfIdle()
{
    if (gRunningChecker)
        return;
    gRunningChecker = new ImeWindowChecker;
    gRunningChecker->start(kIntervalMs);
}

void ImeWindowChecker::setRaiseFunction(std::function<bool()> raise)
{
    raiseFunction() = raise ? std::move(raise) : [] { return checkAndRaiseIMEWindow(); };
}
