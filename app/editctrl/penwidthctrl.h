#pragma once

// The round pen width button of the older option bars: a dot and the width,
// with a slider panel; the wheel over it changes the width.

#include "floatpanel.h"
#include "floatpanelhosts.h"

#include <QFont>

class QLabel;
class ZorSlider;

class PenWidthCtrl : public ButtonWithFloatPanel
{
    Q_OBJECT
public:
    explicit PenWidthCtrl(double penWidth, QWidget *parent = nullptr);

    void setPenWidth(double width);
    double penWidth() const { return mPenWidth; }
    QString text() const { return mText; }
    void applyWheelEvent(QWheelEvent *event);

    QSize sizeHint() const override;
    // A bar lays out its buttons at most at their hint and may shrink them
    // to this; the dot and the number need the whole hint.
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void sigPenWidthChanged(double width);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    double mPenWidth;
    double mMaxWidth;
    double mMinWidth = 1;
    QString mText;
    QFont mFont;
    bool mWheelTips = true;
};

class FloatPanelPenWidthCtrl : public FloatPanel
{
    Q_OBJECT
public:
    explicit FloatPanelPenWidthCtrl(PenWidthCtrl *penWidthCtrl);

    void setSize(double width);
    ZorSlider *slider() const { return mSlider; }

    void updateQSS() override;
    void prepareRefreshVisible() override;

private:
    ZorSlider *mSlider = nullptr;
    QLabel *mLabel = nullptr;
    PenWidthCtrl *mPenWidthCtrl;
};
