#pragma once

// A signal named as a string, connected to a function. For classes of
// libraries loaded on first use: a connection by member pointer needs the
// class's meta-object and the signal's address from the library at link
// time, a connection by name only the object's meta-object at run time.

#include "zorutils_export.h"

#include <QObject>

#include <functional>

class ZORUTILS_EXPORT ZorSignalRelay : public QObject
{
    Q_OBJECT
public:
    // Calls `call` whenever `sender` emits `signal` (as SIGNAL() writes it;
    // its arguments are dropped). The relay is a child of `context` and goes
    // with it.
    static bool connect(QObject *sender, const char *signal, QObject *context, std::function<void()> call);

private Q_SLOTS:
    void relay();

private:
    ZorSignalRelay(QObject *context, std::function<void()> call);
    std::function<void()> m_call;
};
