#pragma once

// Small widgets of the translation window: the waiting box's frame with its
// gradient ring, the toolbar selectors whose popup keeps a width of its own,
// and the pulse of a speak button while its speech loads.

#include <QComboBox>
#include <QFrame>

class QAbstractAnimation;

class GradientBorderFrame : public QFrame
{
    Q_OBJECT
public:
    using QFrame::QFrame;

    // Ring width and outer radius for a pixel ratio.
    static int ringWidth(double ratio);
    static int outerRadius(double ratio);

protected:
    void paintEvent(QPaintEvent *event) override;
};

class TranslateToolbarComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TranslateToolbarComboBox(QWidget *parent = nullptr);

    void showPopup() override;
    void applyPopupWidth();

    int popupWidth = 0; // 0 or less: not set
};

// The integer nearest to value, halves going up.
int nearestPixels(double value);
// Fixed width of a selector and width of its popup list for ratio.
void setToolbarComboWidths(QComboBox *combo, int width, double ratio);
// The width a selector needs to show its widest item.
int toolbarComboRequiredWidth(const QList<QComboBox *> &combos, double ratio);
// A speak button fading in and out; a running pulse in the slot is kept.
void startTTSButtonPulse(QWidget *button, QAbstractAnimation **animationSlot);
void stopTTSButtonPulse(QWidget *button, QAbstractAnimation **animationSlot);
