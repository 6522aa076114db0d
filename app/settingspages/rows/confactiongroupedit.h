#pragma once

// "Edit Button": the row that opens the editor of a toolbar's buttons. Kind 1
// edits the screenshot action bar in a modal dialog; kind 0 opens the one
// annotation toolbar editor window, or brings it forward.

#include "confdefwidgets.h"

class ConfActionGroupEdit : public KvConf::ConfDefWidgetButton
{
    Q_OBJECT
public:
    enum Kind { MarkToolbar = 0, ShotActionBar = 1 };

    ConfActionGroupEdit(int kind, KvConf::ConfItem *item, QWidget *parent);
    static KvConf::ConfigItemWidget *CreatConfActionGroupShot(KvConf::ConfItem *item, QWidget *parent);
    static KvConf::ConfigItemWidget *CreatConfActionGroupMark(KvConf::ConfItem *item, QWidget *parent);

    QPushButton *button() const { return mButton; }

public Q_SLOTS:
    void onBtnClicked();

private:
    void openMarkToolbarEditor();

    int mKind = MarkToolbar;
};
