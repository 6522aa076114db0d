#include "zorbugreport.h"

#include "zorcrashkit_p.h"
#include "zordeviceinfo.h"
#include "zorfileutils.h"
#include "zorlogsanitizer.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QMutex>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

// The endpoint in the kit's DSN form; ZORBEL_CRASHREPORT_URL overrides it.
constexpr char kDefaultDsn[] = "https://5c1f0e3a9d7b4a2e8f6c0b1d2e3f4a5b@crash.zorbel.app/2";

std::atomic<bool> g_started{false};
std::atomic<bool> g_uploading{false};

QMutex &lookupMutex()
{
    static QMutex mutex;
    return mutex;
}

std::function<QString()> &handlerLookup()
{
    static std::function<QString()> lookup;
    return lookup;
}

QString findHandler()
{
    QMutexLocker lock(&lookupMutex());
    if (handlerLookup())
        return handlerLookup()();
    return getHelpersProgram(QStringLiteral("crashpad_handler"));
}

QByteArray crashReportDsn()
{
    const QByteArray overridden = qgetenv("ZORBEL_CRASHREPORT_URL");
    return overridden.isEmpty() ? QByteArray(kDefaultDsn) : overridden;
}

const char *levelName(int level)
{
    switch (level) {
    case -2: return "trace";
    case -1: return "debug";
    case 0: return "info";
    case 1: return "warning";
    case 2: return "error";
    case 3: return "fatal";
    default: return "unknown";
    }
}

void sentryLogger(int level, const char *format, va_list args)
{
    char buffer[4096] = {};
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    const QString message = QString::fromUtf8(buffer);
    if (level <= 0)
        qInfo().noquote() << "[ZorBugReport::SentryLogger]" << levelName(level) << message;
    else
        qWarning().noquote() << "[ZorBugReport::SentryLogger]" << levelName(level) << message;
}

void onExit() { ZorBugReportDetail::shutdown(); }

void sendEvent(const char *type, const char *value)
{
    if (!g_started || !g_uploading)
        return;
    ZorCrashKit::instance().captureException(type, value ? QByteArray(value) : QByteArray());
}

} // namespace

namespace ZorBugReportDetail {

void setHandlerLookupForTests(std::function<QString()> lookup)
{
    QMutexLocker lock(&lookupMutex());
    handlerLookup() = std::move(lookup);
}

bool isStarted() { return g_started; }
bool isUploading() { return g_uploading; }

void shutdown()
{
    g_started = false;
    g_uploading = false;
    ZorCrashKit::instance().close();
}

void logFromKit(int level, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    sentryLogger(level, format, args);
    va_end(args);
}

} // namespace ZorBugReportDetail

void InitBugReport(bool upload)
{
    g_started = false;
    g_uploading = false;
    qInfo().noquote() << "[ZorBugReport::InitBugReport] Bug report enabled, upload:" << (upload ? "true" : "false");
    const QString handlerPath = findHandler();
    if (handlerPath.isEmpty()) {
        qWarning() << "[ZorBugReport::InitBugReport] Crashpad handler not found, bug report disabled";
        return;
    }
    const QString databasePath = getAppDataPath(CrashpadDir);
    ZorCrashKit::Options options;
    options.dsn = upload ? crashReportDsn() : QByteArray();
    options.release = QStringLiteral("Zorbel@%1").arg(ZorVersion()).toLocal8Bit();
    options.databasePath = databasePath.toLocal8Bit();
    options.handlerPath = handlerPath.toLocal8Bit();
    if (upload) {
        const QString logPath = getAppRootPath(QStringLiteral("zorbel.log"));
        options.attachmentPath = logPath.toLocal8Bit();
        qInfo().noquote() << "[ZorBugReport::AddCrashLogAttachment] Crash log attachment configured:"
                          << ZorLogSanitizer::SafePathForLog(logPath) << "exists:"
                          << (QFileInfo::exists(logPath) ? "true" : "false");
    }
    options.debug = true;
    options.loggerLevel = 1;
    options.logger = sentryLogger;
    options.environment = "production";
    const int code = ZorCrashKit::instance().init(options);
    if (code != 0) {
        qWarning().noquote() << "[ZorBugReport::InitBugReport] sentry_init failed with code:" << code
                             << "handlerPath:" << ZorLogSanitizer::SafePathForLog(handlerPath)
                             << "databasePath:" << ZorLogSanitizer::SafePathForLog(databasePath);
        return;
    }
    g_started = true;
    g_uploading = upload;
    qInfo() << "[ZorBugReport::InitBugReport] Bug report initialized";
    std::atexit(onExit);
    if (upload)
        ZorCrashKit::instance().setUser(ZorDeviceInfo::instance()->devID().toUtf8(), "{{auto}}");
}

void sendExceptionToBugReport(const std::exception &exception) { sendEvent("Exception", exception.what()); }

void sendErrorLogToBugReport(const char *text) { sendEvent("Error", text); }

void DisableCrashRestart() {}
