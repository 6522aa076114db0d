#pragma once

// The dark panel in the bottom-left corner of the screen under the cursor
// that lists the keys which apply in the capture's current status: key caps
// on the left, what they do on the right. It keeps clear of the selection
// and the actions bar and hides while the cursor is over it.

#include <QFrame>
#include <QKeySequence>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QRect>

#include <array>

class QFormLayout;
class ScreenShotView;

// The wheel stands for a key in the tips: this key code with modifier bits.
constexpr int kWheelPseudoKey = 0x0AD4;

// The text of a key sequence as the tips show it, with Linux key names
// ("Super" for the Meta key); the wheel pseudo-key reads
// "Ctrl+Shift+Alt+Wheel" in that order.
QString KeySeqToText(const QKeySequence &sequence);

// A key cap: one sequence, or several joined by " / ".
class QKeyLabel : public QLabel
{
public:
    explicit QKeyLabel(QWidget *parent);
    void setKeySequence(const QKeySequence &sequence);
    void setKeySequence(const QList<QKeySequence> &sequences);
};

class ShortcutTipsWidget : public QFrame
{
public:
    enum AvoidRectType { AvoidShotRect = 0, AvoidActionsBar = 1 };
    // The tips' rows as built; -1 for a tip that has no key and no row.
    enum Tip {
        TipMoveCursor,
        TipUiLevel,
        TipBrush,
        TipOcr,
        TipHistory,
        TipHistoryArea,
        TipCursor,
        TipSelectMode,
        TipDetection,
        TipLongShot,
        TipPin,
        TipClearMark,
        TipSerial,
        TipPolygonFinish, // while a polygon is clicked out
        TipCount
    };

    explicit ShortcutTipsWidget(ScreenShotView *view);

    void onScreenshotStatusChanged(int status);
    void refreshSelectModeTip();
    void refreshVisibleState();
    void setAvoidRect(AvoidRectType type, const QRect &rect);
    void setPixelRatio(double ratio);
    bool updateScreenGeometry();
    void setSerialNumberShortcutVisible(bool visible);
    void setItemVisible(int row, bool visible);
    void setShortcutDesc(int row, const QString &text);
    int addShortcut(const QKeySequence &keys, const QString &text, unsigned int statusMask);
    int addShortcut(QList<QKeySequence> keys, const QString &text, unsigned int statusMask);
    int addShortcut(QKeyLabel *keys, const QString &text, unsigned int statusMask);

    int row(Tip tip) const { return mRows[tip]; }
    int rowCount() const;
    bool isRowVisible(int row) const;
    QString rowText(int row) const;
    QString rowKeys(int row) const;
    QRect tipsRect() const { return mTipsRect; }

protected:
    bool event(QEvent *event) override;

private:
    void initShortcutTips();
    bool drawsPolygon() const;

    std::array<QRect, 2> mAvoidRects;
    QRect mTipsRect;
    QFormLayout *mFormLayout = nullptr;
    QRect mCurrentScreen;
    QPointer<ScreenShotView> mView;
    double mPixelRatio = -1.0;
    std::array<int, TipCount> mRows;
    QString mQss;
    bool mSerialNumberVisible = false;
};
