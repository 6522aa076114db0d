#pragma once

// A system-wide hot key. While enabled and registered, pressing its key
// anywhere on the desktop emits activated() on the GUI thread, unless the
// front program is in its own or the global ignore list.

#include "zorglobalshortcut.h"
#include "zorkeymouse_export.h"

#include <QKeySequence>
#include <QString>

class ZORKEYMOUSE_EXPORT QxtGlobalShortcut : public ZorGlobalShortcut
{
    Q_OBJECT
public:
    // Independent reasons to keep the key switched off; the key is grabbed
    // only while none of them holds.
    enum DisableReason {
        DisableByConfig = 0,     // switched off by the user or "disable other shortcuts"
        DisableByIgnoreList = 1, // the front program is ignored
        DisableByTutorial = 4,   // a tutorial shortcut field is recording keys
    };
    Q_ENUM(DisableReason)

    enum ShortcutState {
        StateEmpty,      // no key sequence
        StateRegistered, // the key is grabbed
        StateDisabled,   // the key is valid but switched off
        StateFailed,     // the system refused the key
    };
    Q_ENUM(ShortcutState)

    explicit QxtGlobalShortcut(const QKeySequence &key = QKeySequence(), bool enabled = true,
                               QObject *parent = nullptr);
    ~QxtGlobalShortcut() override;

    QKeySequence shortcut() const override;
    bool setShortcut(const QKeySequence &sequence) override;
    bool isValid() const override;
    bool isEnabled() const override;

    void setEnabled(DisableReason reason, bool enabled);
    bool isDisabledBy(DisableReason reason) const;
    // Tries the current key again (after another program released it).
    bool setShortcutAgain();
    ShortcutState state() const;

    // Program names, comma separated, in which this key is left to the program.
    QString ignoreProgramList;

signals:
    void activated(QxtGlobalShortcut *self);
    void shortcutSeted(const QKeySequence &sequence);
    void stateChanged(QxtGlobalShortcut::ShortcutState state);

private:
    friend class GlobalShortcutAppClass;
    void applyRegistration();
    void notifyState();

    QKeySequence m_key;
    int m_disabledMask = 0;
    bool m_grabbed = false;
    bool m_refused = false;
    ShortcutState m_lastState = StateEmpty;
};

// The process-wide side of the hot keys: delivers key presses to the hot keys
// and applies the ignore lists to the front program.
class ZORKEYMOUSE_EXPORT GlobalShortcutAppClass : public QObject
{
    Q_OBJECT
public:
    static GlobalShortcutAppClass *instance();

    void setGlobalIgnoreProgramList(const QString &list);
    QString globalIgnoreProgramList() const;
    // Re-checks the front program against the ignore lists now.
    void onCurrentProcessChanged();
    // Overrides the front program's name (tests); empty asks the window watcher.
    void setCurrentProcessNameForTesting(const QString &name);

    // True when `programName` is in the comma separated `list` (case-insensitive,
    // with or without a directory or ".exe").
    static bool listContainsProgram(const QString &list, const QString &programName);

private:
    friend class QxtGlobalShortcut;
    GlobalShortcutAppClass();
    void add(QxtGlobalShortcut *shortcut);
    void remove(QxtGlobalShortcut *shortcut);
    void dispatch(int qtKeyWithModifiers);
    bool isIgnoredNow(const QxtGlobalShortcut *shortcut) const;

    QList<QxtGlobalShortcut *> m_shortcuts;
    QString m_globalIgnoreList;
    QString m_processOverride;
    bool m_processOverridden = false;
};
