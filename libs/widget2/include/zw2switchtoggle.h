#pragma once

// The kit's on/off switch: a pill track with a sliding round knob.

#include "zorwidget2_export.h"
#include "zw2basewidget.h"

class QPropertyAnimation;

namespace ZorWidget2 {

class ZORWIDGET2_EXPORT SwitchToggle : public BaseWidget
{
    Q_OBJECT
    Q_PROPERTY(bool checked READ isChecked WRITE setChecked NOTIFY sigToggled)
    Q_PROPERTY(double knobPosition READ knobPosition WRITE setKnobPosition)
    Q_PROPERTY(double pressProgress READ pressProgress WRITE setPressProgress)
public:
    explicit SwitchToggle(QWidget *parent = nullptr);

    bool isChecked() const { return m_checked; }
    void setChecked(bool checked);
    double knobPosition() const { return m_knobPosition; }
    void setKnobPosition(double position);
    double pressProgress() const { return m_pressProgress; }
    void setPressProgress(double progress);
    void setPressedState(bool pressed);
    bool isPressedState() const { return m_pressed; }
    bool isFocusVisible() const { return m_focusVisible; }
    void updateMetrics();
    // The knob's rectangle for the current position and press progress.
    QRectF knobRect() const;

Q_SIGNALS:
    void sigToggled(bool checked);

protected:
    void onPixelRatioChanged() override;
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QRectF trackRect() const;

    QPropertyAnimation *m_knobAnimation;
    QPropertyAnimation *m_pressAnimation;
    double m_knobPosition = 0;
    double m_pressProgress = 0;
    bool m_checked = false;
    bool m_focusVisible = false;
    bool m_pressed = false;
};

} // namespace ZorWidget2
