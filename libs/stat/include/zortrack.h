#pragma once

// Anonymous usage statistics: events, one "identify" record and failure
// reports, each sent at once as a single POST to the analytics service.
// Nothing is sent while the user's switch is off, nor for six hours after
// a request failed; records in that time are dropped.

#include "zorstat_export.h"

#include <QJsonObject>
#include <QMap>
#include <QString>

#include <functional>

class ZORSTAT_EXPORT ZorTrack
{
public:
    struct InitParams {
        // The user's usage-statistics setting; outlives the client.
        bool *sendStatistics = nullptr;
    };

    // Milliseconds since the epoch.
    using Clock = std::function<qint64()>;

    static constexpr qint64 kPauseAfterErrorMs = 21600000;
    static constexpr int kTimeoutMs = 60000;

    static ZorTrack *instance();

    // The program uses instance(); tests make their own.
    ZorTrack();

    void init(InitParams params);
    void trackEvent(QString name, QJsonObject properties);
    void trackFailure(const QString &feature, const QString &reason, const QString &action = QString());
    void identifier(QJsonObject properties);
    QString getProfileID() const;
    void postTrackData(const QString &type, QJsonObject &payload);
    void onErrorOccured(const QString &error);

    void setClock(Clock clock);
    QMap<QString, QString> requestHeaders() const { return m_headers; }
    qint64 lastErrorTime() const { return m_lastErrorTime; }

    // The browser-like user agent for a kernel ("darwin", "winnt", "linux")
    // with the system version and the processor architecture text.
    static QString browserUserAgent(const QString &kernelType, const QString &cpuArchitecture, int major, int minor,
                                    int micro);

private:
    void initHeaders();
    qint64 now() const;

    QMap<QString, QString> m_headers;
    bool m_inited = false;
    qint64 m_lastErrorTime = 0;
    bool *m_sendStatistics = nullptr;
    Clock m_clock;
};
