#pragma once

// The recorded mouse over the video: the cursor image at its position,
// smoothed between samples, scaled, with click and wheel animations and
// the press scale of the conventional click.

#include "zorplaybacktrack.h"
#include "zorrecordfolder.h"

#include <QHash>
#include <QPixmap>
#include <QPointF>

#include <memory>

class ZorMouseButtonLottie;
class ZorMouseWheelLottie;

struct MouseEffectItem
{
    bool horizontal = false;
    QString kind; // "wheel" or the button name
    int remaining = 0;
    bool held = false;
    int delta = 0;
    QPoint pos;
    int elapsed = 0;
    int holdFrame = 0;
    int animationFrames = 1;
    bool holding = false;
    bool waitingRelease = false;
};

class ZorPlaybackMouseTrack : public ZorPlaybackTrack
{
    Q_OBJECT

public:
    explicit ZorPlaybackMouseTrack(const QString &trackDir);
    ~ZorPlaybackMouseTrack() override;

    void setCurrentFrame(int frame) override;
    void paint(QPainter *painter) override;
    int nextFrame() const override;

    void setPixelRatio(double ratio) { mPixelRatio = ratio; }
    void setFrameIndexes(const QVector<int> &indexes) { mFrameIndexes = indexes; }
    void setFps(int fps);
    void setEffectSpeed(double speed);
    void setClickEffectType(int kind);
    void setWheelEffectType(int kind);
    void setButtonMask(int mask) { mButtonMask = mask; }
    void setWheelEffectsOn(bool on) { mWheelEffectsOn = on; }
    void setSimplifyAnimation(bool on) { mSimplifyAnimation = on; }
    void setSmoothTrack(bool on) { mSmoothTrack = on; }
    void setCursorSize(int percent) { mCursorSize = qBound(50, percent, 200); }
    void resetEffects();

    // State of the frame last set (tests and the export).
    QPointF cursorPos() const { return mCursorPos; }
    bool cursorDrawable() const { return mCursorDrawable; }
    bool cursorVisible() const { return mCursorVisible; }
    int cursorSize() const { return mCursorSize; }
    double effectSpeed() const { return mEffectSpeed; }
    float pressScale() const { return mPressScale; }
    int clickDuration() const { return mClickDuration; }
    const QList<MouseEffectItem> &activeEffects() const { return mActiveEffects; }
    QStringList cursorIds() const { return mCursorPixmaps.keys(); }

private:
    bool loadCursors(const QString &file);
    bool smoothSegment(int i) const;
    int mapFrame(int frame) const;
    void updateCursor(int frame);
    void ageEffects();
    void stepPress();
    void handleEvents(int frame);
    MouseEffectItem clickItem(const MouseTrackEvent &event) const;
    bool buttonAllowed(const QString &button) const;
    void endWheelSequence();
    void recomputeTiming();
    void paintItem(QPainter *painter, const MouseEffectItem &item);

    QVector<MouseTrackEvent> mMoves;
    QVector<MouseTrackEvent> mClicks;
    QHash<QString, QPixmap> mCursorPixmaps;
    QHash<QString, QPoint> mCursorHotspots;
    QVector<int> mFrameIndexes;
    int mCurrentFrame = -1;
    QPointF mCursorPos;
    QString mCursorId;
    QPixmap mCursorPixmap;
    bool mCursorDrawable = false;
    bool mCursorVisible = true;
    int mCursorSize = 100;
    int mButtonMask = 7;
    bool mWheelEffectsOn = true;
    double mPixelRatio = 1.0;
    bool mSimplifyAnimation = false;
    bool mSmoothTrack = true;
    QList<MouseEffectItem> mActiveEffects;
    int mClickDuration = 24;
    bool mWheelSequence = false;
    int mLastWheelDirection = 0;
    int mFramesSinceWheel = 0;
    int mWheelTimeout = 15;
    std::unique_ptr<ZorMouseButtonLottie> mClickEffect;
    std::unique_ptr<ZorMouseWheelLottie> mWheelEffect;
    int mClickEffectType = 6;
    int mWheelEffectType = 0;
    int mFps = 30;
    double mEffectSpeed = 1.0;
    int mEffectFrameRate = 30;
    bool mPressActive = false;
    bool mPressing = false;
    bool mReleasing = false;
    QString mPressButton;
    float mPressScale = 1.0f;
    float mPressTarget = 1.0f;
    int mPressStepFrames = 6;
    int mPressCounter = 0;
};
