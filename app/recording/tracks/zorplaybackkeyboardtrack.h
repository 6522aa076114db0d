#pragma once

// The keys of a recording as bubbles over the video: the newest key or
// combination at the bottom, earlier ones above, typed runs merged, repeats
// counted. The key events become one overlay state per frame up front;
// playback only looks the state up and paints it.

#include "zorplaybacktrack.h"

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QVector>

struct KeyboardStyle
{
    QFont font;
    int fontPixelSize = 16;
    QColor textColor = QColor(255, 255, 255);
    QColor backgroundColor = QColor(0, 0, 0, 180);
    int keepTime = 3;
    int maxHistoryCount = 5;
    int maxContinueChar = 20;
    int alignment = 1;
    int kindMask = 0;
};

struct KeyItem
{
    QString text;
    int kind = 0; // 1 character, 2 other key, 4 modifiers, 8 combination
    int time = 0;
    int count = 1;
};

struct KeyEntry
{
    int frame = 0;
    KeyItem current;
    QVector<KeyItem> history; // oldest first
};

class ZorPlaybackKeyboardTrack : public ZorPlaybackTrack
{
    Q_OBJECT

public:
    ZorPlaybackKeyboardTrack(const QString &trackDir, int timelineFrames, QObject *manager, double scale);

    void setCurrentFrame(int frame) override;
    void paint(QPainter *painter) override;
    int nextFrame() const override;
    bool isVisible() const override { return mStyle.kindMask != 0; }

    KeyboardStyle style() const { return mStyle; }
    void applyStyle(const KeyboardStyle &style);
    void resetOverlay();

    const QVector<KeyEntry> &entries() const { return mEntries; }
    // The entry of the current frame, null for none.
    const KeyEntry *currentEntry() const;

private:
    struct Record
    {
        int key = 0;
        bool pressed = false;
        int frame = 0;
    };

    void buildEntries();
    void push(KeyEntry &entry, const KeyItem &item) const;
    void trim(KeyEntry &entry) const;
    int paintBubble(QPainter *painter, const KeyItem &item, int y);

    int mTimelineFrames = 0;
    QVector<Record> mRecords;
    QVector<KeyEntry> mEntries;
    int mHeaderFps = 0;
    int mAreaWidth = -1;
    int mAreaHeight = -1;
    double mScale = 1.0;
    KeyboardStyle mStyle;
    int mCurrentEntry = -1;
    QPixmap mBubblePixmap;
};
