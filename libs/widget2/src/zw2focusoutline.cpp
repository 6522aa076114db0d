#include "zw2focusoutline_p.h"

#include "zw2basewidget.h"
#include "zw2focusborderanimator.h"

#include <QEvent>
#include <QVariant>

namespace ZorWidget2 {
namespace Internal {

FocusOutline::FocusOutline(BaseWidget *input, QWidget *editor, QColor SemanticTheme::*focusedRole)
    : QObject(input),
      m_input(input),
      m_editor(editor),
      m_focusedRole(focusedRole),
      m_animator(new FocusBorderAnimator(input, "displayBorderColor"))
{
    editor->installEventFilter(this);
}

void FocusOutline::sync()
{
    transition(m_input->isEnabled() && m_editor->hasFocus(), false);
}

void FocusOutline::transition(bool focused, bool animated)
{
    const SemanticTheme &theme = m_input->ColorTheme();
    m_animator->transitionTo(m_input->property("displayBorderColor").value<QColor>(),
                             focused ? theme.*m_focusedRole : theme.divider,
                             animated && m_input->AnimationEnable() && m_input->isVisible());
}

bool FocusOutline::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor) {
        if (event->type() == QEvent::FocusIn)
            transition(true, true);
        else if (event->type() == QEvent::FocusOut)
            transition(false, true);
    }
    return false;
}

} // namespace Internal
} // namespace ZorWidget2
