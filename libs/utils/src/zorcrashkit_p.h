#pragma once

// The crash-reporting kit behind the start-up layer: options, a handled-event
// capture and a transport that posts sentry envelopes to the endpoint of the
// DSN on a worker thread (or drops them when there is no DSN). Crash capture
// itself needs the out-of-process handler, which this platform does not ship.

#include "zorutils_export.h"

#include <QByteArray>
#include <QString>

#include <cstdarg>
#include <memory>

class ZORUTILS_TESTS_EXPORT ZorCrashKit
{
public:
    using Logger = void (*)(int level, const char *format, va_list args);

    struct Options
    {
        QByteArray dsn; // empty: events are dropped
        QByteArray release;
        QByteArray databasePath;
        QByteArray handlerPath;
        QByteArray attachmentPath; // empty: none
        bool debug = false;
        int loggerLevel = 1;
        Logger logger = nullptr;
        QByteArray environment;
    };

    static ZorCrashKit &instance();

    // 0 on success; the kit then runs until close().
    int init(const Options &options);
    void close();
    void setUser(const QByteArray &id, const QByteArray &ipAddress);
    // One exception event with the calling thread's stack.
    void captureException(const QByteArray &type, const QByteArray &value);
    // The envelope one such event is sent as.
    QByteArray buildEnvelope(const QByteArray &type, const QByteArray &value) const;

    ~ZorCrashKit();

private:
    ZorCrashKit();
    class Transport;

    Options m_options;
    QByteArray m_userId;
    QByteArray m_userIp;
    QByteArray m_endpoint;
    QByteArray m_authHeader;
    std::unique_ptr<Transport> m_transport;
};
