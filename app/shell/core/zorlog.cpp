#include "zorlog.h"

#include "zorlogsanitizer.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/spdlog.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

struct LoggerHolder
{
    QMutex mutex;
    std::shared_ptr<spdlog::logger> logger;
    bool initialised = false;
};

// Lives until the process ends: messages may arrive from static destructors.
LoggerHolder &holder()
{
    static auto *instance = new LoggerHolder;
    return *instance;
}

void flushAtExit()
{
    const QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread())
        return;
    std::shared_ptr<spdlog::logger> logger;
    {
        QMutexLocker locker(&holder().mutex);
        logger = holder().logger;
    }
    if (!logger)
        logger = spdlog::default_logger();
    if (logger)
        logger->flush();
    const std::shared_ptr<spdlog::logger> current = spdlog::default_logger();
    if (current && current != logger)
        current->flush();
}

spdlog::level::level_enum levelOf(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return spdlog::level::debug;
    case QtInfoMsg: return spdlog::level::info;
    case QtWarningMsg: return spdlog::level::warn;
    case QtCriticalMsg:
    case QtFatalMsg: return spdlog::level::err;
    }
    return spdlog::level::info;
}

const char *fallbackWord(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return "DEBUG";
    case QtInfoMsg: return "INFO";
    case QtWarningMsg: return "WARN";
    case QtCriticalMsg:
    case QtFatalMsg: return "ERROR";
    }
    return "INFO";
}

void writeToStandardError(QtMsgType type, const QString &message)
{
    const QByteArray line = QStringLiteral("[%1] Qt: %2\n").arg(QLatin1String(fallbackWord(type)), message).toUtf8();
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
}

// One record a line, so that every line of the file carries its time.
QString oneLine(const QString &message)
{
    if (!message.contains(QLatin1Char('\n')) && !message.contains(QLatin1Char('\r')))
        return message;
    QStringList parts = message.split(QRegularExpression(QStringLiteral("\\r?\\n|\\r")));
    while (!parts.isEmpty() && parts.last().trimmed().isEmpty())
        parts.removeLast();
    return parts.join(QStringLiteral(" | "));
}

} // namespace

void set_rotating_log(const QString &path, int maxFileSize, int maxFiles)
{
    const std::string filePath = path.toUtf8().toStdString();
    const std::string name = QCoreApplication::applicationVersion().toUtf8().toStdString();
    std::shared_ptr<spdlog::logger> logger;
    {
        QMutexLocker locker(&holder().mutex);
        if (holder().initialised) {
            locker.unlock();
            qWarning("[ZorLog::set_rotating_log] Logger already initialized; ignoring repeated call");
            return;
        }
        try {
            auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(
                filePath, static_cast<std::size_t>(maxFileSize), static_cast<std::size_t>(maxFiles), false);
            logger = std::make_shared<spdlog::logger>(name, std::move(sink));
        } catch (const std::exception &) {
            locker.unlock();
            // Start-up goes on; the console keeps the messages.
            qWarning("[ZorLog::set_rotating_log] Cannot open the log file, logging to the console: %s",
                     qUtf8Printable(ZorLogSanitizer::SafePathForLog(path)));
            return;
        }
        holder().logger = logger;
        holder().initialised = true;
    }
    spdlog::set_default_logger(logger);
    // Every record goes to the disk as it is written: the log is read while
    // the program runs and must keep the last lines before a crash. Lines are
    // few at the info level, and a periodic flush would wake the process.
    logger->flush_on(spdlog::level::trace);
    std::atexit(flushAtExit);
}

bool isRotatingLogOpen()
{
    QMutexLocker locker(&holder().mutex);
    return holder().initialised;
}

void QtLogOutputMessage(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    std::shared_ptr<spdlog::logger> logger;
    {
        QMutexLocker locker(&holder().mutex);
        logger = holder().initialised ? holder().logger : spdlog::default_logger();
    }
    if (!logger) {
        writeToStandardError(type, message);
        return;
    }
    try {
        logger->log(levelOf(type), "Qt: {}", oneLine(message).toUtf8().toStdString());
    } catch (...) {
        writeToStandardError(type, message);
    }
}
