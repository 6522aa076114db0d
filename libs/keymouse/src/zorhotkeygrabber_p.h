#pragma once

// Passive key grabs on the root window for the hot keys. One per process,
// with an X connection of its own read on the GUI thread.

#include "zorkeymouse_export.h"

#include <QHash>
#include <QObject>

#include <memory>

class ZorHotKeyGrabberPrivate;

class ZORKEYMOUSE_TESTS_EXPORT ZorHotKeyGrabber : public QObject
{
    Q_OBJECT
public:
    static ZorHotKeyGrabber *instance();
    ~ZorHotKeyGrabber() override;

    // `combination` is a Qt key with its modifier flags. True when the system
    // granted the key; grabbing a key held already only counts a user.
    bool grab(int combination);
    void ungrab(int combination);

signals:
    // Once per press; a held key that repeats does not fire again. A new
    // press fires however long the program took to read its events: the
    // held key's release is read in order with the presses (XI 2.1 raw
    // releases, selected only while a hot key is held). Without XI 2.1 the
    // keyboard's state is polled, and a press before the poll saw the
    // release passes for a repeat.
    void pressed(int combination);

private:
    ZorHotKeyGrabber();
    void readEvents();

    std::unique_ptr<ZorHotKeyGrabberPrivate> d;
    QHash<int, int> m_users;
};
