#pragma once

#include "zorsystemutils_export.h"

#include <QMutex>
#include <QObject>

#include <functional>

// The process-wide gate for screen access: one guarded operation at a time,
// nothing while the session cannot be captured, and a pause after a failed or
// slow call so a stuck capture path is not hammered.
class ZORSYSTEMUTILS_EXPORT ScreenCaptureProtection : public QObject
{
    Q_OBJECT
public:
    enum Operation : qint32 {
        PermissionCheck = 0,
        Capture = 1,
    };

    enum SuspensionReason : qint32 {
        SessionInactive = 1,
        ScreenLocked = 2,
        SystemSleeping = 4,
    };

    // Monotonic milliseconds. Tests pass their own clock; the default is a
    // QElapsedTimer started in the constructor.
    using Clock = std::function<qint64()>;

    explicit ScreenCaptureProtection(QObject *parent = nullptr, Clock clock = Clock());
    ~ScreenCaptureProtection() override;

    static ScreenCaptureProtection *instance();

    void setSuspended(SuspensionReason reason, bool suspended);
    bool isAvailable() const;
    // True: the caller may touch the screen and must call finish() once.
    bool tryBegin(Operation operation, const char *source);
    void finish(bool success);

Q_SIGNALS:
    void sigCaptureInterrupted();

private:
    qint64 now() const;
    void extendBlock(qint64 until);

    mutable QMutex m_mutex;
    Clock m_clock;
    qint32 m_reasons = 0;
    qint64 m_blockedUntil = 0;
    qint64 m_operationStart = 0;
    qint64 m_lastCaptureLog = -1;
    bool m_logged = false;
    bool m_busy = false;
    Operation m_operation = PermissionCheck;
    const char *m_source = "Unknown";
};

// Ends a granted guarded operation on every way out of a scope.
class ZORSYSTEMUTILS_EXPORT ZorCaptureScope
{
public:
    ZorCaptureScope(ScreenCaptureProtection::Operation operation, const char *source,
                    ScreenCaptureProtection *guard = ScreenCaptureProtection::instance());
    ~ZorCaptureScope();
    ZorCaptureScope(const ZorCaptureScope &) = delete;
    ZorCaptureScope &operator=(const ZorCaptureScope &) = delete;

    bool granted() const { return m_granted; }
    void setSuccess(bool success) { m_success = success; }
    bool success() const { return m_success; }

private:
    ScreenCaptureProtection *m_guard;
    bool m_granted = false;
    bool m_success = false;
};
