#include "confsync.h"

#include "confstorage.h"
#include "zorauthapplication.h"
#include "zorlocalstorage.h"
#include "zorlogsanitizer.h"
#include "zornetwork.h"
#include "zornetworkreply.h"

#include <QJsonDocument>

namespace {

const QString kSyncConfig = QStringLiteral("SyncConfig");
const QString kCloudConfHash = QStringLiteral("cloudConfHash");
const QString kLocalLastConfTime = QStringLiteral("localLastConfTime");
const QString kInvalidResponse = QStringLiteral("Invalid response");

QJsonObject parseObject(const QByteArray &data) { return QJsonDocument::fromJson(data).object(); }

} // namespace

ConfSync *ConfSync::instance()
{
    static ConfSync *sync = new ConfSync(ZorAuth::Application::instance());
    return sync;
}

ConfSync::ConfSync(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<ConfSyncState>("ConfSync::ConfSyncState");
    connect(ZorAuth::Application::instance(), &ZorAuth::Application::sigUserInfoRefreshed, this,
            &ConfSync::onMemberInfoChanged);
}

void ConfSync::sync()
{
    if (m_state == Idle)
        startPull();
}

bool ConfSync::isAutomaticSyncAllowed() const
{
    return ZorAuth::Application::instance()->isLogined() && LocalStorage.get(kSyncConfig, true).toBool();
}

void ConfSync::onMemberInfoChanged()
{
    if (!isAutomaticSyncAllowed())
        return;
    const QString stored = LocalStorage.get(kCloudConfHash).toString();
    if (!stored.isEmpty() && stored == ZorAuth::Application::instance()->userInfo().configHash())
        return;
    sync();
}

void ConfSync::onTimerTask()
{
    if (!isAutomaticSyncAllowed())
        return;
    const QDateTime stored = LocalStorage.get(kLocalLastConfTime).toDateTime();
    ConfStorage *store = ConfStorage::instance();
    const QDateTime newest = store->calcLastConfTime();
    if (newest.isNull() || (!stored.isNull() && stored == newest))
        return;
    sync();
    store->saveInBackground();
}

void ConfSync::startPull()
{
    changeState(Pulling);
    ZorNetwork::GetParams params;
    params.endpoint = QStringLiteral("UserConfigGet");
    params.timeoutMs = kPullTimeoutMs;
    ZorNetworkReply *reply = ZorNetwork::instance()->get(params, this);
    if (!reply) {
        onPullOrPushFailed(QStringLiteral("GET: Endpoint not found: UserConfigGet"));
        return;
    }
    connect(reply, &ZorNetworkReply::replyError, this, &ConfSync::onPullOrPushFailed);
    connect(reply, &ZorNetworkReply::replyFinished, this, &ConfSync::onPullFinished);
}

qint64 ConfSync::entryTime(const QJsonValue &entry)
{
    if (!entry.isObject())
        return 0;
    const QJsonObject object = entry.toObject();
    if (object.contains(QLatin1String("d")))
        return object.value(QLatin1String("d")).toVariant().toLongLong();
    return object.value(QLatin1String("t")).toVariant().toLongLong();
}

QJsonObject ConfSync::newerEntries(const QJsonObject &dump, const QJsonObject &content)
{
    QJsonObject left = dump;
    for (auto it = dump.constBegin(); it != dump.constEnd(); ++it) {
        const auto incoming = content.constFind(it.key());
        // Ties go to the account.
        if (incoming != content.constEnd() && entryTime(*incoming) >= entryTime(it.value()))
            left.remove(it.key());
    }
    return left;
}

void ConfSync::onPullFinished(const QByteArray &data)
{
    const QJsonObject reply = parseObject(data);
    if (!reply.contains(QLatin1String("config_hash")) || !reply.contains(QLatin1String("content"))) {
        qWarning().noquote() << "Pull conf failed: invalid response"
                             << ZorLogSanitizer::SafeJsonObjectForLog(reply);
        finish(kInvalidResponse);
        return;
    }
    const QJsonObject content = reply.value(QLatin1String("content")).toObject();
    ConfStorage *store = ConfStorage::instance();
    const QJsonObject before = store->dumpConf(ConfStorage::DumpSync);
    store->loadConf(content, ConfStorage::LoadSync);
    const QJsonObject dump = store->dumpConf(ConfStorage::DumpSync);
    // Taking the pulled values does not mark the store changed: without
    // this they would reach the settings file only with a later edit.
    if (dump != before) {
        store->mChanged = true;
        store->saveToLocalConfFileLater();
    }
    const QJsonObject entries = newerEntries(dump, content);
    if (entries.isEmpty()) {
        finish(QString());
        return;
    }
    startPush(entries);
}

void ConfSync::startPush(const QJsonObject &entries)
{
    changeState(Pushing);
    ZorNetwork::PostParams params;
    params.endpoint = QStringLiteral("UserConfigUpdate");
    params.timeoutMs = kPushTimeoutMs;
    params.body = QJsonDocument(QJsonObject{{QStringLiteral("content"), entries}}).toJson(QJsonDocument::Indented);
    ZorNetworkReply *reply = ZorNetwork::instance()->post(params, this);
    if (!reply) {
        onPullOrPushFailed(QStringLiteral("POST: Endpoint not found: UserConfigUpdate"));
        return;
    }
    connect(reply, &ZorNetworkReply::replyError, this, &ConfSync::onPullOrPushFailed);
    connect(reply, &ZorNetworkReply::replyFinished, this, &ConfSync::onPushFinished);
}

void ConfSync::onPushFinished(const QByteArray &data)
{
    const QJsonObject reply = parseObject(data);
    if (!reply.contains(QLatin1String("config_hash"))) {
        qWarning().noquote() << "Push conf failed: missing 'config_hash' in response from endpoint "
                                "'UserConfigUpdate'. Response content:"
                             << ZorLogSanitizer::SafeDataForLog(data);
        finish(kInvalidResponse);
        return;
    }
    LocalStorage.set(kCloudConfHash, reply.value(QLatin1String("config_hash")).toVariant().toString());
    LocalStorage.set(kLocalLastConfTime, ConfStorage::instance()->calcLastConfTime());
    finish(QString());
}

void ConfSync::onPullOrPushFailed(const QString &error)
{
    qWarning().noquote() << "Pull conf failed: " << ZorLogSanitizer::SafeTextForLog(error);
    finish(error);
}

void ConfSync::finish(const QString &error)
{
    m_lastError = error;
    m_lastSyncTime = QDateTime::currentDateTime();
    changeState(Idle);
}

void ConfSync::changeState(ConfSyncState state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}
