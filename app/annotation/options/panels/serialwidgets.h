#pragma once

// The numbering tool's small widgets: the two buttons that raise and lower
// the next number, and the dialog in which the user types it.

#include <QDialog>
#include <QPushButton>
#include <QWidget>

class QLineEdit;
class QPushButton;

// Draws a preview badge of the number in the style, filling the widget.
void PaintSerialToWidget(int number, int style, QWidget *widget);

// One badge style to choose, showing the next number in that style.
class SerialStyleButton : public QPushButton
{
    Q_OBJECT
public:
    SerialStyleButton(double pixelRatio, int style, QWidget *parent = nullptr);

    int style() const { return mStyle; }
    void setIndex(int index);

Q_SIGNALS:
    void sigStyleChanged(int style);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int mStyle;
    int mIndex = 1;
};

class SerialIndexAdjustWidget : public QWidget
{
    Q_OBJECT
public:
    SerialIndexAdjustWidget(int height, double pixelRatio, QWidget *parent = nullptr);

    QPushButton *increaseButton() const { return mIncrease; }
    QPushButton *decreaseButton() const { return mDecrease; }

private:
    QPushButton *mIncrease = nullptr;
    QPushButton *mDecrease = nullptr;
};

class SerialIndexDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kMaximum = 999999;

    explicit SerialIndexDialog(QWidget *parent = nullptr);

    void setMinimumValue(int minimum);
    int minimumValue() const { return mMinimum; }
    void setCurrentValue(int value);
    // The typed number when it is at least the minimum, else the minimum.
    int currentValue() const;
    void setResetMode(bool reset);
    bool isResetRequested() const { return mResetRequested; }

    QLineEdit *input() const { return mInput; }
    QPushButton *confirmButton() const { return mConfirm; }
    QPushButton *leftButton() const { return mLeft; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void refreshConfirm();
    void confirm();

    int mMinimum = 1;
    bool mResetMode = false;
    bool mResetRequested = false;
    QLineEdit *mInput = nullptr;
    QPushButton *mConfirm = nullptr;
    QPushButton *mLeft = nullptr;
    QPoint mDragOffset;
    bool mDragging = false;
};
