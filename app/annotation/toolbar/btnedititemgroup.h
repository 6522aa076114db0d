#pragma once

// The annotation tool buttons of an actions bar: one popup button per
// column of the user's arrangement ("Mark.EditItemOrder"), showing one tool
// with the column's others in its drop-down, and one tool selection across
// all of them. On a recording canvas the tools a recording cannot use are
// shown blocked.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class ActionsBar;
class QJsonObject;
class ZorPopupButton;

class BtnEditItemGroup : public QObject
{
    Q_OBJECT
public:
    BtnEditItemGroup(ActionsBar *bar, bool recordingRestricted, bool showShortcutKeys);

    void refreshButtonsFromConfig();
    void updateInsertAnchor();
    ZorPopupButton *createPopupButton(const QJsonObject &column);
    void setSelectedValue(const QString &value);
    void onButtonSelected(const QString &value);
    void onButtonUnSelected(const QString &value);
    void setEnabled(bool enabled);
    void clearSelectedButton();
    QString getSelectedValue() const { return mSelectedValue; }
    ZorPopupButton *findPopupButtonToLeft(const QPoint &layerPos) const;
    const QList<ZorPopupButton *> &buttons() const { return mButtons; }

    // The column editor, one for the whole program: a second "Adjust" shows
    // the open one again.
    void openConfigDialog();
    // How the editor is shown; the session sets its view's way so that a
    // capture raises it above its own windows.
    void setWindowShower(std::function<void(QWidget *)> shower) { mWindowShower = std::move(shower); }

    static QString blockedToastText();

Q_SIGNALS:
    void sigUnSelected(QString value, QString nextValue);
    void sigSelected(QString value);
    void sigRefreshActionBar();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void findMainWidget();
    void showBlockedToast();

    QList<ZorPopupButton *> mButtons;
    QList<int> mColumnIndexes;
    ActionsBar *mBar = nullptr;
    QWidget *mLayer = nullptr;
    QPointer<QWidget> mMainWidget;
    QPointer<QWidget> mInsertAnchor;
    bool mFilterInstalled = false;
    bool mRecordingRestricted = false;
    bool mShowShortcutKeys = false;
    QString mSelectedValue;
    std::function<void(QWidget *)> mWindowShower;
};
