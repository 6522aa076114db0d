#include "eraseractions.h"

#include "actionsbar.h"
#include "btnactiongroup.h"
#include "editactionsbuilders.h"
#include "editctrlsizectrl.h"
#include "edititem.h"
#include "markeraserconfig.h"
#include "trigergraphiceditmanage.h"
#include "zorcursor.h"
#include "zorlocalstorage.h"
#include "zormsgbox.h"
#include "zorstyletheme.h"

#include <QGraphicsView>
#include <QPushButton>

#include <algorithm>

namespace {
constexpr int kRectangle = 2;
constexpr double kCursorAlpha = 0.65;
} // namespace

const char *const EraserActions::kConfirmClearAllKey = "Eraser.ConfirmClearAllMark";

EraserActions::EraserActions(QObject *parent)
    : EditActions(parent)
    , mSession(qobject_cast<TrigerGraphicEditManage *>(parent))
{
}

void EraserActions::setActionsBar(ActionsBar *bar, int layer)
{
    mPathModeGroup = addPenRectGroup(bar, layer, 1);
    connect(mPathModeGroup, &BtnRadioGroup::sigSelected, this,
            [this](const QVariant &value) { onPathModeSelected(value.toInt()); });
    mPenSizeCtrl = addPenSizeCtrl(bar, layer);
    connect(mPenSizeCtrl, &EditCtrl::SizeCtrl::sigValueChanged, this, &EraserActions::configSetPenWidth);
    connect(mPenSizeCtrl, &EditCtrl::SizeCtrl::sigValueChanged, this, &EraserActions::refreshCursor);
    bar->addGapLine(layer);
    const QColor danger = ZorStyleTheme::instance()->color(QStringLiteral("danger/danger"));
    mClearAllButton = addIconTextButton(bar, layer, QChar(0xE6A0), tr("Clear All"), danger, tr("Clear All Marks"));
    connect(mClearAllButton, &QPushButton::clicked, this, &EraserActions::onClearAllMarkClicked);
}

void EraserActions::loadConfig()
{
    const QSignalBlocker blocker(this);
    mPenSizeCtrl->setValue(MarkEraserConfigApp.penWidth);
    mPathModeGroup->setSelectMode(MarkEraserConfigApp.pathMode);
    refreshCursor();
}

void EraserActions::onPathModeSelected(int mode)
{
    MarkEraserConfigApp.setPathMode(mode);
    Q_EMIT sigConfigUpdated();
    refreshCursor();
    mPenSizeCtrl->setEnabled(MarkEraserConfigApp.pathMode != kRectangle);
}

void EraserActions::configSetPenWidth(double width)
{
    MarkEraserConfigApp.setPenWidth(width);
    Q_EMIT sigConfigUpdated();
}

void EraserActions::refreshCursor()
{
    if (MarkEraserConfigApp.pathMode == kRectangle) {
        mCursor.setOtherCursor(ZorCursor::getZorCursor(ZorCursor::Cross, 0));
        return;
    }
    if (!mPenSizeCtrl)
        return;
    QColor white(Qt::white);
    white.setAlphaF(kCursorAlpha);
    mCursor.refreshCursor(mPenSizeCtrl->value(), white);
}

void EraserActions::onClearAllMarkClicked()
{
    if (!mSession)
        return;
    const QList<QGraphicsItem *> children = mSession->childItems();
    const bool hasMarks = std::any_of(children.cbegin(), children.cend(),
                                      [](QGraphicsItem *child) { return dynamic_cast<EditItem *>(child); });
    if (!hasMarks)
        return;
    const bool ask = LocalStorage.get(QString::fromLatin1(kConfirmClearAllKey), true).toBool();
    if (ask && !confirmClearAll())
        return;
    Q_EMIT sigClearAllMark();
}

bool EraserActions::confirmClearAll()
{
    QGraphicsView *view = mSession->view();
    ZorMsgBox box(view ? view->window() : nullptr);
    box.setTitle(tr("Clear All Marks"));
    box.setMessage(tr("Are you sure you want to clear all marks? This action cannot be undone."));
    box.setButton(ZorMsgBox::Confirm, tr("Clear"), ZorMsgBox::Danger);
    box.setButton(ZorMsgBox::Cancel, tr("Cancel"), ZorMsgBox::Normal);
    box.setNotAskAgainVisible(true);
    box.setNotAskAgainText(tr("Don't ask again"));
    if (box.exec() != QDialog::Accepted)
        return false;
    if (box.isNotAskAgainChecked()) {
        LocalStorage.set(QString::fromLatin1(kConfirmClearAllKey), false);
        LocalStorage.save();
    }
    return true;
}
