#pragma once

// Process-wide watcher of the front window and the process that owns it.

#include "zorwindownotify_export.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QVector>

#include <memory>
#include <optional>

// One window of the desktop's list, as the watcher reads it.
struct ZorWindowEntry
{
    int layer = 0;          // 0 for ordinary windows
    quint64 windowId = 0;
    qint64 processId = 0;
};

// Where the watcher reads the window list and process paths from.
class ZORWINDOWNOTIFY_EXPORT ZorWindowSource
{
public:
    virtual ~ZorWindowSource();
    // Front to back; nothing when the list cannot be had.
    virtual std::optional<QVector<ZorWindowEntry>> windowsFrontToBack() = 0;
    // Executable path of a process; empty when unknown.
    virtual QString processPath(qint64 processId) = 0;
    // A descriptor that turns readable when the front window may have
    // changed, so the watcher sleeps until then; -1 when the source must be
    // polled.
    virtual int changeDescriptor() { return -1; }
    // Takes the change events that have arrived (also those queued while
    // the list was read); true when the front window may have changed.
    virtual bool takeChanges() { return false; }
};

class ZorWindowNotifyPrivate;

class ZORWINDOWNOTIFY_EXPORT ZorWindowNotify : public QObject
{
    Q_OBJECT
public:
    static ZorWindowNotify *instance();
    ~ZorWindowNotify() override;

    quint64 activeWindowId() const;
    qint64 activeProcessId() const;
    QString activeProcessPath() const;
    QString activeProcessName() const;

    void refreshActiveWindow();

    static void setEnhanceUIDetection(bool *enabled);
    void setEnhancePinTopmost(QSet<quint64> (*windowIds)());

    // Replaces where the list is read from (tests); null restores the desktop's.
    static ZORWINDOWNOTIFY_TESTS_EXPORT void setWindowSource(std::unique_ptr<ZorWindowSource> source);

Q_SIGNALS:
    void activeWindowChanged();
    void activeProcessChanged();
    void sigWindowStateChanged();

private:
    ZorWindowNotify();
    void followSource();
    void poll();
    // Polls, then again for every change that arrived meanwhile.
    void readFront();

    std::unique_ptr<ZorWindowNotifyPrivate> d;
};
