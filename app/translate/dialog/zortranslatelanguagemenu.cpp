#include "zortranslatelanguagemenu.h"

#include "zortranslatelanguage.h"

#include <QAction>
#include <QMenu>

TranslateLanguageMenu::TranslateLanguageMenu(const QString &languageCode, QMenu *menu)
    : QObject(menu)
{
    QAction *current = nullptr;
    for (const QString &code : getTranslateLanguageList()) {
        QAction *action = menu->addAction(getTranslateLanguageString(code));
        action->setProperty("languageCode", code);
        connect(action, &QAction::triggered, this, &TranslateLanguageMenu::onActionTriggered);
        m_actions.append(action);
        if (code == languageCode)
            current = action;
    }
    setCurrentAction(current);
}

void TranslateLanguageMenu::setCurrentAction(QAction *current)
{
    for (QAction *action : qAsConst(m_actions)) {
        const bool isCurrent = action == current;
        action->setCheckable(isCurrent);
        action->setChecked(isCurrent);
        action->setEnabled(!isCurrent);
    }
}

void TranslateLanguageMenu::onActionTriggered()
{
    auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    setCurrentAction(action);
    emit sigLanguageChanged(action->property("languageCode").toString());
}
