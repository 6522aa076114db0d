#include "keypassmenu.h"

#include "pingraphicview.h"
#include "pinwindowbase.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>

bool KeyPassMenu::IsShiftF10(const QKeyEvent *event)
{
    return event->key() == Qt::Key_F10 && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier;
}

KeyPassMenu::KeyPassMenu(PinWindowBase *pin)
    : QMenu(pin)
{
    setKeyPassTarget(pin);
}

KeyPassMenu::KeyPassMenu(const QString &title, PinWindowBase *pin)
    : QMenu(title, pin)
{
    setKeyPassTarget(pin);
}

KeyPassMenu::KeyPassMenu(const QString &title, PinWindowBase *pin, QWidget *parent)
    : QMenu(title, parent)
{
    setKeyPassTarget(pin);
}

void KeyPassMenu::setKeyPassTarget(PinWindowBase *pin)
{
    m_target = pin && pin->view() ? static_cast<QWidget *>(pin->view()) : nullptr;
}

bool KeyPassMenu::event(QEvent *event)
{
    // The entries show their keys as shortcuts; the keys themselves go to
    // the pin, so the shortcut map must not take them first.
    if (event->type() == QEvent::ShortcutOverride && m_target) {
        event->accept();
        return true;
    }
    return QMenu::event(event);
}

void KeyPassMenu::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Menu || IsShiftF10(event)) {
        QPointer<KeyPassMenu> self(this);
        QPointer<PinWindowBase> pin(qobject_cast<PinWindowBase *>(parentWidget()));
        close();
        if (self && pin)
            QCoreApplication::postEvent(pin, new QContextMenuEvent(QContextMenuEvent::Keyboard, QPoint(0, 0)));
        event->accept();
        return;
    }
    if (passToTarget(event))
        return;
    // The menu acts on this key (Escape closes it): its release must not
    // reach the pin's shortcuts that act when a key goes up.
    if (auto *view = qobject_cast<TrigerGraphicView *>(m_target.data()))
        view->forgetPendingKey();
    QMenu::keyPressEvent(event);
}

void KeyPassMenu::showEvent(QShowEvent *event)
{
    QMenu::showEvent(event);
    if (!m_highlightFirst)
        return;
    m_highlightFirst = false;
    // The menu's own first Down: the first entry highlighted as by the
    // keyboard, its submenu still closed. Not offered to the pin.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QMenu::keyPressEvent(&down);
}

void KeyPassMenu::keyReleaseEvent(QKeyEvent *event)
{
    if (!passToTarget(event))
        QMenu::keyReleaseEvent(event);
}

bool KeyPassMenu::passToTarget(QKeyEvent *event)
{
    if (!m_target)
        return false;
    QPointer<KeyPassMenu> self(this);
    event->setAccepted(false);
    QCoreApplication::sendEvent(m_target, event);
    if (!self)
        return true;
    if (!event->isAccepted())
        return false;
    close();
    return true;
}
