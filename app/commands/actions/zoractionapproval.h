#pragma once

// Scripts of imported or synced actions come from outside: such a record runs
// from a hot key or the tray only after the user approved exactly this title,
// type and script once. Approvals live in the local store, which is never
// exported or synced.

#include <QJsonObject>

#include <functional>

class ZorActionApproval
{
public:
    // Asks the user whether to run the record; true runs it.
    using Asker = std::function<bool(const QJsonObject &record)>;

    static QString fingerprint(const QJsonObject &record);
    static bool isApproved(const QJsonObject &record);
    static void approve(const QJsonObject &record);
    // Approved, a built-in preset, or approved by the user now.
    static bool mayRun(const QJsonObject &record);
    static void setAsker(Asker asker);
};
