#pragma once

// A menu that belongs to a pin and hands the keys pressed while it is open
// to the pin's view, so a pin shortcut acts on the pin (and closes the
// menu). The Menu key re-opens the pin's menu.

#include <QMenu>
#include <QPointer>

class PinWindowBase;
class QKeyEvent;

class KeyPassMenu : public QMenu
{
public:
    // Shift+F10 asks for a menu from the keyboard, as the Menu key does.
    static bool IsShiftF10(const QKeyEvent *event);

    explicit KeyPassMenu(PinWindowBase *pin);
    KeyPassMenu(const QString &title, PinWindowBase *pin);
    KeyPassMenu(const QString &title, PinWindowBase *pin, QWidget *parent);

    void setKeyPassTarget(PinWindowBase *pin);
    QWidget *keyPassTarget() const { return m_target; }
    // A menu asked for from the keyboard opens with its first entry
    // highlighted, so Return and the arrows act at once.
    void setHighlightFirstOnShow(bool highlight) { m_highlightFirst = highlight; }

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // The pin's view takes the key first; one it takes closes the menu.
    // False when the menu's own handling is to run.
    bool passToTarget(QKeyEvent *event);

    QPointer<QWidget> m_target;
    bool m_highlightFirst = false;
};
