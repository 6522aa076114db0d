#pragma once

// A system-wide hot key as the settings editors see it. The X11 hot key
// (QxtGlobalShortcut) derives from this; settings items carry a pointer to
// one in their "Shortcut" parameter.

#include "zorkeymouse_export.h"

#include <QKeySequence>
#include <QMetaType>
#include <QObject>

class ZORKEYMOUSE_EXPORT ZorGlobalShortcut : public QObject
{
    Q_OBJECT
public:
    explicit ZorGlobalShortcut(QObject *parent = nullptr);
    ~ZorGlobalShortcut() override;

    // The sequence the hot key holds now, registered or not.
    virtual QKeySequence shortcut() const = 0;
    // Replaces the sequence and tries to register it; true when registered.
    virtual bool setShortcut(const QKeySequence &sequence) = 0;
    // True while the current sequence is registered with the system.
    virtual bool isValid() const = 0;
    // False while the hot key is switched off.
    virtual bool isEnabled() const = 0;

signals:
    void enabledChanged();
};

Q_DECLARE_METATYPE(ZorGlobalShortcut *)
