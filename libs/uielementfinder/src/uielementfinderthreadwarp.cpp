#include "uielementfinderthreadwarp.h"

#include "zorscreenpixels.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDebug>
#include <QList>
#include <QSet>
#include <QMutex>
#include <QWaitCondition>

#include <atomic>
#include <utility>

namespace {

enum Kind {
    RectAtPoint = 1,
    ParentRect = 2,
    ChildRect = 3,
    SyncRectAtPoint = 4,
    Title = 5,
    ProcessName = 6,
    OnlyWindow = 7,
    ResetCache = 8,
};

// Workers told to stop whose threads may still be running; touched on the
// main thread only.
QSet<UiElementFinderThreadWarp *> &stoppedWorkers()
{
    static QSet<UiElementFinderThreadWarp *> workers;
    return workers;
}

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

qint64 positive(qint64 value)
{
    return value > 0 ? value : 0;
}

// A request owns its results: the caller and the worker each hold a
// reference, so neither can leave the other writing into freed memory.
struct Request
{
    int kind = 0;
    QPoint point;
    bool value = false;
    quint64 sequence = 0;
    qint64 posted = 0;
    bool waiting = false;
    bool done = false; // guarded by the state lock
    QRectF rect;
    QString text;
};
using RequestPtr = std::shared_ptr<Request>;

} // namespace

struct UiElementFinderWorkerState
{
    UiElementFinderParams params;
    UiElementFinderThreadWarp::FinderFactory factory;
    mutable QMutex lock;
    QWaitCondition changed;
    QList<RequestPtr> queue;
    RequestPtr inProgress;
    std::atomic<bool> running{true};
    bool hasFirstRect = false;
    QRectF firstRect;
    quint64 sequence = 0;

    RequestPtr makeRequest(int kind, const QPoint &point, bool value = false)
    {
        auto request = std::make_shared<Request>();
        request->kind = kind;
        request->point = point;
        request->value = value;
        request->sequence = ++sequence;
        request->posted = nowMs();
        return request;
    }

    void postAsync(int kind, const QPoint &point, bool value = false)
    {
        QMutexLocker locker(&lock);
        if (!running)
            return;
        // A burst of pointer moves keeps only the newest request of a kind.
        while (!queue.isEmpty() && queue.last()->kind == kind)
            queue.removeLast();
        queue.append(makeRequest(kind, point, value));
        changed.wakeAll();
    }

    // Waits at most timeoutMs: the caller is usually the GUI thread, and an
    // accessibility call can hang for seconds. A request given up on leaves
    // the queue, or is answered into nobody's hands.
    RequestPtr postAndWait(int kind, const QPoint &point, int timeoutMs)
    {
        QMutexLocker locker(&lock);
        RequestPtr request = makeRequest(kind, point);
        request->waiting = true;
        if (!running)
            return request;
        queue.append(request);
        changed.wakeAll();
        const QDeadlineTimer deadline(timeoutMs);
        while (running && !request->done) {
            if (!changed.wait(&lock, deadline))
                break;
        }
        if (!request->done && running) {
            qWarning() << "[UiElementFinderThreadWarp] No answer within" << timeoutMs << "ms, kind" << kind;
            queue.removeOne(request);
            request->waiting = false;
            changed.wakeAll();
        }
        return request;
    }

    bool hasWaitingRequest() const
    {
        if (inProgress && inProgress->waiting)
            return true;
        for (const RequestPtr &r : queue) {
            if (r->waiting)
                return true;
        }
        return false;
    }
};

UiElementFinderThreadWarp::UiElementFinderThreadWarp(const UiElementFinderParams &params)
    : UiElementFinderThreadWarp(params, [](const UiElementFinderParams &p) { return std::make_unique<UiElementFinder>(p); })
{
}

UiElementFinderThreadWarp::UiElementFinderThreadWarp(const UiElementFinderParams &params, FinderFactory factory)
    : QThread(nullptr), d(std::make_shared<UiElementFinderWorkerState>())
{
    d->params = params;
    d->factory = std::move(factory);
    start(QThread::InheritPriority);
    AsyncGetWinRectByPoint(params.initialPoint);
}

UiElementFinderThreadWarp::~UiElementFinderThreadWarp()
{
    stoppedWorkers().remove(this);
    disconnect(this, nullptr, nullptr, nullptr);
    stop();
    if (!wait(1000)) {
        qWarning() << "[UiElementFinderThreadWarp::~UiElementFinderThreadWarp] Thread did not exit, possible deadlock";
        // The worker is inside an accessibility call, which has its own
        // time-out; a running QThread must not be destroyed.
        wait();
    }
}

void UiElementFinderThreadWarp::AsyncGetWinRectByPoint(const QPoint &point)
{
    d->postAsync(RectAtPoint, point);
}

void UiElementFinderThreadWarp::AsyncGetParantWinRect(const QPoint &point)
{
    d->postAsync(ParentRect, point);
}

void UiElementFinderThreadWarp::AsyncGetChildWinRect(const QPoint &point)
{
    d->postAsync(ChildRect, point);
}

void UiElementFinderThreadWarp::setIsOnlyWindow(bool onlyWindow)
{
    d->postAsync(OnlyWindow, QPoint(), onlyWindow);
}

void UiElementFinderThreadWarp::resetCache()
{
    d->postAsync(ResetCache, QPoint());
}

namespace {

// The caller keeps its own reference to the state: the thread object may be
// deleted from another thread while this call still waits for its answer.
Request answerOf(std::shared_ptr<UiElementFinderWorkerState> state, int kind, const QPoint &point)
{
    const RequestPtr request = state->postAndWait(kind, point, UiElementFinderThreadWarp::kAnswerTimeoutMs);
    QMutexLocker locker(&state->lock);
    return *request;
}

} // namespace

QRectF UiElementFinderThreadWarp::SyncGetWinRectByPoint(const QPoint &point)
{
    return answerOf(d, SyncRectAtPoint, point).rect;
}

QString UiElementFinderThreadWarp::GetWinTitle(const QPoint &point)
{
    return answerOf(d, Title, point).text;
}

QString UiElementFinderThreadWarp::GetWinProcessName(const QPoint &point)
{
    return answerOf(d, ProcessName, point).text;
}

bool UiElementFinderThreadWarp::getFirstRect(QRectF *rect) const
{
    QMutexLocker locker(&d->lock);
    if (!d->hasFirstRect || !rect)
        return false;
    *rect = d->firstRect;
    return true;
}

int UiElementFinderThreadWarp::queuedRequestCount() const
{
    QMutexLocker locker(&d->lock);
    return d->queue.size();
}

void UiElementFinderThreadWarp::stop()
{
    QMutexLocker locker(&d->lock);
    // Waiting callers get their answers first.
    while (d->running && d->hasWaitingRequest())
        d->changed.wait(&d->lock);
    d->queue.clear();
    d->running = false;
    d->changed.wakeAll();
}

void UiElementFinderThreadWarp::StopAndDeleteLater()
{
    disconnect(this, nullptr, nullptr, nullptr);
    stop();
    connect(this, &QThread::finished, this, &QObject::deleteLater, Qt::UniqueConnection);
    if (isFinished()) {
        deleteLater();
        return;
    }
    // The deferred delete needs a running event loop; when the application
    // ends first, its clean-up joins the thread instead.
    static const bool registered = [] {
        qAddPostRoutine(&UiElementFinderThreadWarp::finishStoppedWorkers);
        return true;
    }();
    Q_UNUSED(registered);
    stoppedWorkers().insert(this);
}

void UiElementFinderThreadWarp::finishStoppedWorkers()
{
    const QSet<UiElementFinderThreadWarp *> workers = std::exchange(stoppedWorkers(), {});
    for (UiElementFinderThreadWarp *worker : workers)
        delete worker; // its destructor waits for the thread
}

void UiElementFinderThreadWarp::run()
{
    // The state is shared with the thread object; this copy keeps it alive
    // for as long as the loop runs.
    const std::shared_ptr<UiElementFinderWorkerState> state = d;
    std::unique_ptr<UiElementFinder> finder = state->factory(state->params);
    const QPoint origin = state->params.origin;
    while (true) {
        RequestPtr request;
        {
            QMutexLocker locker(&state->lock);
            while (state->running && state->queue.isEmpty())
                state->changed.wait(&state->lock);
            if (!state->running)
                break;
            request = state->queue.takeFirst();
            state->inProgress = request;
        }
        const qint64 t1 = nowMs();
        const qint64 queueWaitMs = positive(t1 - request->posted);
        // The finder speaks the server's device pixels; the answer goes back
        // as the scene's logical coordinates with its edges kept exact.
        const QPoint global = zorDeviceFromLogical(request->point + origin);
        QRect device;
        QString text;
        switch (request->kind) {
        case RectAtPoint:
        case SyncRectAtPoint:
            device = finder->WinGetWinRectByPoint(global.x(), global.y());
            break;
        case ParentRect:
        case ChildRect:
            device = request->kind == ParentRect ? finder->WinGetParantWinRect(global.x(), global.y())
                                                 : finder->WinGetChildWinRect(global.x(), global.y());
            if (!device.isValid())
                device = finder->WinGetWinRectByPoint(global.x(), global.y());
            break;
        case Title:
            text = finder->GetWinTitle(zorDeviceFromLogical(request->point));
            break;
        case ProcessName:
            text = finder->GetWinProcessName(zorDeviceFromLogical(request->point));
            break;
        case OnlyWindow:
            finder->setIsOnlyWindow(request->value);
            break;
        default:
            break;
        }
        const QRectF rect = device.isValid() ? zorExactLogicalFromDevice(device).translated(-QPointF(origin)) : QRectF();
        {
            QMutexLocker locker(&state->lock);
            if (request->kind == RectAtPoint && !state->hasFirstRect) {
                state->hasFirstRect = true;
                state->firstRect = rect;
            }
            request->rect = rect;
            request->text = text;
            request->done = true;
            state->inProgress.reset();
            state->changed.wakeAll();
        }
        if (request->kind >= RectAtPoint && request->kind <= ChildRect) {
            const qint64 t2 = nowMs();
            emit sigNewRectDetected(rect, request->point, request->sequence, queueWaitMs, positive(t2 - t1),
                                    positive(t2 - request->posted));
        }
    }
    // No log line here: a stopped worker often ends while the application
    // (or a test run's logger) is being torn down, and a message from this
    // thread then races the message handler's teardown.
    finder.reset();
}
