#include "confactiongroupedit.h"

#include "btnedititemgroupconfigwidget.h"
#include "editbuttonsdialog.h"
#include "shotactioninfo.h"
#include "singlewindow.h"

#include <QPushButton>

ConfActionGroupEdit::ConfActionGroupEdit(int kind, KvConf::ConfItem *item, QWidget *parent)
    : KvConf::ConfDefWidgetButton(item, parent), mKind(kind)
{
    mButton->setText(tr("Edit Button"));
    connect(mButton, &QPushButton::clicked, this, &ConfActionGroupEdit::onBtnClicked);
}

KvConf::ConfigItemWidget *ConfActionGroupEdit::CreatConfActionGroupShot(KvConf::ConfItem *item, QWidget *parent)
{
    return new ConfActionGroupEdit(ShotActionBar, item, parent);
}

KvConf::ConfigItemWidget *ConfActionGroupEdit::CreatConfActionGroupMark(KvConf::ConfItem *item, QWidget *parent)
{
    return new ConfActionGroupEdit(MarkToolbar, item, parent);
}

void ConfActionGroupEdit::onBtnClicked()
{
    if (mKind == ShotActionBar) {
        EditButtonsDialog dialog(getShotActionInfoList(), this);
        dialog.exec();
    } else if (mKind == MarkToolbar) {
        openMarkToolbarEditor();
    }
}

// One editor window at most; it outlives the settings window.
void ConfActionGroupEdit::openMarkToolbarEditor()
{
    if (BtnEditItemGroupConfigWidget *open = findBtnEditItemGroupConfigWidget()) {
        SettingsPages::bringForward(open);
        return;
    }
    auto *editor = new BtnEditItemGroupConfigWidget(nullptr, false);
    if (const QWidget *holder = window()) {
        editor->adjustSize();
        editor->move(holder->geometry().center() - QPoint(editor->width() / 2, editor->height() / 2));
    }
    editor->show();
}
