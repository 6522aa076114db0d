#pragma once

// Fills a menu with one entry per offered translation language and reports
// the user's pick. The current language is checked and cannot be picked
// again; no other entry shows a check box.

#include <QList>
#include <QObject>
#include <QString>

class QAction;
class QMenu;

class TranslateLanguageMenu : public QObject
{
    Q_OBJECT
public:
    // A child of menu; its code matched exactly, else no entry is current.
    TranslateLanguageMenu(const QString &languageCode, QMenu *menu);

Q_SIGNALS:
    void sigLanguageChanged(QString languageCode);

private:
    void setCurrentAction(QAction *action);
    void onActionTriggered();

    QList<QAction *> m_actions;
};
