#pragma once

#include "confstorage.h"

#include <QJsonObject>
#include <QTimer>

// What loading one stored entry does. Planning is kept apart from doing, so a
// load and its preview decide by the very same rules.
struct ConfStorage::LoadStep {
    enum Kind {
        Ignore,             // nothing changes
        IgnoreNullValue,    // malformed entry, logged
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

// Seconds since the epoch of an entry's "t" or "d", read as 64-bit.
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
