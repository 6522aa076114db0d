#pragma once

#include "confstorage.h"

#include <cmath>

#include <QJsonObject>
#include <QLatin1String>
#include <QTimer>

// What loading one stored entry does. Planning is kept apart from doing, so a
// load and its preview decide by the very same rules.
struct ConfStorage::LoadStep {
    enum Kind {
        Ignore,             // nothing changes
        IgnoreNullValue,    // malformed entry, logged
        IgnoreBadTime,      // "t" or "d" not a time we can hold, logged
        IgnoreWrongType,    // "v" of a JSON type the key cannot hold, logged
        IgnoreRefused,      // dynamic member: "v" its class would not take, logged
        IgnoreNoTime,       // synced entry without "t" or "d", logged
        IgnoreNoValue,      // imported entry without "v" or "d", logged
        MemberUpToDate,     // dynamic member: the local copy is as new or newer
        RemoveMember,       // dynamic member: removed, marker at the entry time
        CreateMember,       // dynamic member: created from "v" at the entry time
        ResetMember,        // dynamic member: back to its preset
        ApplyValue,         // takes "v"
        ResetToDefault,     // back to the default at the entry time
    };
    Kind kind = Ignore;
    QString key;
    QJsonObject entry;
    const DynamicConfClass *dynamicClass = nullptr;
    QDateTime time;
    // A member whose newer copy is applied by the ordinary rule loses its removal marker.
    bool dropMarker = false;
};

enum ConfMemberChange { MemberUnchanged = 0, MemberAdded = 1, MemberChanged = 2 };

// The latest change time an entry may carry: 9999-12-31 23:59:59 UTC.
constexpr double kConfMaxEntrySeconds = 253402300799.0;

// Whether an entry's "t" and "d", where present, are whole-second times from
// the epoch up to kConfMaxEntrySeconds (anything else has no 64-bit form that
// survives a save).
inline bool confEntryTimesValid(const QJsonObject &entry)
{
    for (const QLatin1String name : {QLatin1String("t"), QLatin1String("d")}) {
        const auto it = entry.constFind(name);
        if (it == entry.constEnd())
            continue;
        const double seconds = it->toDouble(-1.0);
        if (!it->isDouble() || !std::isfinite(seconds) || seconds < 0.0 || seconds > kConfMaxEntrySeconds)
            return false;
    }
    return true;
}

// Whether a dynamic class takes a member holding value; true for keys of no class.
inline bool dynamicClassAccepts(const ConfStorage::DynamicConfClass *dynamicClass, const QJsonValue &value)
{
    return !dynamicClass || !dynamicClass->accepts || dynamicClass->accepts(value);
}

// Seconds since the epoch of an entry's "t" or "d"; only for times that
// passed confEntryTimesValid.
inline qint64 confEntrySeconds(const QJsonValue &value) { return static_cast<qint64>(value.toDouble()); }

class ConfQtSaveTimer : public ConfSaveTimer
{
public:
    ConfQtSaveTimer()
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { timedOut(); }, Qt::DirectConnection);
    }
    void start(int msec) override
    {
        m_timer.setSingleShot(true);
        m_timer.start(msec);
    }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};
