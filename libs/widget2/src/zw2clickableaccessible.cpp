#include "zw2buttonbehaviour_p.h"

#include <QKeySequence>
#include <QWidget>

namespace ZorWidget2 {
namespace Internal {

ClickableAccessible::ClickableAccessible(QWidget *widget, std::function<QString()> label, std::function<void()> click)
    : QAccessibleWidget(widget, QAccessible::Button), m_label(std::move(label)), m_click(std::move(click))
{
    addControllingSignal(QStringLiteral("sigClicked()"));
}

ClickableAccessible::~ClickableAccessible() = default;

QString ClickableAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name && m_label && widget()->accessibleName().isEmpty())
        return m_label();
    return QAccessibleWidget::text(t);
}

QStringList ClickableAccessible::actionNames() const
{
    return {pressAction()};
}

void ClickableAccessible::doAction(const QString &actionName)
{
    if (actionName == pressAction())
        m_click();
}

QStringList ClickableAccessible::keyBindingsForAction(const QString &actionName) const
{
    if (actionName != pressAction())
        return {};
    return {QKeySequence(Qt::Key_Space).toString(QKeySequence::NativeText),
            QKeySequence(Qt::Key_Return).toString(QKeySequence::NativeText)};
}

} // namespace Internal
} // namespace ZorWidget2
