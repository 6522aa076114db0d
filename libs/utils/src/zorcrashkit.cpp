#include "zorcrashkit_p.h"

#include "zorlazylibrary.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>
#include <QUuid>

#include <curl/curl.h>
#include <execinfo.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// curl is loaded with the first event sent (libs/utils/CMakeLists.txt).
extern "C" ZorLazyLibrary ZOR_LAZY_LIBRARY(curl);

namespace {

constexpr long kSendTimeoutSecs = 10;
constexpr auto kCloseWait = std::chrono::seconds(2);
// The log file is capped at 512 KiB; never attach more than that.
constexpr qint64 kMaxAttachmentBytes = 524288;

// One item header line of an envelope.
QByteArray itemHeader(const QJsonObject &header)
{
    return QJsonDocument(header).toJson(QJsonDocument::Compact) + '\n';
}

size_t discardBody(char *, size_t size, size_t count, void *) { return size * count; }

// Hands the line to the logger when it takes that level.
__attribute__((format(printf, 4, 5))) void logTo(ZorCrashKit::Logger logger, int loggerLevel, int level,
                                                 const char *format, ...)
{
    if (!logger || level < loggerLevel)
        return;
    va_list args;
    va_start(args, format);
    logger(level, format, args);
    va_end(args);
}

} // namespace

// Posts envelopes one by one on its own thread; close() waits a little for
// the queue and then leaves the rest. The thread owns its state jointly with
// the transport, so a thread left behind never touches freed memory.
class ZorCrashKit::Transport
{
public:
    Transport(QByteArray url, QByteArray authHeader, Logger logger, int loggerLevel)
        : m_state(std::make_shared<State>())
    {
        m_state->url = std::move(url);
        m_state->authHeader = std::move(authHeader);
        m_state->logger = logger;
        m_state->loggerLevel = loggerLevel;
        m_thread = std::thread([state = m_state] { run(*state); });
    }

    ~Transport()
    {
        std::unique_lock<std::mutex> lock(m_state->mutex);
        m_state->stopping = true;
        m_state->wake.notify_all();
        const bool drained = m_state->idle.wait_for(lock, kCloseWait, [this] { return m_state->done; });
        lock.unlock();
        if (drained)
            m_thread.join();
        else
            m_thread.detach(); // a slow endpoint must not hold up the exit
    }

    void send(QByteArray envelope)
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->queue.push_back(std::move(envelope));
        m_state->wake.notify_all();
    }

private:
    struct State
    {
        QByteArray url;
        QByteArray authHeader;
        Logger logger = nullptr;
        int loggerLevel = 1;
        std::mutex mutex;
        std::condition_variable wake;
        std::condition_variable idle;
        std::deque<QByteArray> queue;
        bool stopping = false;
        bool done = false;
    };

    static void run(State &state)
    {
        for (;;) {
            QByteArray envelope;
            {
                std::unique_lock<std::mutex> lock(state.mutex);
                state.wake.wait(lock, [&state] { return state.stopping || !state.queue.empty(); });
                if (state.queue.empty()) {
                    state.done = true;
                    state.idle.notify_all();
                    return;
                }
                envelope = std::move(state.queue.front());
                state.queue.pop_front();
            }
            post(state, envelope);
        }
    }

    static void post(const State &state, const QByteArray &envelope)
    {
        // curl (and the TLS stack it brings) loads with the first event sent,
        // not with the program.
        // Sending runs unseen in the background: without curl the event stays
        // unsent and the log says why.
        std::string missing;
        if (!zorLoadLazyLibraries({&ZOR_LAZY_LIBRARY(curl)}, &missing)) {
            logTo(state.logger, state.loggerLevel, 1, "the event is not sent: %s", missing.c_str());
            return;
        }
        static std::once_flag curlReady;
        std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        CURL *curl = curl_easy_init();
        if (!curl)
            return;
        curl_slist *headers = nullptr;
        headers = curl_slist_append(headers, "Content-Type: application/x-sentry-envelope");
        headers = curl_slist_append(headers, state.authHeader.constData());
        curl_easy_setopt(curl, CURLOPT_URL, state.url.constData());
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, envelope.constData());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(envelope.size()));
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, kSendTimeoutSecs);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https,http");
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discardBody);
        const CURLcode result = curl_easy_perform(curl);
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        if (result != CURLE_OK)
            logTo(state.logger, state.loggerLevel, 1, "sending the event failed: %s", curl_easy_strerror(result));
        else if (status < 200 || status >= 300)
            logTo(state.logger, state.loggerLevel, 1, "the endpoint refused the event with status %ld", status);
        curl_slist_free_all(headers);
        curl_easy_cleanup(curl);
    }

    std::shared_ptr<State> m_state;
    std::thread m_thread;
};

ZorCrashKit &ZorCrashKit::instance()
{
    static ZorCrashKit kit;
    return kit;
}

ZorCrashKit::ZorCrashKit() = default;

ZorCrashKit::~ZorCrashKit() { close(); }

int ZorCrashKit::init(const Options &options)
{
    close();
    m_options = options;
    if (!QFileInfo(QString::fromLocal8Bit(options.handlerPath)).isFile()) {
        logTo(m_options.logger, m_options.loggerLevel, 2, "the handler program is missing");
        return 1;
    }
    if (options.databasePath.isEmpty() || !QDir().mkpath(QString::fromLocal8Bit(options.databasePath))) {
        logTo(m_options.logger, m_options.loggerLevel, 2, "the database folder cannot be created");
        return 2;
    }
    if (options.dsn.isEmpty())
        return 0; // no endpoint: events go nowhere
    // DSN: scheme://<public key>@host[:port]/<project>
    const QUrl dsn(QString::fromLocal8Bit(options.dsn));
    static const QRegularExpression project(QStringLiteral("^/(\\d+)$"));
    const QRegularExpressionMatch match = project.match(dsn.path());
    if (!dsn.isValid() || (dsn.scheme() != QLatin1String("https") && dsn.scheme() != QLatin1String("http"))
        || dsn.userName().isEmpty() || dsn.host().isEmpty() || !match.hasMatch()) {
        logTo(m_options.logger, m_options.loggerLevel, 2, "the DSN is malformed");
        return 3;
    }
    QUrl endpoint = dsn;
    endpoint.setUserInfo(QString());
    endpoint.setPath(QStringLiteral("/api/%1/envelope/").arg(match.captured(1)));
    m_endpoint = endpoint.toEncoded();
    m_authHeader = "X-Sentry-Auth: Sentry sentry_version=7, sentry_key=" + dsn.userName().toLatin1()
        + ", sentry_client=zorbel-crashkit/1";
    m_transport = std::make_unique<Transport>(m_endpoint, m_authHeader, options.logger, options.loggerLevel);
    return 0;
}

void ZorCrashKit::close()
{
    m_transport.reset();
    m_userId.clear();
    m_userIp.clear();
}

void ZorCrashKit::setUser(const QByteArray &id, const QByteArray &ipAddress)
{
    m_userId = id;
    m_userIp = ipAddress;
}

QByteArray ZorCrashKit::buildEnvelope(const QByteArray &type, const QByteArray &value) const
{
    void *frames[64];
    const int count = backtrace(frames, 64);
    QJsonArray stack;
    for (int i = count - 1; i >= 0; --i) // oldest first
        stack.append(QJsonObject{
            {QStringLiteral("instruction_addr"),
             QStringLiteral("0x%1").arg(quintptr(frames[i]), 0, 16)}});
    QJsonObject exception{{QStringLiteral("type"), QString::fromUtf8(type)},
                          {QStringLiteral("value"), QString::fromUtf8(value)},
                          {QStringLiteral("stacktrace"), QJsonObject{{QStringLiteral("frames"), stack}}}};
    const QString eventId = QUuid::createUuid().toString(QUuid::Id128);
    QJsonObject event{
        {QStringLiteral("event_id"), eventId},
        {QStringLiteral("timestamp"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
        {QStringLiteral("platform"), QStringLiteral("native")},
        {QStringLiteral("level"), QStringLiteral("error")},
        {QStringLiteral("release"), QString::fromLocal8Bit(m_options.release)},
        {QStringLiteral("environment"), QString::fromLocal8Bit(m_options.environment)},
        {QStringLiteral("exception"), QJsonObject{{QStringLiteral("values"), QJsonArray{exception}}}}};
    if (!m_userId.isEmpty())
        event.insert(QStringLiteral("user"), QJsonObject{{QStringLiteral("id"), QString::fromUtf8(m_userId)},
                                                         {QStringLiteral("ip_address"), QString::fromUtf8(m_userIp)}});
    const QByteArray payload = QJsonDocument(event).toJson(QJsonDocument::Compact);
    QByteArray envelope = QJsonDocument(QJsonObject{{QStringLiteral("event_id"), eventId},
                                                    {QStringLiteral("dsn"), QString::fromLocal8Bit(m_options.dsn)}})
                              .toJson(QJsonDocument::Compact)
        + '\n';
    envelope += itemHeader(QJsonObject{{QStringLiteral("type"), QStringLiteral("event")},
                                       {QStringLiteral("length"), payload.size()}})
        + payload + '\n';
    if (!m_options.attachmentPath.isEmpty()) {
        QFile log(QString::fromLocal8Bit(m_options.attachmentPath));
        if (log.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = log.read(kMaxAttachmentBytes);
            envelope += itemHeader(QJsonObject{{QStringLiteral("type"), QStringLiteral("attachment")},
                                               {QStringLiteral("length"), bytes.size()},
                                               {QStringLiteral("filename"), QFileInfo(log.fileName()).fileName()}})
                + bytes + '\n';
        }
    }
    return envelope;
}

void ZorCrashKit::captureException(const QByteArray &type, const QByteArray &value)
{
    if (!m_transport)
        return; // no endpoint: dropped
    m_transport->send(buildEnvelope(type, value));
}
