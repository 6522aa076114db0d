#pragma once

// The pending select mode while the user steps through the modes by key:
// without a modifier held the mode applies a second after the last press;
// with one held (Ctrl+Tab, Super+Tab) it applies when the modifier is let
// go; a click on a mode button applies it at once. The time source and the
// modifier query can be replaced for tests.

#include <QObject>
#include <QTimer>

#include <functional>

class SelectModeSwitcher : public QObject
{
    Q_OBJECT
public:
    using ModifierSource = std::function<Qt::KeyboardModifiers()>;

    static constexpr int kCommitDelayMs = 1000;
    static constexpr int kModifierPollMs = 50;

    explicit SelectModeSwitcher(QObject *parent, int commitDelayMs = kCommitDelayMs,
                                int modifierPollMs = kModifierPollMs);

    void setModifierSource(ModifierSource source) { mModifiers = std::move(source); }
    bool isPending() const { return mPending >= 0; }
    int pendingMode() const { return mPending; }
    Qt::KeyboardModifiers heldModifiers() const { return mHeld; }
    const QTimer &commitTimer() const { return mCommitTimer; }

    // Steps the pending mode (starting from `currentMode`) by +1 or -1 and
    // waits for the modifiers held now to be let go, or for the countdown.
    void step(int currentMode, int step);
    // A mode button was clicked: applies at once unless the modifiers of
    // the key that opened the buttons are still held.
    void choose(int mode);
    // A key was let go with these modifiers still held.
    void onKeyRelease(Qt::KeyboardModifiers stillHeld);
    void commit();
    void cancel();

Q_SIGNALS:
    void sigPendingChanged(int mode);
    // The countdown bar runs for `ms` milliseconds, or stops (0).
    void sigCountdown(int ms);
    void sigCommit(int mode);
    void sigCancelled();

private:
    void stopTimers();
    void pollModifiers();

    ModifierSource mModifiers;
    QTimer mCommitTimer;
    QTimer mPollTimer;
    int mPending = -1;
    Qt::KeyboardModifiers mHeld;
};
