#pragma once

// Keeps a text input's outline colour following its editor's focus: the
// focused colour while the editor has focus, the divider colour otherwise.

#include "zw2semantictheme.h"

#include <QObject>

class QWidget;

namespace ZorWidget2 {

class BaseWidget;
class FocusBorderAnimator;

namespace Internal {

class FocusOutline : public QObject
{
public:
    // Becomes a child of input, which must have a writable "displayBorderColor" property,
    // and watches editor's focus; focusedRole names the theme colour shown while focused.
    FocusOutline(BaseWidget *input, QWidget *editor, QColor SemanticTheme::*focusedRole);

    // Sets the colour for the current focus, enabled state and theme at once.
    void sync();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void transition(bool focused, bool animated);

    BaseWidget *m_input;
    QWidget *m_editor;
    QColor SemanticTheme::*m_focusedRole;
    FocusBorderAnimator *m_animator;
};

} // namespace Internal
} // namespace ZorWidget2
