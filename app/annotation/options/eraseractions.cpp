#include "eraseractions.h"

#include "actionsbar.h"
#include "editactionsbuilders.h"
#include "edititem.h"
#include "markeraserconfig.h"
#include "trigergraphiceditmanage.h"
#include "zorlocalstorage.h"
#include "zormsgbox.h"
#include "zorstyletheme.h"

#include <QGraphicsView>
#include <QPushButton>

#include <algorithm>

namespace {
constexpr double kCursorAlpha = 0.65;
} // namespace

const char *const EraserActions::kConfirmClearAllKey = "Eraser.ConfirmClearAllMark";

EraserActions::EraserActions(QObject *parent)
    : BrushActions(parent, brushRecordOf(MarkEraserConfigApp), kCursorAlpha)
    , mSession(qobject_cast<TrigerGraphicEditManage *>(parent))
{
}


void EraserActions::setActionsBar(ActionsBar *bar, int layer)
{
    addBrushControls(bar, layer);
    bar->addGapLine(layer);
    const QColor danger = ZorStyleTheme::instance()->color(QStringLiteral("danger/danger"));
    mClearAllButton = addIconTextButton(bar, layer, QChar(0xE6A0), tr("Clear All"), danger, tr("Clear All Marks"));
    connect(mClearAllButton, &QPushButton::clicked, this, &EraserActions::onClearAllMarkClicked);
}

void EraserActions::loadConfig()
{
    const QSignalBlocker blocker(this);
    loadBrushControls();
    refreshCursor();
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
