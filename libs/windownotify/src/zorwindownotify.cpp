#include "zorwindownotify.h"

#include "zorwindowsource_x11_p.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

ZorWindowSource::~ZorWindowSource() = default;

class ZorWindowNotifyPrivate
{
public:
    quint64 activeWindowId = 0;
    qint64 activeProcessId = 0;
    QString activeProcessPath;
    QString activeProcessName;
    bool *enhanceUIDetection = nullptr;
    ZorWindowNotify *owner = nullptr;
    // Sources without change events are polled; the desktop's wakes the
    // watcher only when the window manager changes the front window.
    QTimer pollTimer;
    std::unique_ptr<QSocketNotifier> changeNotifier;
};

namespace {

ZorWindowNotify *s_instance = nullptr;

std::unique_ptr<ZorWindowSource> &windowSource()
{
    static std::unique_ptr<ZorWindowSource> source;
    if (!source)
        source = zorCreateDesktopWindowSource();
    return source;
}

} // namespace

ZorWindowNotify::ZorWindowNotify() : d(std::make_unique<ZorWindowNotifyPrivate>())
{
    d->owner = this;
    connect(&d->pollTimer, &QTimer::timeout, this, &ZorWindowNotify::poll, Qt::DirectConnection);
    d->pollTimer.setInterval(300);
}

ZorWindowNotify::~ZorWindowNotify()
{
    if (s_instance == this)
        s_instance = nullptr;
}

ZorWindowNotify *ZorWindowNotify::instance()
{
    if (!s_instance) {
        auto *notify = new ZorWindowNotify;
        notify->followSource();
        notify->readFront();
        s_instance = notify;
        if (QCoreApplication *app = QCoreApplication::instance())
            connect(app, &QCoreApplication::aboutToQuit, notify, &QObject::deleteLater);
    }
    return s_instance;
}

quint64 ZorWindowNotify::activeWindowId() const { return d->activeWindowId; }
qint64 ZorWindowNotify::activeProcessId() const { return d->activeProcessId; }
QString ZorWindowNotify::activeProcessPath() const { return d->activeProcessPath; }
QString ZorWindowNotify::activeProcessName() const { return d->activeProcessName; }

void ZorWindowNotify::refreshActiveWindow() { readFront(); }

void ZorWindowNotify::readFront()
{
    poll();
    // Reading the list takes replies, behind which change events may wait
    // unseen by the notifier; a few turns settle a burst of changes.
    for (int turn = 0; turn < 8 && d->changeNotifier && windowSource()->takeChanges(); ++turn)
        poll();
}

void ZorWindowNotify::setEnhanceUIDetection(bool *enabled) { instance()->d->enhanceUIDetection = enabled; }

void ZorWindowNotify::setEnhancePinTopmost(QSet<quint64> (*)()) {}

void ZorWindowNotify::setWindowSource(std::unique_ptr<ZorWindowSource> source)
{
    if (s_instance)
        s_instance->d->changeNotifier.reset();
    windowSource() = std::move(source);
    if (s_instance)
        s_instance->followSource();
}

void ZorWindowNotify::followSource()
{
    d->changeNotifier.reset();
    const int descriptor = windowSource()->changeDescriptor();
    if (descriptor < 0) {
        d->pollTimer.start();
        return;
    }
    d->pollTimer.stop();
    d->changeNotifier = std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read);
    connect(d->changeNotifier.get(), &QSocketNotifier::activated, this, [this] {
        if (windowSource()->takeChanges())
            readFront();
    });
}

void ZorWindowNotify::poll()
{
    const std::optional<QVector<ZorWindowEntry>> windows = windowSource()->windowsFrontToBack();
    if (!windows)
        return;
    const ZorWindowEntry *front = nullptr;
    for (const ZorWindowEntry &entry : *windows) {
        if (entry.layer == 0 && entry.windowId > 0 && entry.processId > 0) {
            front = &entry;
            break;
        }
    }
    if (!front) {
        const bool hadWindow = d->activeWindowId != 0;
        const bool hadProcess =
            d->activeProcessId != 0 || !d->activeProcessPath.isEmpty() || !d->activeProcessName.isEmpty();
        d->activeWindowId = 0;
        d->activeProcessId = 0;
        d->activeProcessPath.clear();
        d->activeProcessName.clear();
        if (hadWindow)
            emit activeWindowChanged();
        if (hadProcess)
            emit activeProcessChanged();
        return;
    }
    const ZorWindowEntry entry = *front;
    if (entry.windowId != d->activeWindowId) {
        d->activeWindowId = entry.windowId;
        emit activeWindowChanged();
    }
    if (entry.processId != d->activeProcessId) {
        d->activeProcessId = entry.processId;
        d->activeProcessPath = windowSource()->processPath(entry.processId);
        const int slash = d->activeProcessPath.lastIndexOf(QLatin1Char('/'));
        d->activeProcessName = d->activeProcessPath.mid(slash + 1);
        emit activeProcessChanged();
    }
}
