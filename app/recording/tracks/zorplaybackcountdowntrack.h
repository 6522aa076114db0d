#pragma once

// The progress overlay: played and total time as text in a box at the
// bottom right, or a thin bar along the bottom edge. No file of its own.

#include "zorplaybacktrack.h"

#include <QColor>
#include <QRect>

class ZorPlaybackCountdownTrack : public ZorPlaybackTrack
{
    Q_OBJECT

public:
    explicit ZorPlaybackCountdownTrack(const QString &sessionDir);

    void setCurrentFrame(int frame) override { mCurrentFrame = frame; }
    void paint(QPainter *painter) override;
    int nextFrame() const override { return mCurrentFrame; }
    bool isVisible() const override { return mVisible; }

    void setVisible(bool visible) { mVisible = visible; }
    void setPlaying(bool playing) { mPlaying = playing; }
    bool isPlaying() const { return mPlaying; }
    void setFrameTotal(int total) { mFrameTotal = total; }
    void setFps(int fps) { mFps = fps; }
    void setSpeed(double speed) { mSpeed = speed; }
    void setAreaRect(const QRect &rect) { mAreaRect = rect; }
    void setRange(int start, int end);
    void clearRange();
    void setDisplayMode(int mode) { mDisplayMode = mode; }
    int displayMode() const { return mDisplayMode; }
    void setForegroundColor(const QColor &color) { mForeground = color; }
    QColor foregroundColor() const { return mForeground; }
    void setBackgroundColor(const QColor &color) { mBackground = color; }
    QColor backgroundColor() const { return mBackground; }
    void setBarHeight(int height) { mBarHeight = qBound(1, height, 20); }
    int barHeight() const { return mBarHeight; }
    void setFontPixelSize(int size);
    int fontPixelSize() const { return mFontPixelSize; }
    void setScale(double scale) { mScale = scale; }

    // "mm:ss" below an hour, "hh:mm:ss" from then on.
    static QString formatSeconds(qint64 seconds);
    // The text of the time mode, empty when it draws nothing.
    QString timeText() const;
    // The filled share of the bar mode, 0..1.
    double barRatio() const;

private:
    int rangePosition() const;
    void paintTime(QPainter *painter);
    void paintBar(QPainter *painter);

    bool mVisible = true;
    bool mPlaying = false;
    int mCurrentFrame = 0;
    int mFrameTotal = 0;
    int mFps = 25;
    double mSpeed = 1.0;
    QRect mAreaRect;
    bool mRangeActive = false;
    int mRangeStart = 0;
    int mRangeEnd = 0;
    int mDisplayMode = 0;
    QColor mForeground = QColor(0x00, 0x7A, 0xFF);
    QColor mBackground = QColor(0xC8, 0xC8, 0xC8);
    int mBarHeight = 6;
    int mFontPixelSize = 16;
    double mScale = 1.0;
};
