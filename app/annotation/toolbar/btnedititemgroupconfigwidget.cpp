#include "btnedititemgroupconfigwidget.h"

#include "btnactiongroupresources.h"
#include "confstorage.h"
#include "edititemcolumn.h"
#include "edititemmeta.h"
#include "edititemorder.h"
#include "zordragsnapshot.h"
#include "zorlocalstorage.h"
#include "zormsgbox.h"
#include "zorpixelratio.h"
#include "zorstyletheme.h"
#include "zortoastsmessage.h"
#include "zorwindowlevel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDebug>
#include <QDragEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kColumnAnimationMs = 150;
constexpr int kNewColumnToastMs = 2200;
constexpr int kMaxHeight = 16777215;
constexpr double kRestrictedOpacity = 0.45;

void releaseHeight(QWidget *widget)
{
    widget->setMinimumHeight(0);
    widget->setMaximumHeight(kMaxHeight);
    if (widget->layout()) {
        widget->layout()->invalidate();
        widget->layout()->activate();
    }
    widget->adjustSize();
}

} // namespace

BtnEditItemGroupConfigWidget *findBtnEditItemGroupConfigWidget()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *editor = qobject_cast<BtnEditItemGroupConfigWidget *>(widget))
            return editor;
    }
    return nullptr;
}

BtnEditItemGroupConfigWidget::BtnEditItemGroupConfigWidget(QWidget *parent, bool recordingRestricted, double ratio)
    : QFrame(parent)
    , mRecordingRestricted(recordingRestricted)
{
    InitBtnActionGroupResources();
    mPixelRatio = ratio > 0 ? ratio : getPixelRatio(QCursor::pos());
    updateQSS();
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Edit Annotation Toolbar Configuration"));
    SetWindowTopmost(this, true, ZorWindowType::Dialog);
    setupUi();
    loadConfig();
}

BtnEditItemGroupConfigWidget::~BtnEditItemGroupConfigWidget()
{
    stopWidgetAnimations(mColumnAnimations);
    delete mDragPreview;
}

void BtnEditItemGroupConfigWidget::updateQSS()
{
    AppleStyleParams params;
    params.qssFiles = QStringList{BtnActionGroupStyleSheet(QStringLiteral("BtnEditItemGroupConfigWidget"))};
    params.pixelRatio = currentPixelRatio();
    params.addCommonQss = false;
    ZorStyleTheme::instance()->appleStyleTo(this, params);
}

void BtnEditItemGroupConfigWidget::setupUi()
{
    const int m = metric(8);
    const int s = metric(4);
    QFont font = ZorStyleTheme::instance()->mainFont();
    font.setPixelSize(ZorStyleTheme::ptToPx(14, currentPixelRatio()));
    setFont(font);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(m, m, m, m);
    root->setSpacing(0);
    auto *content = new QWidget(this);
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(m, m, m, 0);
    contentLayout->setSpacing(m);

    mColumnsContainer = new QWidget(content);
    mColumnsContainer->setObjectName(QStringLiteral("ColumnsContainer"));
    mColumnsLayout = new QHBoxLayout(mColumnsContainer);
    mColumnsLayout->setContentsMargins(m, m, m, m);
    mColumnsLayout->setSpacing(m);
    mColumnsLayout->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    mNewColumn = new QWidget(mColumnsContainer);
    mNewColumn->setObjectName(QStringLiteral("NewEditItemColumn"));
    mNewColumn->setAttribute(Qt::WA_StyledBackground);
    mNewColumn->setFixedWidth(metric(56));
    auto *newLayout = new QVBoxLayout(mNewColumn);
    newLayout->setContentsMargins(metric(2), metric(5), metric(2), metric(5));
    newLayout->setSpacing(0);
    auto *topSpacer = new QWidget(mNewColumn);
    topSpacer->setObjectName(QStringLiteral("TopSpacer"));
    auto *topLayout = new QVBoxLayout(topSpacer);
    topLayout->setContentsMargins(0, s, 0, s);
    auto *blank = new QWidget(topSpacer);
    blank->setFixedHeight(metric(20));
    topLayout->addWidget(blank);
    newLayout->addWidget(topSpacer);
    mNewColumnIcons = new QWidget(mNewColumn);
    mNewColumnIcons->setObjectName(QStringLiteral("NewColumnIconsContainer"));
    mNewColumnIcons->setAttribute(Qt::WA_StyledBackground);
    auto *plusLayout = new QVBoxLayout(mNewColumnIcons);
    plusLayout->setAlignment(Qt::AlignCenter);
    mPlusIcon = new ZorIconLabel(mNewColumnIcons);
    mPlusIcon->setObjectName(QStringLiteral("PlusIconLabel"));
    mPlusIcon->setIconChar(QChar(0xE663));
    mPlusIcon->setIconSize(metric(24));
    mPlusIcon->setFixedSize(metric(24), metric(24));
    plusLayout->addWidget(mPlusIcon, 0, Qt::AlignCenter);
    newLayout->addWidget(mNewColumnIcons, 1);
    mNewColumn->setAcceptDrops(true);
    mColumnsLayout->addWidget(mNewColumn);
    contentLayout->addWidget(mColumnsContainer, 60);

    setupRecycleArea(contentLayout);
    root->addWidget(content);

    mFooter = new QWidget(this);
    mFooter->setObjectName(QStringLiteral("FooterWidget"));
    auto *footerLayout = new QHBoxLayout(mFooter);
    footerLayout->setContentsMargins(m, 0, m, 0);
    footerLayout->setSpacing(m);
    footerLayout->addStretch();
    mBtnRestore = new QPushButton(tr("Restore Defaults"), mFooter);
    mBtnRestore->setObjectName(QStringLiteral("BtnRestore"));
    mBtnRestore->setFont(ZorStyleTheme::instance()->mainFont());
    footerLayout->addWidget(mBtnRestore);
    root->addWidget(mFooter);
    mBottomSpacer = new QWidget(this);
    mBottomSpacer->setObjectName(QStringLiteral("BottomSpacer"));
    mBottomSpacer->setFixedHeight(m);
    root->addWidget(mBottomSpacer);

    connect(mBtnRestore, &QPushButton::clicked, this, &BtnEditItemGroupConfigWidget::onRestoreDefaults);
    mNewColumn->installEventFilter(this);
    mRecycleColumn->installEventFilter(this);
}

void BtnEditItemGroupConfigWidget::setupRecycleArea(QVBoxLayout *contentLayout)
{
    const int m = metric(8);
    const int s = metric(4);
    mRecycleColumn = new QWidget(contentLayout->parentWidget());
    mRecycleColumn->setObjectName(QStringLiteral("RecycleColumn"));
    mRecycleColumn->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    mRecycleColumn->setAcceptDrops(true);
    auto *recycleLayout = new QVBoxLayout(mRecycleColumn);
    recycleLayout->setContentsMargins(m, 0, m, m);
    recycleLayout->setSpacing(s);
    auto *hintRow = new QHBoxLayout;
    hintRow->setContentsMargins(0, 0, 0, 0);
    hintRow->setSpacing(s);
    hintRow->setAlignment(Qt::AlignCenter);
    auto *hideIcon = new ZorIconLabel(mRecycleColumn);
    hideIcon->setObjectName(QStringLiteral("RecycleHideIcon"));
    hideIcon->setIconChar(QChar(0xE662));
    hideIcon->setIconSize(metric(16));
    hideIcon->setFixedSize(metric(16), metric(16));
    mHintLabel = new QLabel(tr("Drag annotation tools below to hide"), mRecycleColumn);
    mHintLabel->setObjectName(QStringLiteral("RecycleHintLabel"));
    mHintLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    mHintLabel->setFont(font());
    hintRow->addWidget(hideIcon);
    hintRow->addWidget(mHintLabel);
    recycleLayout->addLayout(hintRow);
    mRecycleIconsWidget = new QWidget(mRecycleColumn);
    mRecycleIconsWidget->setObjectName(QStringLiteral("RecycleIconsWidget"));
    mRecycleIconsWidget->setAttribute(Qt::WA_StyledBackground);
    mRecycleIconsWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    mRecycleIconsWidget->setFixedHeight(metric(56));
    mRecycleIconsLayout = new QHBoxLayout(mRecycleIconsWidget);
    mRecycleIconsLayout->setContentsMargins(s, s, s, s);
    mRecycleIconsLayout->setSpacing(m);
    mRecycleIconsLayout->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    recycleLayout->addWidget(mRecycleIconsWidget);
    contentLayout->addWidget(mRecycleColumn, 40);
}

void BtnEditItemGroupConfigWidget::loadConfig()
{
    for (EditItemColumn *column : qAsConst(mColumns)) {
        mColumnsLayout->removeWidget(column);
        column->hide();
        column->deleteLater();
    }
    mColumns.clear();
    recycle_clearEditItemIcons();
    const QJsonArray valid = editItemOrder().validOrderList();
    for (int i = 0; i < valid.size(); ++i)
        createColumn(valid.at(i).toObject(), i, nullptr);
    for (const QJsonValue &name : editItemOrder().recycleList()) {
        if (EditItemIconLabel *icon = createEditItemIcon(name.toString()))
            recycle_addEditItemIcon(icon);
    }
    applyRecordingRestrictions();
    updateWindowSize();
}

void BtnEditItemGroupConfigWidget::saveConfig()
{
    QJsonArray valid;
    for (EditItemColumn *column : qAsConst(mColumns)) {
        if (column->editItemIcons().isEmpty())
            continue;
        QJsonArray list;
        for (EditItemIconLabel *icon : column->editItemIcons())
            list.append(icon->editItemName());
        valid.append(QJsonObject{{QStringLiteral("value"), list.first()}, {QStringLiteral("list"), list}});
    }
    QJsonArray recycle;
    for (EditItemIconLabel *icon : qAsConst(mRecycleIcons))
        recycle.append(icon->editItemName());
    editItemOrder().set(valid, recycle);
    Q_EMIT sigConfigChanged();
}

void BtnEditItemGroupConfigWidget::onRestoreDefaults()
{
    ConfStorage::instance()->setToDefault(EditItemOrderClass::kConfKey, true);
    loadConfig();
    Q_EMIT sigConfigChanged();
}

void BtnEditItemGroupConfigWidget::createColumn(const QJsonObject &object, int index, EditItemIconLabel *reuse)
{
    auto *column = new EditItemColumn(mColumnsContainer, currentPixelRatio());
    column->setColumnIndex(index);
    column->setObjectName(QStringLiteral("EditItemColumn"));
    for (const QJsonValue &entry : object.value(QStringLiteral("list")).toArray()) {
        const QString name = entry.toString();
        if (reuse && reuse->editItemName() == name) {
            reuse->show();
            column->addEditItemIcon(reuse);
            reuse = nullptr;
        } else if (EditItemIconLabel *icon = createEditItemIcon(name)) {
            column->addEditItemIcon(icon);
        }
    }
    connect(column, &EditItemColumn::sigEditItemDropped, this,
            [this](EditItemColumn *target, const QString &name, int at) { moveEditItemToColumn(name, target, at); });
    connect(column, &EditItemColumn::sigColumnDragStarted, this, &BtnEditItemGroupConfigWidget::onColumnDragStarted);
    connect(column, &EditItemColumn::sigColumnDragging, this, &BtnEditItemGroupConfigWidget::onColumnDragging);
    connect(column, &EditItemColumn::sigColumnDragFinished, this, [this] { finishColumnDrag(); });
    connect(column, &EditItemColumn::sigIconsContainerHeightChanged, this,
            &BtnEditItemGroupConfigWidget::updateWindowSize);
    mColumnsLayout->insertWidget(mColumnsLayout->indexOf(mNewColumn), column);
    column->setFixedWidth(metric(64));
    mColumns.append(column);
}

EditItemIconLabel *BtnEditItemGroupConfigWidget::createEditItemIcon(const QString &name)
{
    const EditItemMeta *meta = getEditItemMeta(name);
    if (!meta) {
        qWarning() << "[BtnEditItemGroupConfigWidget::createEditItemIcon] Edit item meta not found:" << name;
        return nullptr;
    }
    if (meta->flags & EditItemMeta::UnavailableWhenRecording)
        mRestrictedTools.insert(name);
    auto *icon = new EditItemIconLabel(nullptr);
    icon->setObjectName(QStringLiteral("EditItemIconLabel"));
    icon->setEditItemName(name);
    icon->setIconChar(meta->icon);
    icon->setIconSize(metric(32));
    icon->setFixedSize(metric(32), metric(32));
    icon->setToolTip(QCoreApplication::translate("EditItemMeta", meta->text));
    connect(icon, &EditItemIconLabel::sigDragStarted, this, &BtnEditItemGroupConfigWidget::onIconDragStarted);
    connect(icon, &EditItemIconLabel::sigDragFinished, this, &BtnEditItemGroupConfigWidget::onIconDragFinished);
    updateIconDragRule(icon);
    return icon;
}

bool BtnEditItemGroupConfigWidget::isEditItemRestricted(const QString &name) const
{
    return mRecordingRestricted && mRestrictedTools.contains(name);
}

void BtnEditItemGroupConfigWidget::updateIconDragRule(EditItemIconLabel *icon)
{
    if (!icon)
        return;
    if (!isEditItemRestricted(icon->editItemName())) {
        icon->setGraphicsEffect(nullptr);
        return;
    }
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(icon->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(icon);
        icon->setGraphicsEffect(effect);
    }
    effect->setOpacity(kRestrictedOpacity);
}

void BtnEditItemGroupConfigWidget::applyRecordingRestrictions()
{
    for (EditItemColumn *column : qAsConst(mColumns)) {
        for (EditItemIconLabel *icon : column->editItemIcons())
            updateIconDragRule(icon);
    }
    for (EditItemIconLabel *icon : qAsConst(mRecycleIcons))
        updateIconDragRule(icon);
}

EditItemColumn *BtnEditItemGroupConfigWidget::findColumnContainingItem(const QString &name) const
{
    for (EditItemColumn *column : mColumns) {
        if (column->containsEditItem(name))
            return column;
    }
    return nullptr;
}

bool BtnEditItemGroupConfigWidget::isIconPlacedAnywhere(const QString &name) const
{
    return findColumnContainingItem(name) || recycle_containsEditItem(name);
}

EditItemIconLabel *BtnEditItemGroupConfigWidget::recycle_findEditItemIcon(const QString &name) const
{
    for (EditItemIconLabel *icon : mRecycleIcons) {
        if (icon->editItemName() == name)
            return icon;
    }
    return nullptr;
}

// The icon a drop places, shown: the dragged icon when it bears the name.
// Otherwise (a drop from another program) a new icon, and the tool leaves
// where it was so that it stays in one place only; a name the registry does
// not know, or one the editor does not hold, gives none, so such a drop
// changes nothing.
EditItemIconLabel *BtnEditItemGroupConfigWidget::takeIconToPlace(const QString &name)
{
    EditItemIconLabel *icon = mDragSourceIcon;
    if (!icon || icon->editItemName() != name) {
        if (!getEditItemMeta(name) || !isIconPlacedAnywhere(name))
            return nullptr;
        if (EditItemColumn *holder = findColumnContainingItem(name)) {
            EditItemIconLabel *old = holder->findEditItemIcon(name);
            holder->removeEditItemIcon(old);
            old->deleteLater();
        } else if (EditItemIconLabel *old = recycle_findEditItemIcon(name)) {
            recycle_removeEditItemIcon(old);
            old->deleteLater();
        }
        icon = createEditItemIcon(name);
    }
    if (icon)
        icon->show();
    return icon;
}

void BtnEditItemGroupConfigWidget::moveEditItemToColumn(const QString &name, EditItemColumn *column, int index)
{
    if (!column || !mColumns.contains(column))
        return;
    if (column->containsEditItem(name)) {
        qWarning() << "[BtnEditItemGroupConfigWidget::moveEditItemToColumn] Icon already in target column:" << name;
        return;
    }
    EditItemIconLabel *icon = takeIconToPlace(name);
    if (!icon)
        return;
    if (index < 0)
        column->addEditItemIcon(icon);
    else
        column->insertEditItemIcon(icon, index);
    finishMove();
}

void BtnEditItemGroupConfigWidget::moveEditItemToRecycle(const QString &name)
{
    if (recycle_containsEditItem(name)) {
        qWarning() << "[BtnEditItemGroupConfigWidget::moveEditItemToRecycle] Icon already in recycle:" << name;
        return;
    }
    EditItemIconLabel *icon = takeIconToPlace(name);
    if (!icon)
        return;
    recycle_addEditItemIcon(icon);
    finishMove();
}

void BtnEditItemGroupConfigWidget::newColumn_dropEditItem(const QString &name)
{
    EditItemIconLabel *icon = takeIconToPlace(name);
    if (!icon)
        return;
    const QJsonObject column{{QStringLiteral("value"), name}, {QStringLiteral("list"), QJsonArray{name}}};
    createColumn(column, mColumns.size(), icon);
    finishMove();
}

void BtnEditItemGroupConfigWidget::finishMove()
{
    removeEmptyColumns();
    updateWindowSize();
    saveConfig();
}

void BtnEditItemGroupConfigWidget::removeEmptyColumns()
{
    bool removed = false;
    for (int i = mColumns.size() - 1; i >= 0; --i) {
        EditItemColumn *column = mColumns.at(i);
        if (!column->editItemIcons().isEmpty())
            continue;
        mColumns.removeAt(i);
        mColumnsLayout->removeWidget(column);
        column->hide();
        column->deleteLater();
        removed = true;
    }
    for (int i = 0; i < mColumns.size(); ++i)
        mColumns.at(i)->setColumnIndex(i);
    if (removed)
        updateWindowSize();
}

// ---- recycle area

void BtnEditItemGroupConfigWidget::recycle_addEditItemIcon(EditItemIconLabel *icon)
{
    if (!icon || mRecycleIcons.contains(icon))
        return;
    if (recycle_containsEditItem(icon->editItemName()))
        return;
    mRecycleIcons.append(icon);
    icon->setParent(mRecycleIconsWidget);
    icon->show();
    mRecycleIconsLayout->addWidget(icon);
    recycle_connectIconSignals(icon);
    updateIconDragRule(icon);
    recycle_updateIconsWidgetSize();
}

void BtnEditItemGroupConfigWidget::recycle_connectIconSignals(EditItemIconLabel *icon)
{
    disconnect(icon, &EditItemIconLabel::sigDragStarted, this, &BtnEditItemGroupConfigWidget::recycle_onIconDragStarted);
    disconnect(icon, &EditItemIconLabel::sigDragFinished, this,
               &BtnEditItemGroupConfigWidget::recycle_onIconDragFinished);
    connect(icon, &EditItemIconLabel::sigDragStarted, this, &BtnEditItemGroupConfigWidget::recycle_onIconDragStarted);
    connect(icon, &EditItemIconLabel::sigDragFinished, this, &BtnEditItemGroupConfigWidget::recycle_onIconDragFinished);
}

void BtnEditItemGroupConfigWidget::recycle_removeEditItemIcon(EditItemIconLabel *icon)
{
    if (!icon || !mRecycleIcons.contains(icon))
        return;
    disconnect(icon, &EditItemIconLabel::sigDragStarted, this, &BtnEditItemGroupConfigWidget::recycle_onIconDragStarted);
    disconnect(icon, &EditItemIconLabel::sigDragFinished, this,
               &BtnEditItemGroupConfigWidget::recycle_onIconDragFinished);
    mRecycleIcons.removeOne(icon);
    mRecycleIconsLayout->removeWidget(icon);
    recycle_updateIconsWidgetSize();
}

void BtnEditItemGroupConfigWidget::recycle_clearEditItemIcons()
{
    for (EditItemIconLabel *icon : qAsConst(mRecycleIcons)) {
        icon->disconnect(this);
        mRecycleIconsLayout->removeWidget(icon);
        icon->hide();
        icon->deleteLater();
        if (icon == mRecycleDragIcon)
            mRecycleDragIcon = nullptr;
        if (icon == mDragSourceIcon)
            clearDragSource();
    }
    mRecycleIcons.clear();
}

void BtnEditItemGroupConfigWidget::recycle_updateIconsWidgetSize()
{
    const int n = mRecycleIcons.size();
    const int needed = n == 0 ? metric(8) : n * (metric(8) + metric(32));
    const int label = mHintLabel->width() > 0 ? mHintLabel->width() : mHintLabel->sizeHint().width();
    mRecycleIconsWidget->setMinimumWidth(needed > label ? needed : 0);
}

void BtnEditItemGroupConfigWidget::recycle_onIconDragStarted(EditItemIconLabel *icon)
{
    mRecycleDragIcon = icon;
    recycle_removeEditItemIcon(icon);
    icon->hide();
}

void BtnEditItemGroupConfigWidget::recycle_onIconDragFinished(EditItemIconLabel *)
{
    mRecycleDragIcon = nullptr;
}

// ---- icon drags

void BtnEditItemGroupConfigWidget::onIconDragStarted(EditItemIconLabel *icon)
{
    clearDragSource();
    mDragSourceIcon = icon;
    for (EditItemColumn *column : qAsConst(mColumns)) {
        const int index = column->editItemIcons().indexOf(icon);
        if (index >= 0) {
            mDragSourceColumn = column;
            mDragSourceIndex = index;
            return;
        }
    }
    const int index = mRecycleIcons.indexOf(icon);
    if (index >= 0) {
        mDragSourceIsRecycle = true;
        mDragSourceIndex = index;
    }
}

void BtnEditItemGroupConfigWidget::onIconDragFinished(EditItemIconLabel *icon)
{
    if (icon && !isIconPlacedAnywhere(icon->editItemName()))
        restoreIconToOriginalPosition();
    clearDragSource();
}

void BtnEditItemGroupConfigWidget::clearDragSource()
{
    mDragSourceIcon = nullptr;
    mDragSourceColumn = nullptr;
    mDragSourceIndex = -1;
    mDragSourceIsRecycle = false;
}

void BtnEditItemGroupConfigWidget::restoreIconToOriginalPosition()
{
    EditItemIconLabel *icon = mDragSourceIcon;
    if (!icon)
        return;
    icon->show();
    if (!mDragSourceIsRecycle && mDragSourceColumn && mColumns.contains(mDragSourceColumn)) {
        if (mDragSourceIndex < 0)
            mDragSourceColumn->addEditItemIcon(icon);
        else
            mDragSourceColumn->insertEditItemIcon(icon, mDragSourceIndex);
    } else {
        recycle_addEditItemIcon(icon);
    }
}

// ---- column drags

void BtnEditItemGroupConfigWidget::onColumnDragStarted(EditItemColumn *column)
{
    mDraggedColumn = column;
    mStartColumnIndex = mColumns.indexOf(column);
    mPlaceholderColumnIndex = mStartColumnIndex;
    mGrabOffset = column->mapFromGlobal(QCursor::pos());
    mColumnsContainer->setFixedHeight(mColumnsContainer->height());

    QPixmap picture(column->size());
    picture.fill(Qt::transparent);
    column->render(&picture, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    delete mDragPreview;
    mDragPreview = ZorWidget::NewDragSnapshot(picture, 0.8);
    mDragPreview->move(QCursor::pos() - mGrabOffset);
    mDragPreview->show();

    mColumnPlaceholder = new QWidget(mColumnsContainer);
    mColumnPlaceholder->setFixedSize(metric(64), column->height());
    mColumnPlaceholder->move(column->pos());
    mColumnPlaceholder->show();

    QList<QWidget *> loose{mNewColumn};
    for (EditItemColumn *other : qAsConst(mColumns))
        loose.append(other);
    for (QWidget *widget : qAsConst(loose)) {
        const QPoint at = widget->pos();
        mColumnsLayout->removeWidget(widget);
        widget->setParent(mColumnsContainer);
        widget->move(at);
        widget->show();
    }
    column->hide();
}

void BtnEditItemGroupConfigWidget::onColumnDragging(EditItemColumn *, const QPoint &globalPos)
{
    if (mDragPreview)
        mDragPreview->move(globalPos - mGrabOffset);
    updatePlaceholderPosition(globalPos);
}

void BtnEditItemGroupConfigWidget::updatePlaceholderPosition(const QPoint &globalPos)
{
    if (!mDraggedColumn || !mColumnPlaceholder)
        return;
    const QPoint p = mColumnsContainer->mapFromGlobal(globalPos);
    int index = mColumns.size();
    for (int i = 0; i < mColumns.size(); ++i) {
        EditItemColumn *column = mColumns.at(i);
        if (column == mDraggedColumn)
            continue;
        if (p.x() < column->x() + column->width() / 2) {
            index = i;
            break;
        }
    }
    if (mStartColumnIndex < index)
        --index;
    if (index == mPlaceholderColumnIndex)
        return;
    mPlaceholderColumnIndex = index;
    QList<QWidget *> slotList;
    for (EditItemColumn *column : qAsConst(mColumns)) {
        if (column != mDraggedColumn)
            slotList.append(column);
    }
    slotList.insert(qBound(0, index, slotList.size()), mColumnPlaceholder);
    const double r = currentPixelRatio();
    double x = 8 * r;
    for (QWidget *slot : qAsConst(slotList)) {
        const QPoint target(static_cast<int>(x), slot->y());
        if (slot == mColumnPlaceholder)
            slot->move(target);
        else
            animateWidgetPosition(mColumnAnimations, slot, target, kColumnAnimationMs);
        x = static_cast<int>(x) + 64 * r + 8 * r;
    }
}

void BtnEditItemGroupConfigWidget::finishColumnDrag()
{
    if (!mDraggedColumn || !mColumnPlaceholder)
        return;
    stopWidgetAnimations(mColumnAnimations);
    if (mDragPreview) {
        mDragPreview->hide();
        mDragPreview->deleteLater();
        mDragPreview = nullptr;
    }
    mColumnPlaceholder->deleteLater();
    mColumnPlaceholder = nullptr;
    mDraggedColumn->show();
    const bool moved = mPlaceholderColumnIndex != mStartColumnIndex && mStartColumnIndex >= 0;
    if (moved)
        mColumns.move(mStartColumnIndex, qBound(0, mPlaceholderColumnIndex, mColumns.size() - 1));
    mColumnsLayout->removeWidget(mNewColumn);
    for (int i = 0; i < mColumns.size(); ++i) {
        mColumnsLayout->removeWidget(mColumns.at(i));
        mColumnsLayout->insertWidget(i, mColumns.at(i));
        mColumns.at(i)->setColumnIndex(i);
    }
    mColumnsLayout->addWidget(mNewColumn);
    mColumnsContainer->setMinimumHeight(0);
    mColumnsContainer->setMaximumHeight(kMaxHeight);
    if (moved)
        saveConfig();
    mDraggedColumn = nullptr;
    mStartColumnIndex = -1;
    mPlaceholderColumnIndex = -1;
}

// ---- size and events

void BtnEditItemGroupConfigWidget::updateWindowSize()
{
    const double r = currentPixelRatio();
    for (EditItemColumn *column : qAsConst(mColumns)) {
        if (column->iconPlaceholderIndex() >= 0)
            continue;
        releaseHeight(column->iconsContainer());
        releaseHeight(column);
    }
    if (!mDraggedColumn)
        releaseHeight(mColumnsContainer);
    const int c = metric(8);
    const int n = mRecycleIcons.size();
    const int columns = mColumns.size() >= 2 ? mColumns.size() : 1;
    int deepest = 3;
    for (EditItemColumn *column : qAsConst(mColumns))
        deepest = std::max(deepest, column->editItemIcons().size() + (column->iconPlaceholderIndex() >= 0 ? 1 : 0));
    const int h = mFooter->sizeHint().height() + mBottomSpacer->height();
    const int recycleWidth = n > 0 ? static_cast<int>(32 * n * r) + n * c : c;
    const int widthA = c + recycleWidth + metric(40) + metric(20) + 2 * metric(16);
    const int widthB = static_cast<int>((8 * columns + 8) * r + 64 * columns * r + 56 * r + 32 * r);
    const int t1 = static_cast<int>(32 * deepest * r + 4 * r + (16 * deepest - 16) * r + 4 * r);
    const int t2 = static_cast<int>(28 * r + t1 + 32 * r);
    const int height = static_cast<int>(h + 8 * r + 80 * r + t2 + 32 * r);
    const QSize size(std::max(widthA, widthB), height);
    resize(size);
    setMinimumSize(size);
    setMaximumSize(size);
}

bool BtnEditItemGroupConfigWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != mNewColumn && watched != mRecycleColumn)
        return QFrame::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (drag->mimeData()->hasFormat(QLatin1String(kEditItemMimeType)))
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        if (!drop->mimeData()->hasFormat(QLatin1String(kEditItemMimeType)))
            return QFrame::eventFilter(watched, event);
        const QString name = editItemNameFromMime(drop->mimeData());
        if (watched == mNewColumn)
            newColumn_dropEditItem(name);
        else
            moveEditItemToRecycle(name);
        drop->acceptProposedAction();
        return true;
    }
    case QEvent::MouseButtonPress:
        if (watched == mNewColumn) {
            ZorToastsMessage::Params params;
            params.type = ZorToastsMessage::Warning;
            params.message = QCoreApplication::translate("QObject", "Drag tool icons to the new section.");
            params.duration = kNewColumnToastMs;
            params.showCloseButton = false;
            ZorToastsMessage::showMessage(params, this);
            return true;
        }
        break;
    default:
        break;
    }
    return QFrame::eventFilter(watched, event);
}

bool BtnEditItemGroupConfigWidget::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::WindowActivate:
    case QEvent::WindowStateChange:
        SetWindowTopmost(this, true, ZorWindowType::Dialog);
        break;
    default:
        break;
    }
    return QFrame::event(event);
}

void BtnEditItemGroupConfigWidget::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        close();
        return;
    }
    QFrame::keyPressEvent(event);
}

void BtnEditItemGroupConfigWidget::enterEvent(QEvent *event)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget == this || !widget->isVisible())
            continue;
        const QLatin1String name(widget->metaObject()->className());
        if (name == QLatin1String("PointInfoWidget") || name == QLatin1String("ShortcutTipsWidget"))
            widget->hide();
    }
    QFrame::enterEvent(event);
}

bool BtnEditItemGroupConfigWidget::confirmSingleColumns()
{
    if (mColumns.isEmpty() || LocalStorage.get(QLatin1String(kSingleColumnTipKey), false).toBool())
        return true;
    for (EditItemColumn *column : qAsConst(mColumns)) {
        if (column->editItemIcons().size() > 1)
            return true;
    }
    ZorMsgBox box;
    box.setIsTopmost(true);
    box.setTitle(tr("Tip"));
    box.setMessage(tr("All annotation tools are in separate columns, so the toggle icon will not appear in the "
                      "annotation toolbar. To change the annotation toolbar icons, go to:\nSystem Tray Right-click "
                      "Menu -> Settings -> Annotation -> Annotation Button Adjustment"));
    box.setNotAskAgainVisible(true);
    box.setNotAskAgainText(tr("Don't prompt again"));
    box.setButton(ZorMsgBox::Cancel, tr("Cancel"));
    box.setButton(ZorMsgBox::Confirm, tr("OK"), ZorMsgBox::Main);
    const int answer = box.exec();
    if (box.isNotAskAgainChecked()) {
        LocalStorage.set(QLatin1String(kSingleColumnTipKey), true);
        LocalStorage.save();
    }
    Q_UNUSED(answer)
    return !box.isCancelButtonClicked();
}

void BtnEditItemGroupConfigWidget::closeEvent(QCloseEvent *event)
{
    if (!confirmSingleColumns()) {
        event->ignore();
        return;
    }
    QFrame::closeEvent(event);
}
