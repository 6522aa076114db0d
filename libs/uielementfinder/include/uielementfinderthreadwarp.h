#pragma once

#include "uielementfinder.h"
#include "uielementfinder_export.h"

#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QThread>

#include <functional>
#include <memory>

struct UiElementFinderWorkerState;

// Runs a UiElementFinder on a thread of its own. Rectangle queries answer by
// sigNewRectDetected; title, process name and SyncGetWinRectByPoint wait at
// most kAnswerTimeoutMs and answer empty after that. Rectangle queries take
// logical points relative to params.origin and answer in the same
// coordinates, each edge exactly on the device pixel edge the finder found
// (a fraction of a logical pixel where the ratio does not divide it); title
// and process name take global logical points.
class UIELEMENTFINDER_EXPORT UiElementFinderThreadWarp : public QThread
{
    Q_OBJECT
public:
    static constexpr int kAnswerTimeoutMs = 1000;

    using FinderFactory = std::function<std::unique_ptr<UiElementFinder>(const UiElementFinderParams &)>;

    explicit UiElementFinderThreadWarp(const UiElementFinderParams &params);
    // Tests hand in a finder of their own.
    UiElementFinderThreadWarp(const UiElementFinderParams &params, FinderFactory factory);
    ~UiElementFinderThreadWarp() override;

    void AsyncGetWinRectByPoint(const QPoint &point);
    void AsyncGetParantWinRect(const QPoint &point);
    void AsyncGetChildWinRect(const QPoint &point);
    void setIsOnlyWindow(bool onlyWindow);
    void resetCache();
    QRectF SyncGetWinRectByPoint(const QPoint &point);
    QString GetWinTitle(const QPoint &point);
    QString GetWinProcessName(const QPoint &point);
    bool getFirstRect(QRectF *rect) const;
    void StopAndDeleteLater();

    // Requests posted and not yet taken by the worker.
    UIELEMENTFINDER_TESTS_EXPORT int queuedRequestCount() const;
    // Waits for and deletes every worker stopped by StopAndDeleteLater whose
    // thread has not ended yet. Runs when the application object goes away,
    // so no worker thread outlives it.
    UIELEMENTFINDER_TESTS_EXPORT static void finishStoppedWorkers();

Q_SIGNALS:
    void sigNewRectDetected(QRectF rect, QPoint point, quint64 sequence, qint64 queueWaitMs, qint64 detectionMs,
                            qint64 totalMs);

protected:
    void run() override;

private:
    void stop();
    std::shared_ptr<UiElementFinderWorkerState> d;
};
