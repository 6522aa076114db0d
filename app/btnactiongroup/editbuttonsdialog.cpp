#include "editbuttonsdialog.h"

#include "btnactiongroupresources.h"
#include "btnactioninfo.h"
#include "confstorage.h"
#include "zordragsnapshot.h"
#include "zormonitors.h"
#include "zorpixelratio.h"
#include "zorstyletheme.h"
#include "zorwindowlevel.h"

#include <QApplication>
#include <QCursor>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

int roundHalfUp(double value)
{
    return static_cast<int>(std::floor(value + 0.5));
}

int areaRank(int flags)
{
    switch (BtnActionInfo::effectiveArea(flags)) {
    case BtnActionInfo::SecondArea:
        return 1;
    case BtnActionInfo::HideArea:
        return 2;
    default:
        return 0;
    }
}

} // namespace

EditButtonsDialog::EditButtonsDialog(QList<BtnActionInfo *> *list, QWidget *parent)
    : QDialog(parent)
    , mBtnActionList(list)
{
    InitBtnActionGroupResources();
    updateQSS();
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint);
    setWindowTitle(tr("Edit Feature Area Configuration"));
    mRatio = getPixelRatio(QCursor::pos());
    setupUi();
    updateQSS();
    loadActionItems(false);
}

void EditButtonsDialog::updateQSS()
{
    AppleStyleParams params;
    params.qssFiles = QStringList{BtnActionGroupStyleSheet(QStringLiteral("EditButtonsDialog"))};
    params.addCommonQss = true;
    ZorStyleTheme::instance()->appleStyleTo(this, params);
}

void EditButtonsDialog::setupUi()
{
    auto metric = [this](double value) { return static_cast<int>(value * mRatio); };
    mMainLayout = new QVBoxLayout(this);
    mMainLayout->setContentsMargins(0, 0, 0, 0);
    mMainLayout->setSpacing(0);

    auto *itemsFrame = new QWidget(this);
    auto *itemsFrameLayout = new QVBoxLayout(itemsFrame);
    itemsFrameLayout->setContentsMargins(metric(16), metric(16), metric(16), 0);
    mItemsContainer = new QWidget(itemsFrame);
    mItemsContainer->setObjectName(QStringLiteral("ActionItemsContainer"));
    mItemsContainer->setAttribute(Qt::WA_StyledBackground);
    mItemsLayout = new QVBoxLayout(mItemsContainer);
    mItemsLayout->setContentsMargins(metric(8), metric(8), metric(8), metric(8));
    mItemsLayout->setSpacing(metric(4));
    mItemsLayout->setAlignment(Qt::AlignTop);
    itemsFrameLayout->addWidget(mItemsContainer);
    mMainLayout->addWidget(itemsFrame);

    auto *tipsFrame = new QWidget(this);
    auto *tipsLayout = new QVBoxLayout(tipsFrame);
    tipsLayout->setContentsMargins(metric(16), metric(12), metric(16), 0);
    mDragTipsLabel = new QLabel(tr("* Drag items to adjust order. Use the dropdown to change visibility."), tipsFrame);
    mDragTipsLabel->setObjectName(QStringLiteral("DragTipsLabel"));
    QFont tipsFont = mDragTipsLabel->font();
    tipsFont.setPointSize(9);
    mDragTipsLabel->setFont(tipsFont);
    tipsLayout->addWidget(mDragTipsLabel);
    mMainLayout->addWidget(tipsFrame);

    mButtonsContainer = new QWidget(this);
    mButtonsContainer->setObjectName(QStringLiteral("ButtonsContainer"));
    mButtonsContainer->setAttribute(Qt::WA_StyledBackground);
    auto *buttonsLayout = new QVBoxLayout(mButtonsContainer);
    buttonsLayout->setContentsMargins(metric(16), metric(16), metric(16), metric(16));
    mButtonsRow = new QWidget(mButtonsContainer);
    auto *row = new QHBoxLayout(mButtonsRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(metric(8));
    mBtnRestore = new QPushButton(tr("Restore Defaults"), mButtonsRow);
    mBtnRestore->setObjectName(QStringLiteral("BtnRestore"));
    mBtnConfirm = new QPushButton(tr("Confirm"), mButtonsRow);
    mBtnConfirm->setObjectName(QStringLiteral("BtnConfirm"));
    mBtnCancel = new QPushButton(tr("Cancel"), mButtonsRow);
    mBtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    row->addWidget(mBtnRestore);
    row->addStretch();
    row->addWidget(mBtnConfirm);
    row->addWidget(mBtnCancel);
    buttonsLayout->addWidget(mButtonsRow);
    mMainLayout->addWidget(mButtonsContainer);

    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setMinimumSize(0, 0);
    connect(mBtnRestore, &QPushButton::clicked, this, &EditButtonsDialog::onRestoreDefaults);
    connect(mBtnConfirm, &QPushButton::clicked, this, &EditButtonsDialog::onApplyChanges);
    connect(mBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void EditButtonsDialog::clearItemsLayout()
{
    while (mItemsLayout->count() > 0)
        delete mItemsLayout->takeAt(0);
}

void EditButtonsDialog::loadActionItems(bool defaults)
{
    clearItemsLayout();
    qDeleteAll(mItemWidgets);
    mItemWidgets.clear();
    if (!mBtnActionList) {
        qWarning() << "[EditButtonsDialog::loadActionItems] BtnActionList is null";
        return;
    }
    auto wordOf = [defaults](const BtnActionInfo *info) { return defaults ? info->defaultFlags() : info->flags; };
    QList<BtnActionInfo *> sorted = *mBtnActionList;
    std::stable_sort(sorted.begin(), sorted.end(), [&](const BtnActionInfo *a, const BtnActionInfo *b) {
        const int wordA = wordOf(a), wordB = wordOf(b);
        if (areaRank(wordA) != areaRank(wordB))
            return areaRank(wordA) < areaRank(wordB);
        return (wordA & BtnActionInfo::kOrderMask) < (wordB & BtnActionInfo::kOrderMask);
    });
    for (BtnActionInfo *info : sorted) {
        auto *item = new ActionItemWidget(info, mRatio, mItemsContainer);
        if (defaults)
            item->setVisibilityMode(
                ActionItemWidget::areaFlagToVisibilityMode(info->defaultFlags() & BtnActionInfo::kAreaMask));
        connect(item, &ActionItemWidget::sigDragStarted, this, &EditButtonsDialog::onItemDragStarted);
        connect(item, &ActionItemWidget::sigDragging, this, &EditButtonsDialog::onItemDragging);
        connect(item, &ActionItemWidget::sigDragFinished, this, &EditButtonsDialog::onItemDragFinished);
        connect(item, &ActionItemWidget::sigVisibilityModeChanged, this, &EditButtonsDialog::onVisibilityModeChanged);
        mItemWidgets.append(item);
        mItemsLayout->addWidget(item);
    }
}

int EditButtonsDialog::exec()
{
    mRatio = getPixelRatio(QCursor::pos());
    mItemsContainer->adjustSize();
    QCoreApplication::processEvents();
    const int h0 = mItemsContainer->sizeHint().height();
    const int width = roundHalfUp(mRatio * mDialogWidth);
    const int height = roundHalfUp(20 * mRatio) + roundHalfUp(32 * mRatio) + h0 + 2 * roundHalfUp(12 * mRatio) +
                       2 * roundHalfUp(16 * mRatio);
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setFixedSize(width, height);
    ZorMonitors::centreOnPointerMonitor(this);
    // Above the capture windows, which bypass the window manager.
    QTimer::singleShot(0, this, [this] { SetWindowTopmostDialog(this, true); });
    return QDialog::exec();
}

void EditButtonsDialog::layoutAroundPlaceholder()
{
    clearItemsLayout();
    int position = 0;
    bool placed = false;
    for (ActionItemWidget *item : qAsConst(mItemWidgets)) {
        if (item == mDragItem)
            continue;
        if (!placed && position == mPlaceholderIndex) {
            mItemsLayout->addWidget(mPlaceholder);
            placed = true;
        }
        mItemsLayout->addWidget(item);
        item->show();
        ++position;
    }
    if (!placed)
        mItemsLayout->addWidget(mPlaceholder);
}

void EditButtonsDialog::onItemDragStarted(ActionItemWidget *item)
{
    mDragItem = item;
    mDragSourceIndex = mItemWidgets.indexOf(item);
    mDragHotSpot = item->mapFromGlobal(QCursor::pos());
    mDragLabel = ZorWidget::NewDragSnapshot(item->grab(), 0.9);
    mDragLabel->move(QCursor::pos() - mDragHotSpot);
    mDragLabel->show();
    item->hide();
    mPlaceholder = new QWidget(mItemsContainer);
    mPlaceholder->setObjectName(QStringLiteral("DragPlaceholder"));
    mPlaceholder->setFixedHeight(item->height());
    mPlaceholder->setStyleSheet(QStringLiteral("background-color: rgba(0, 120, 215, 0.3); border-radius: 4px;"));
    mPlaceholderIndex = mDragSourceIndex;
    layoutAroundPlaceholder();
}

void EditButtonsDialog::onItemDragging(ActionItemWidget *, const QPoint &globalPos)
{
    if (mDragLabel)
        mDragLabel->move(globalPos - mDragHotSpot);
    updatePlaceholderPosition(globalPos);
}

int EditButtonsDialog::calculateInsertIndex(const QPoint &globalPos) const
{
    const QPoint pos = mItemsContainer->mapFromGlobal(globalPos);
    int rows = 0;
    int above = 0;
    for (int i = 0; i < mItemsLayout->count(); ++i) {
        QWidget *widget = mItemsLayout->itemAt(i)->widget();
        if (!widget || widget == mPlaceholder)
            continue;
        ++rows;
        const QRect geometry = widget->geometry();
        if (geometry.top() + geometry.height() / 2 < pos.y())
            above = rows;
    }
    return std::max(0, above);
}

void EditButtonsDialog::updatePlaceholderPosition(const QPoint &globalPos)
{
    if (!mDragItem || !mPlaceholder)
        return;
    const int index = calculateInsertIndex(globalPos);
    if (index < 0 || index == mPlaceholderIndex)
        return;
    mPlaceholderIndex = index;
    layoutAroundPlaceholder();
}

void EditButtonsDialog::removePlaceholder()
{
    if (mPlaceholder) {
        mItemsLayout->removeWidget(mPlaceholder);
        delete mPlaceholder;
        mPlaceholder = nullptr;
    }
    mPlaceholderIndex = -1;
}

void EditButtonsDialog::onItemDragFinished(ActionItemWidget *item)
{
    if (!mDragItem || item != mDragItem)
        return;
    // The drop index in the full list: where the placeholder's neighbour stands.
    int dropIndex = mItemWidgets.size();
    int position = 0;
    for (int i = 0; i < mItemWidgets.size(); ++i) {
        if (mItemWidgets.at(i) == mDragItem)
            continue;
        if (position == mPlaceholderIndex) {
            dropIndex = i;
            break;
        }
        ++position;
    }
    if (mDragSourceIndex >= 0 && mDragSourceIndex < dropIndex)
        --dropIndex;
    dropIndex = std::clamp(dropIndex, 0, std::max(0, int(mItemWidgets.size()) - 1));

    if (mDragLabel) {
        mDragLabel->hide();
        mDragLabel->deleteLater();
        mDragLabel = nullptr;
    }
    removePlaceholder();
    if (mDragSourceIndex >= 0 && dropIndex != mDragSourceIndex)
        mItemWidgets.move(mDragSourceIndex, dropIndex);
    const ActionItemWidget::VisibilityMode mode = getVisibilityModeForIndex(dropIndex);
    if (mode != item->visibilityMode()) {
        mSuppressModeHandling = true;
        item->setVisibilityMode(mode);
        mSuppressModeHandling = false;
    }
    item->show();
    rebuildLayout();
    mDragItem = nullptr;
    mDragSourceIndex = -1;
}

ActionItemWidget::VisibilityMode EditButtonsDialog::getVisibilityModeForIndex(int index) const
{
    const ActionItemWidget *prev = nullptr;
    const ActionItemWidget *next = nullptr;
    for (int i = index - 1; i >= 0 && !prev; --i)
        if (mItemWidgets.at(i) != mDragItem)
            prev = mItemWidgets.at(i);
    for (int i = index + 1; i < mItemWidgets.size() && !next; ++i)
        if (mItemWidgets.at(i) != mDragItem)
            next = mItemWidgets.at(i);
    const auto current = mDragItem ? mDragItem->visibilityMode() : ActionItemWidget::AlwaysShow;
    if (prev && next) {
        if (prev->visibilityMode() == next->visibilityMode())
            return prev->visibilityMode();
        if (current == prev->visibilityMode() || current == next->visibilityMode())
            return current;
        return prev->visibilityMode();
    }
    if (prev)
        return current;
    if (next)
        return next->visibilityMode();
    return ActionItemWidget::AlwaysShow;
}

void EditButtonsDialog::onVisibilityModeChanged(ActionItemWidget *item, ActionItemWidget::VisibilityMode)
{
    if (mSuppressModeHandling)
        return;
    moveItemToCorrectPosition(item);
    rebuildLayout();
}

void EditButtonsDialog::moveItemToCorrectPosition(ActionItemWidget *item)
{
    const int from = mItemWidgets.indexOf(item);
    if (from < 0)
        return;
    auto lastOf = [&](ActionItemWidget::VisibilityMode mode) {
        for (int i = mItemWidgets.size() - 1; i >= 0; --i)
            if (mItemWidgets.at(i) != item && mItemWidgets.at(i)->visibilityMode() == mode)
                return i;
        return -1;
    };
    int anchor = -1;
    switch (item->visibilityMode()) {
    case ActionItemWidget::AlwaysShow:
        anchor = lastOf(ActionItemWidget::AlwaysShow);
        break;
    case ActionItemWidget::InMoreMenu:
        anchor = lastOf(ActionItemWidget::InMoreMenu);
        if (anchor < 0)
            anchor = lastOf(ActionItemWidget::AlwaysShow);
        break;
    default:
        anchor = lastOf(ActionItemWidget::AlwaysHide);
        if (anchor < 0)
            anchor = lastOf(ActionItemWidget::InMoreMenu);
        if (anchor < 0)
            anchor = lastOf(ActionItemWidget::AlwaysShow);
        break;
    }
    const int target = anchor < 0 ? 0 : (anchor < from ? anchor + 1 : anchor);
    if (target != from && target >= 0 && target < mItemWidgets.size())
        mItemWidgets.move(from, target);
}

void EditButtonsDialog::rebuildLayout()
{
    clearItemsLayout();
    for (ActionItemWidget *item : qAsConst(mItemWidgets)) {
        mItemsLayout->addWidget(item);
        item->show();
    }
}

void EditButtonsDialog::onRestoreDefaults()
{
    loadActionItems(true);
}

bool EditButtonsDialog::updateItemOrder()
{
    QList<ActionItemWidget *> sections[3];
    for (ActionItemWidget *item : qAsConst(mItemWidgets)) {
        const int mode = item->visibilityMode();
        if (mode >= 0 && mode < 3)
            sections[mode].append(item);
    }
    for (const auto &section : sections)
        if (section.size() > kMaxSectionRows)
            return false;
    for (const auto &section : sections) {
        for (int order = 0; order < section.size(); ++order) {
            ActionItemWidget *item = section.at(order);
            BtnActionInfo *info = item->actionInfo();
            const int word = order | ActionItemWidget::visibilityModeToAreaFlag(item->visibilityMode()) |
                             (info->flags & BtnActionInfo::kUpperMask);
            if (word != info->flags)
                info->setAllFlag(word);
        }
    }
    return true;
}

void EditButtonsDialog::onApplyChanges()
{
    if (!updateItemOrder()) {
        mDragTipsLabel->setText(tr("* A section holds at most %1 buttons.").arg(kMaxSectionRows));
        return;
    }
    ConfStorage::instance()->saveInBackground();
    accept();
}
