#pragma once

// The "Shortcuts/Actions" page: one row per global action (name, hot key
// with its registration state, tray entry, edit and delete) and a bar that
// adds actions, clears them, clears their keys and edits the programs in
// which every global key is ignored. The page keeps no copy of the actions:
// it edits their records in the settings store and the action manager
// follows the store.

#include "configitemwidget.h"

#include <QJsonObject>
#include <QList>
#include <QObject>

class KeySequenceEdit;
class QAction;
class QCheckBox;
class QGridLayout;
class QLabel;
class QPushButton;
class ZorSplitLine;
class ZorbelAction;

// One row of the page. Its widgets are children of the page, placed in the
// page's grid; the row deletes them when it goes.
class ZorActionsWidget : public QObject
{
    Q_OBJECT
public:
    ZorActionsWidget(QWidget *page, double pixelRatio, ZorbelAction *action);
    ~ZorActionsWidget() override;

    void moveToGrid(QGridLayout *grid, int row);
    void clearShortcut();
    void onShortcutStateChange(int state);
    void onConfChanged();
    void onEditAction();
    void onDelAction();

    QString confKey() const { return mKey; }
    QLabel *nameLabel() const { return mName; }
    KeySequenceEdit *shortcutEdit() const { return mEdit; }
    QAction *statusAction() const { return mStatus; }
    QCheckBox *trayCheckBox() const { return mTray; }
    QPushButton *editButton() const { return mEditButton; }
    QPushButton *deleteButton() const { return mDeleteButton; }

Q_SIGNALS:
    void sigDelAction();

private:
    QJsonObject mConf;
    QString mKey;
    int mGridRow = -1;
    QLabel *mName = nullptr;
    KeySequenceEdit *mEdit = nullptr;
    QAction *mStatus = nullptr;
    QWidget *mContainer = nullptr;
    QCheckBox *mTray = nullptr;
    QPushButton *mEditButton = nullptr;
    QPushButton *mDeleteButton = nullptr;
    ZorSplitLine *mLine = nullptr;
};

namespace KvConf {

class ConfWidgetActions : public ConfigItemWidget
{
    Q_OBJECT
public:
    ConfWidgetActions(ConfItem *item, QWidget *parent);
    static ConfigItemWidget *CreatConfWidget(ConfItem *item, QWidget *parent);

    QWidget *getLabelWidget() override { return nullptr; }
    void retranslateUi() override;
    void restoreDefault() override;
    void loadConf() override {}

    void refreshGridSort();
    void onDelAction();
    void onNewActionAdded(ZorbelAction *action);
    void onAddAction();
    void onClearAllActions();
    void onClearAllShortcuts();
    void onIgnoreProcessList();
    void updateIgnoreProcessButtonText();

    QList<ZorActionsWidget *> rows() const { return mRows; }
    QPushButton *addButton() const { return mAddButton; }
    QPushButton *clearActionsButton() const { return mClearActionsButton; }
    QPushButton *clearShortcutsButton() const { return mClearShortcutsButton; }
    QPushButton *ignoreProcessButton() const { return mIgnoreButton; }
    // How many relayouts ran; one pass of the event loop makes at most one.
    int relayoutCount() const { return mRelayouts; }

private:
    void addRow(ZorbelAction *action);
    void initCtrlBar();
    void connectManager();
    bool confirm(const QString &title, const QString &message);

    QGridLayout *mGrid = nullptr;
    QList<ZorActionsWidget *> mRows;
    bool mRefreshPending = false;
    int mRelayouts = 0;
    QWidget *mCtrlBar = nullptr;
    QPushButton *mAddButton = nullptr;
    QPushButton *mClearActionsButton = nullptr;
    QPushButton *mClearShortcutsButton = nullptr;
    QPushButton *mIgnoreButton = nullptr;
    QMetaObject::Connection mNewActionConnection;
};

} // namespace KvConf
