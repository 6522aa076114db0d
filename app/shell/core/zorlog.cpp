#include "zorlog.h"

#include "zorlogsanitizer.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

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

// The rotating file: "zorbel.log", and its copies "zorbel.1.log" up to
// maxFiles, as spdlog's rotating sink names them. Every record is written
// at once with the system's own calls, at the file's end: through O_APPEND,
// or, where the file system refuses appends, at the end the writer knows,
// so no hole opens and a later run's lines follow the last ones. fusefat
// refuses appends and any write past the end of a file it did not make in
// this open: there the file is made anew, with the earlier lines first (the
// old one renamed aside until they are in).
class ZorLogFileSink : public spdlog::sinks::base_sink<std::mutex>
{
public:
    ZorLogFileSink(const QString &path, std::size_t maxSize, std::size_t maxFiles)
        : m_path(QFile::encodeName(path)), m_maxSize(maxSize), m_maxFiles(maxFiles)
    {
        if (!open(false))
            throw spdlog::spdlog_ex("cannot open the log file", errno);
    }
    ~ZorLogFileSink() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

protected:
    void sink_it_(const spdlog::details::log_msg &message) override
    {
        spdlog::memory_buf_t formatted;
        formatter_->format(message, formatted);
        if (m_size > 0 && m_size + formatted.size() > m_maxSize)
            rotate();
        if (m_fd >= 0)
            writeAll(formatted.data(), formatted.size());
    }
    void flush_() override {}

private:
    bool open(bool truncate)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (truncate ? O_TRUNC : 0) | (m_appends ? O_APPEND : 0);
        m_fd = ::open(m_path.constData(), flags, 0644);
        m_remade = false;
        if (m_fd < 0)
            return false;
        const off_t end = ::lseek(m_fd, 0, SEEK_END);
        m_size = end > 0 ? std::size_t(end) : 0;
        return true;
    }

    void writeAll(const char *data, std::size_t size)
    {
        while (size > 0) {
            const ssize_t written = m_appends ? ::write(m_fd, data, size) : ::pwrite(m_fd, data, size, off_t(m_size));
            if (written < 0 && errno == EINTR)
                continue;
            if (written < 0 && m_appends && refusesAppends(errno)) {
                m_appends = false;
                if (!open(false))
                    return;
                continue;
            }
            if (written < 0 && !m_remade && errno == EPERM) {
                m_remade = true;
                if (!remake())
                    return;
                continue;
            }
            if (written <= 0)
                return;   // the record is lost; the log has nowhere to say so
            data += written;
            size -= std::size_t(written);
            m_size += std::size_t(written);
        }
    }

    // The file made anew by this open, holding what it held. Any step that
    // fails puts the old file back as it was.
    bool remake()
    {
        const off_t end = ::lseek(m_fd, 0, SEEK_END);
        QByteArray earlier(end > 0 ? int(end) : 0, Qt::Uninitialized);
        const int reader = ::open(m_path.constData(), O_RDONLY | O_CLOEXEC);
        if (reader < 0)
            return false;
        qint64 got = 0;
        while (got < earlier.size()) {
            const ssize_t n = ::pread(reader, earlier.data() + got, size_t(earlier.size() - got), off_t(got));
            if (n <= 0)
                break;
            got += n;
        }
        ::close(reader);
        if (got != earlier.size())
            return false;
        // Renamed aside first: fusefat loses what is written through a
        // descriptor after a rename of its file.
        const QByteArray aside = m_path + ".earlier";
        if (::rename(m_path.constData(), aside.constData()) != 0)
            return false;
        ::close(m_fd);
        m_fd = ::open(m_path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (m_fd >= 0 && ::pwrite(m_fd, earlier.constData(), size_t(earlier.size()), 0) == earlier.size()) {
            ::unlink(aside.constData());
            m_size = std::size_t(earlier.size());
            return true;
        }
        if (m_fd >= 0) {
            ::close(m_fd);
            ::unlink(m_path.constData());
        }
        ::rename(aside.constData(), m_path.constData());
        m_fd = ::open(m_path.constData(), O_WRONLY | O_CLOEXEC);
        return false;
    }

    static bool refusesAppends(int error)
    {
        return error == EPERM || error == EINVAL || error == EOPNOTSUPP || error == ENOSYS || error == EACCES;
    }

    QByteArray nameOf(std::size_t index) const
    {
        if (index == 0)
            return m_path;
        const int slash = m_path.lastIndexOf('/');
        const int dot = m_path.lastIndexOf('.');
        const QByteArray number = '.' + QByteArray::number(qulonglong(index));
        if (dot <= slash + 1)
            return m_path + number;
        return m_path.left(dot) + number + m_path.mid(dot);
    }

    void rotate()
    {
        for (std::size_t i = m_maxFiles; i > 0; --i) {
            const QByteArray from = nameOf(i - 1);
            if (::access(from.constData(), F_OK) == 0)
                ::rename(from.constData(), nameOf(i).constData());
        }
        // Renamed or not, the file starts again: it never grows past its limit.
        open(true);
    }

    const QByteArray m_path;
    const std::size_t m_maxSize;
    const std::size_t m_maxFiles;
    int m_fd = -1;
    bool m_appends = true;    // O_APPEND until the file system refuses it
    bool m_remade = false;    // the file was made anew by this open
    std::size_t m_size = 0;   // the file's end
};

} // namespace

void set_rotating_log(const QString &path, int maxFileSize, int maxFiles)
{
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
            auto sink = std::make_shared<ZorLogFileSink>(path, static_cast<std::size_t>(std::max(maxFileSize, 1)),
                                                         static_cast<std::size_t>(std::max(maxFiles, 0)));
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
