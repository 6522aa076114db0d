#pragma once

// Keeps the user's settings in step with the copy kept in the signed-in
// account: pulls the account's copy, merges it into the settings store entry
// by entry by change time, and pushes back only the entries newer here or
// missing there. Runs when the account reports another settings hash, from
// the minute task when the settings changed, and on "Sync now".

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QString>

class ConfSync : public QObject
{
    Q_OBJECT
public:
    enum ConfSyncState { Idle = 0, Pulling = 1, Pushing = 2 };
    Q_ENUM(ConfSyncState)

    static constexpr int kPullTimeoutMs = 30000;
    static constexpr int kPushTimeoutMs = 60000;

    // Created on first use, parented to the account session object.
    static ConfSync *instance();
    explicit ConfSync(QObject *parent);

    // Starts a pull from Idle; does nothing while a sync runs.
    void sync();
    // The minute task's step: pulls when the settings changed since the
    // last push, and writes the settings file.
    void onTimerTask();
    void onMemberInfoChanged();

    ConfSyncState state() const { return m_state; }
    QString lastError() const { return m_lastError; }
    QDateTime lastSyncTime() const { return m_lastSyncTime; }

    // The entries of `dump` that `content` lacks or holds with an older time.
    static QJsonObject newerEntries(const QJsonObject &dump, const QJsonObject &content);
    // "d", else "t", else 0; 0 for a member that is not an object.
    static qint64 entryTime(const QJsonValue &entry);

Q_SIGNALS:
    void stateChanged(ConfSync::ConfSyncState state);

private:
    bool isAutomaticSyncAllowed() const;
    void startPull();
    void onPullFinished(const QByteArray &data);
    void startPush(const QJsonObject &entries);
    void onPushFinished(const QByteArray &data);
    void onPullOrPushFailed(const QString &error);
    void finish(const QString &error);
    void changeState(ConfSyncState state);

    ConfSyncState m_state = Idle;
    QString m_lastError;
    QDateTime m_lastSyncTime;
};
