#pragma once

// A menu that belongs to a pin and hands the keys pressed while it is open
// to the pin's view, so a pin shortcut acts on the pin (and closes the
// menu). The Menu key re-opens the pin's menu at the cursor.

#include <QMenu>
#include <QPointer>

class PinWindowBase;

class KeyPassMenu : public QMenu
{
public:
    explicit KeyPassMenu(PinWindowBase *pin);
    KeyPassMenu(const QString &title, PinWindowBase *pin);
    KeyPassMenu(const QString &title, PinWindowBase *pin, QWidget *parent);

    void setKeyPassTarget(PinWindowBase *pin);
    QWidget *keyPassTarget() const { return m_target; }

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    // The pin's view takes the key first; one it takes closes the menu.
    // False when the menu's own handling is to run.
    bool passToTarget(QKeyEvent *event);

    QPointer<QWidget> m_target;
};
