#include "zw2editorupkeep_p.h"

#include "zw2focusoutline_p.h"

#include <QEvent>
#include <QWidget>

namespace ZorWidget2 {
namespace Internal {

EditorUpkeep::EditorUpkeep(QWidget *input, FocusOutline *outline, Steps steps)
    : QObject(input),
      m_input(input),
      m_outline(outline),
      m_steps(std::move(steps))
{
    input->installEventFilter(this);
}

bool EditorUpkeep::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_input)
        return false;
    switch (event->type()) {
    case QEvent::Resize:
        m_steps.geometry();
        break;
    case QEvent::FontChange:
        m_steps.metrics();
        break;
    case QEvent::EnabledChange:
    case QEvent::StyleChange:
        m_outline->sync();
        m_steps.colours();
        m_input->update();
        break;
    default:
        break;
    }
    return false;
}

} // namespace Internal
} // namespace ZorWidget2
