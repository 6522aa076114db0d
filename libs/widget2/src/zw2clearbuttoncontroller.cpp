#include "zw2clearbuttoncontroller_p.h"

#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace ZorWidget2 {
namespace Internal {

ClearButtonController::ClearButtonController(QWidget *input, QLineEdit *editor, Qt::CursorShape restCursor,
                                             std::function<bool()> shown, std::function<QRectF()> rect,
                                             std::function<void()> cleared)
    : QObject(input),
      m_input(input),
      m_editor(editor),
      m_restCursor(restCursor),
      m_shown(std::move(shown)),
      m_rect(std::move(rect)),
      m_cleared(std::move(cleared))
{
    input->installEventFilter(this);
}

bool ClearButtonController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_input)
        return false;
    switch (event->type()) {
    case QEvent::MouseMove:
        mouseMove(static_cast<QMouseEvent *>(event));
        return false;
    case QEvent::MouseButtonPress:
        return mousePress(static_cast<QMouseEvent *>(event));
    case QEvent::MouseButtonRelease:
        return mouseRelease(static_cast<QMouseEvent *>(event));
    case QEvent::Leave:
        leave();
        return false;
    case QEvent::EnabledChange:
        if (!m_input->isEnabled())
            leave();
        return false;
    default:
        return false;
    }
}

void ClearButtonController::leave()
{
    m_hovered = false;
    m_pressed = false;
    if (m_restCursor == Qt::ArrowCursor)
        m_input->unsetCursor();
    else
        m_input->setCursor(m_restCursor);
    m_input->update();
}

void ClearButtonController::reset(bool restoreCursor)
{
    m_hovered = false;
    m_pressed = false;
    if (restoreCursor)
        m_input->setCursor(m_restCursor);
}

void ClearButtonController::unhover()
{
    if (!m_hovered)
        return;
    m_hovered = false;
    m_input->setCursor(m_restCursor);
    m_input->update();
}

bool ClearButtonController::isOver(const QPointF &point) const
{
    return m_shown() && m_rect().contains(point);
}

void ClearButtonController::mouseMove(QMouseEvent *event)
{
    const bool hovered = m_input->isEnabled() && isOver(event->localPos());
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    m_input->setCursor(hovered ? Qt::PointingHandCursor : m_restCursor);
    m_input->update();
}

bool ClearButtonController::mousePress(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_input->isEnabled())
        return false;
    if (isOver(event->localPos())) {
        m_pressed = true;
        m_input->update();
    } else {
        m_editor->setFocus(Qt::MouseFocusReason);
    }
    event->accept();
    return true;
}

bool ClearButtonController::mouseRelease(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return false;
    m_pressed = false;
    if (m_input->isEnabled() && isOver(event->localPos())) {
        m_editor->clear();
        m_editor->setFocus(Qt::MouseFocusReason);
        m_cleared();
    }
    m_input->update();
    event->accept();
    return true;
}

} // namespace Internal
} // namespace ZorWidget2
