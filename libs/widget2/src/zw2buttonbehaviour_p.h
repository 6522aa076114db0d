#pragma once

// Press, hover, focus and key handling shared by the push and icon buttons:
// the flags, the target interaction progress, and when a click happens.

#include <QAccessibleWidget>
#include <QObject>
#include <functional>

class QFocusEvent;
class QKeyEvent;
class QMouseEvent;
class QPropertyAnimation;
class QWidget;

namespace ZorWidget2 {
namespace Internal {

// Watches its button's events: presses, releases, keys, hover, focus and
// enabled changes; the button keeps painting and its own other events.
class ButtonBehaviour : public QObject
{
public:
    ButtonBehaviour(QWidget *widget, std::function<void()> changed, std::function<void()> clicked);

    bool eventFilter(QObject *watched, QEvent *event) override;

    // 0 at rest or disabled, 1 hovered, 2 pressed.
    double target() const;
    bool mousePress(QMouseEvent *event);
    void mouseMove(QMouseEvent *event);
    bool mouseRelease(QMouseEvent *event);
    void enter();
    void leave();
    void focusIn(QFocusEvent *event);
    void focusOut();
    bool keyPress(QKeyEvent *event);
    bool keyRelease(QKeyEvent *event);
    void enabledChanged();
    void clearPressState();

    bool hovered = false;
    bool focusVisible = false;
    bool keyPressed = false;
    bool mousePressed = false;
    bool pressedInside = false;

private:
    QWidget *m_widget;
    std::function<void()> m_changed;
    std::function<void()> m_clicked;
};

// Runs the animation toward the target, or sets it at once.
void animateProgress(QWidget *widget, QPropertyAnimation *animation, double current, double target, int duration,
                     bool animate, const std::function<void(double)> &set);

// A button for assistive technology: one press action bound to Space and
// Return; the name falls back to the label when one is given.
class ClickableAccessible : public QAccessibleWidget
{
public:
    ClickableAccessible(QWidget *widget, std::function<QString()> label, std::function<void()> click);
    ~ClickableAccessible() override;

    QString text(QAccessible::Text t) const override;
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

private:
    std::function<QString()> m_label;
    std::function<void()> m_click;
};

} // namespace Internal
} // namespace ZorWidget2
