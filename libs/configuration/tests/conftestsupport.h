#pragma once

// A settings store on a hand-driven clock: time moves only when the test
// says so, and the save timer fires when the clock passes its deadline.

#include "confstorage.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <map>
#include <memory>

class ManualSaveTimer : public ConfSaveTimer
{
public:
    explicit ManualSaveTimer(const qint64 *clockMs) : m_clockMs(clockMs) {}
    void start(int msec) override
    {
        m_deadline = *m_clockMs + msec;
        m_active = true;
    }
    bool isActive() const override { return m_active; }
    qint64 deadline() const { return m_deadline; }
    void fireIfDue()
    {
        if (m_active && *m_clockMs >= m_deadline) {
            m_active = false;
            timedOut();
        }
    }

private:
    const qint64 *m_clockMs;
    qint64 m_deadline = 0;
    bool m_active = false;
};

class ManualStore
{
public:
    // Starts at 2023-11-14 22:13:20 UTC.
    static constexpr qint64 kStartSecs = 1700000000;

    ManualStore()
    {
        store.setClock([this] { return QDateTime::fromMSecsSinceEpoch(clockMs); });
        auto owned = std::make_unique<ManualSaveTimer>(&clockMs);
        timer = owned.get();
        store.setSaveTimer(std::move(owned));
        store.mLocalSaveFile = dir.filePath(QStringLiteral("ZorbelConfig.json"));
    }

    void advanceMs(qint64 ms)
    {
        clockMs += ms;
        timer->fireIfDue();
        // The save runs on the store's writer: what it did is there now.
        store.waitUntilSaved(-1);
    }
    void setSecs(qint64 secs) { clockMs = secs * 1000; }
    qint64 nowSecs() const { return clockMs / 1000; }
    QString path() const { return store.mLocalSaveFile; }
    qint64 secsOf(const QString &key) const
    {
        const QDateTime time = store.mConfMetas.value(key).time;
        return time.isValid() ? time.toSecsSinceEpoch() : -1;
    }
    bool hasFlag(const QString &key, quint32 flag) const { return store.mConfMetas.value(key).flags & flag; }

    qint64 clockMs = kStartSecs * 1000;
    QTemporaryDir dir;
    ConfStorage store;
    ManualSaveTimer *timer = nullptr;
};

// A second run on the same file: `declare` makes a fresh store with its
// variables at their defaults, which then loads what the first run saved. The
// first store comes back, so its folder (and file) outlives the reload.
template <class Declare>
std::unique_ptr<ManualStore> reloadFromSameFile(std::unique_ptr<ManualStore> &store, Declare declare)
{
    const QString path = store->path();
    auto previous = std::move(store);
    declare();
    store->store.mLocalSaveFile = path;
    store->store.loadLocalConfFile();
    return previous;
}

// A dynamic class whose members are JSON objects owned here, as the pin
// manager and the commands subsystem own theirs.
class MemberOwner
{
public:
    MemberOwner(ConfStorage *store, const QString &prefix, quint32 flags) : m_store(store)
    {
        ConfStorage::DynamicConfClass dynamicClass;
        dynamicClass.prefix = prefix;
        dynamicClass.flags = flags;
        dynamicClass.create = [this](QString key, const QJsonValue *value) {
            auto &variable = m_members[key];
            variable = std::make_unique<QJsonObject>(value->toObject());
            m_store->addConf(key, variable.get());
        };
        dynamicClass.remove = [this](QString key) { m_members.erase(key); };
        store->mDynamicConfClasses << dynamicClass;
    }
    bool has(const QString &key) const { return m_members.count(key) != 0; }
    QJsonObject member(const QString &key) const { return has(key) ? *m_members.at(key) : QJsonObject(); }

private:
    ConfStorage *m_store;
    std::map<QString, std::unique_ptr<QJsonObject>> m_members;
};

inline QJsonObject jsonObject(const char *text) { return QJsonDocument::fromJson(text).object(); }

// The one value of {"e": ...}, so table rows can hold any JSON value as text.
inline QJsonValue jsonValue(const QByteArray &text)
{
    return QJsonDocument::fromJson("{\"e\":" + text + "}").object().value(QLatin1String("e"));
}
