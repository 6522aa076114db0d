#include "screencaptureprotection.h"

#include <QDebug>
#include <QElapsedTimer>

#include <algorithm>
#include <memory>

namespace {
constexpr qint64 kCoolDownMs = 2000;
constexpr qint64 kSlowCallMs = 2000;
constexpr qint64 kBlockMs = 5000;
constexpr qint64 kCaptureLogIntervalMs = 60000;
} // namespace

ScreenCaptureProtection::ScreenCaptureProtection(QObject *parent, Clock clock)
    : QObject(parent), m_clock(std::move(clock))
{
    if (!m_clock) {
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        m_clock = [timer] { return timer->elapsed(); };
    }
}

ScreenCaptureProtection::~ScreenCaptureProtection() = default;

ScreenCaptureProtection *ScreenCaptureProtection::instance()
{
    static ScreenCaptureProtection guard(nullptr);
    return &guard;
}

qint64 ScreenCaptureProtection::now() const
{
    return m_clock();
}

void ScreenCaptureProtection::extendBlock(qint64 until)
{
    // A cool-down never shortens a longer block already in force.
    m_blockedUntil = std::max(m_blockedUntil, until);
}

void ScreenCaptureProtection::setSuspended(SuspensionReason reason, bool suspended)
{
    qint32 oldReasons = 0;
    {
        QMutexLocker lock(&m_mutex);
        oldReasons = m_reasons;
        const qint32 newReasons = suspended ? (oldReasons | reason) : (oldReasons & ~reason);
        if (newReasons == oldReasons)
            return;
        m_reasons = newReasons;
        if (newReasons == 0)
            extendBlock(now() + kCoolDownMs);
        qInfo().noquote() << "[ScreenCaptureProtection::setSuspended] Session state changed reasons=" << newReasons;
    }
    if (oldReasons == 0)
        emit sigCaptureInterrupted();
}

bool ScreenCaptureProtection::isAvailable() const
{
    QMutexLocker lock(&m_mutex);
    return m_reasons == 0 && now() >= m_blockedUntil;
}

bool ScreenCaptureProtection::tryBegin(Operation operation, const char *source)
{
    QMutexLocker lock(&m_mutex);
    const qint64 t = now();
    if (m_busy || m_reasons != 0 || t < m_blockedUntil)
        return false;
    m_busy = true;
    m_operation = operation;
    m_source = source ? source : "Unknown";
    m_operationStart = t;
    if (operation == PermissionCheck) {
        m_logged = true;
        qDebug().noquote() << "[ScreenCaptureProtection::tryBegin] Permission check started source=" << m_source;
    } else {
        m_logged = m_lastCaptureLog < 0 || t - m_lastCaptureLog >= kCaptureLogIntervalMs;
        if (operation == Capture && m_logged)
            m_lastCaptureLog = t;
        if (m_logged)
            qInfo().noquote() << "[ScreenCaptureProtection::tryBegin] Capture started source=" << m_source;
    }
    return true;
}

void ScreenCaptureProtection::finish(bool success)
{
    {
        QMutexLocker lock(&m_mutex);
        if (!m_busy)
            return;
        const qint64 t = now();
        const qint64 elapsed = t - m_operationStart;
        if (success && elapsed < kSlowCallMs) {
            if (m_operation == PermissionCheck)
                qDebug().noquote() << "[ScreenCaptureProtection::finish] Permission check finished source=" << m_source
                                   << "elapsedMs=" << elapsed;
            else if (m_logged)
                qInfo().noquote() << "[ScreenCaptureProtection::finish] Capture finished source=" << m_source
                                  << "elapsedMs=" << elapsed;
            m_busy = false;
            return;
        }
        extendBlock(t + kBlockMs);
        qWarning().noquote() << "[ScreenCaptureProtection::finish] Screen access suspended after failed or slow call source="
                             << m_source << "success=" << (success ? "true" : "false") << "elapsedMs=" << elapsed;
        m_busy = false;
    }
    emit sigCaptureInterrupted();
}

ZorCaptureScope::ZorCaptureScope(ScreenCaptureProtection::Operation operation, const char *source,
                                 ScreenCaptureProtection *guard)
    : m_guard(guard)
{
    m_granted = m_guard && m_guard->tryBegin(operation, source);
}

ZorCaptureScope::~ZorCaptureScope()
{
    if (m_granted)
        m_guard->finish(m_success);
}
