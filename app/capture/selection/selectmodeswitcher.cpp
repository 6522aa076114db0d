#include "selectmodeswitcher.h"

#include <QGuiApplication>

namespace {
constexpr int kModeCount = 4;
}

SelectModeSwitcher::SelectModeSwitcher(QObject *parent, int commitDelayMs, int modifierPollMs)
    : QObject(parent)
    , mModifiers([] { return QGuiApplication::queryKeyboardModifiers(); })
{
    mCommitTimer.setSingleShot(true);
    mCommitTimer.setInterval(commitDelayMs);
    connect(&mCommitTimer, &QTimer::timeout, this, &SelectModeSwitcher::commit);
    mPollTimer.setInterval(modifierPollMs);
    connect(&mPollTimer, &QTimer::timeout, this, &SelectModeSwitcher::pollModifiers);
}

void SelectModeSwitcher::step(int currentMode, int step)
{
    if (mPending < 0)
        mPending = currentMode;
    mPending = (step + mPending + kModeCount) % kModeCount;
    Q_EMIT sigPendingChanged(mPending);
    const Qt::KeyboardModifiers now = mModifiers();
    const Qt::KeyboardModifiers withoutShift = now & ~Qt::ShiftModifier;
    if (withoutShift || now == Qt::ShiftModifier) {
        mHeld = withoutShift ? withoutShift : Qt::ShiftModifier;
        mCommitTimer.stop();
        Q_EMIT sigCountdown(0);
        mPollTimer.start();
        return;
    }
    mPollTimer.stop();
    Q_EMIT sigCountdown(mCommitTimer.interval());
    mCommitTimer.start();
}

void SelectModeSwitcher::choose(int mode)
{
    if (mode < 0 || mode >= kModeCount)
        return;
    mPending = mode;
    Q_EMIT sigPendingChanged(mPending);
    if (!mHeld || (mModifiers() & mHeld) != mHeld)
        commit();
}

void SelectModeSwitcher::onKeyRelease(Qt::KeyboardModifiers stillHeld)
{
    if (mPending >= 0 && mHeld && !(stillHeld & mHeld))
        commit();
}

void SelectModeSwitcher::pollModifiers()
{
    if (!(mModifiers() & mHeld))
        commit();
}

void SelectModeSwitcher::stopTimers()
{
    mCommitTimer.stop();
    mPollTimer.stop();
    Q_EMIT sigCountdown(0);
    mHeld = Qt::NoModifier;
}

void SelectModeSwitcher::commit()
{
    stopTimers();
    const int mode = mPending;
    mPending = -1;
    if (mode < 0) {
        Q_EMIT sigCancelled();
        return;
    }
    Q_EMIT sigCommit(mode);
}

void SelectModeSwitcher::cancel()
{
    stopTimers();
    mPending = -1;
    Q_EMIT sigCancelled();
}
