#include "automosaicactions.h"

#include "actionsbar.h"
#include "edititemautomosaic.h"
#include "editctrlcheckbox.h"
#include "markautomosaicconfig.h"
#include "trigereditviewport.h"
#include "trigeredititemunredo.h"
#include "trigergraphiceditmanage.h"
#include "trigergraphicscene.h"
#include "zorcombobox.h"
#include "zorcursor.h"
#include "zorslider.h"

#include <QGraphicsView>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>

namespace {

constexpr int kShotSelected = 16;

struct StrengthRange
{
    double minimum;
    double maximum;
};

StrengthRange strengthRange(int mode) { return mode == 1 ? StrengthRange{3, 50} : StrengthRange{2, 28}; }

} // namespace

// ---- manager ----

EditItemAutoMosaic *AutoMosaicManager::findManagerItem() const
{
    if (!mManager || !mManager->scene())
        return nullptr;
    for (QGraphicsItem *item : mManager->scene()->items(Qt::DescendingOrder)) {
        auto *automosaic = dynamic_cast<EditItemAutoMosaic *>(item);
        if (automosaic && item->parentItem() == mManager.data())
            return automosaic;
    }
    return nullptr;
}

EditItemAutoMosaic *AutoMosaicManager::ensureManagerItem()
{
    EditItemAutoMosaic *item = findManagerItem();
    if (item || !mManager || !mManager->scene())
        return item;
    item = new EditItemAutoMosaic(mManager);
    if (!item->scene())
        mManager->scene()->addItem(item);
    mManager->afterNewItem(item);
    if (TrigerEditItemUnredo *unredo = mManager->unredo()) {
        unredo->beginBatch();
        unredo->commitEditNew(item);
        unredo->endBatch();
    }
    item->armInitialAutoApplyUndoStep();
    return item;
}

void AutoMosaicManager::showMaskOrRedetect()
{
    if (EditItemAutoMosaic *item = ensureManagerItem())
        item->ensureDetection(true);
}

void AutoMosaicManager::hideMask()
{
    if (EditItemAutoMosaic *item = findManagerItem())
        item->hideMask();
}

bool AutoMosaicManager::isMaskVisible() const
{
    const EditItemAutoMosaic *item = findManagerItem();
    return item && item->isMaskVisible();
}

void AutoMosaicManager::notifyConfigChanged()
{
    if (EditItemAutoMosaic *item = findManagerItem())
        item->onConfigUpdate();
}

void AutoMosaicManager::updateSelectMode(ZorMosaicObjDetGraphicItem::SelectMode mode)
{
    if (EditItemAutoMosaic *item = findManagerItem())
        item->setMaskSelectMode(mode);
}

// ---- actions ----

AutoMosaicActions::AutoMosaicActions(QObject *parent)
    : EditActions(parent)
    , mCursor(ZorCursor::getZorCursor(ZorCursor::Cross, 0))
    , mManager(qobject_cast<TrigerGraphicEditManage *>(parent))
    , mAutoMosaicManager(qobject_cast<TrigerGraphicEditManage *>(parent))
{
    if (!mManager || !mManager->scene() || mManager->scene()->views().isEmpty())
        return;
    mView = mManager->scene()->views().first();
    mView->viewport()->installEventFilter(this);
    auto *port = dynamic_cast<TrigerEditViewPort *>(mView.data());
    if (!port || port->captureStatus() < 0)
        return;
    port->connectCaptureStatus(this, [this](int status) { onCaptureStatusChanged(status); });
    connect(mManager, &TrigerGraphicEditManage::sigBeforeExitEditMode, this, [this](const QString &lastTool) {
        if (lastTool == MarkAutoMosaicConfig::name())
            mAutoMosaicManager.hideMask();
    });
    connect(mManager, &TrigerGraphicEditManage::sigEditLimitRectChange, this, [this] {
        if (captureStatus() >= kShotSelected)
            showMaskOrRedetect();
    });
}

int AutoMosaicActions::captureStatus() const
{
    auto *port = dynamic_cast<TrigerEditViewPort *>(mView.data());
    return port ? port->captureStatus() : -1;
}

bool AutoMosaicActions::isCurrentTool() const
{
    return mManager && mManager->getCurrentEditTypeName() == MarkAutoMosaicConfig::name();
}

void AutoMosaicActions::onCaptureStatusChanged(int status)
{
    if (!isCurrentTool())
        return;
    if (status < kShotSelected && mAutoMosaicManager.isMaskVisible())
        mAutoMosaicManager.hideMask();
    else if (status == kShotSelected && !mAutoMosaicManager.isMaskVisible())
        QTimer::singleShot(0, this, [this] { showMaskOrRedetect(); });
}

bool AutoMosaicActions::showMaskOrRedetect()
{
    if (!isCurrentTool())
        return false;
    mAutoMosaicManager.showMaskOrRedetect();
    mManager->refreshCursor();
    return true;
}

bool AutoMosaicActions::eventFilter(QObject *watched, QEvent *event)
{
    if (mView && watched == mView->viewport() && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        const int status = captureStatus();
        if (status < 0 || status >= kShotSelected) {
            const QPointF scenePos = mView->mapToScene(static_cast<QMouseEvent *>(event)->pos());
            if (mManager && mManager->contentLimitRect().contains(scenePos) && shouldRedetectFromClick())
                showMaskOrRedetect();
        }
    }
    return QObject::eventFilter(watched, event);
}

void AutoMosaicActions::setActionsBar(ActionsBar *bar, int layer)
{
    QWidget *layerWidget = bar->getLayer(layer);
    mModeComboBox = new ZorComboBox(layerWidget, 1, false);
    ComboBoxWheelSwitcher::Install(mModeComboBox, 40);
    mModeComboBox->setObjectName(QStringLiteral("AutoMosaicModeComboBox"));
    mModeComboBox->setEditable(false);
    mModeComboBox->setFocusPolicy(Qt::NoFocus);
    mModeComboBox->setToolTip(tr("Mosaic mode"));
    mModeComboBox->addItem(tr("Mosaic"));
    mModeComboBox->addItem(tr("Blur"));
    bar->addWidget(mModeComboBox, layer, nullptr, false);
    mStrengthSlider = new ZorSlider(layerWidget);
    mStrengthSlider->setMouseTracking(false);
    mStrengthSlider->setTicksVisible(false);
    mStrengthSlider->setMinimumWidth(120);
    mStrengthSlider->setFixedHeight(32);
    bar->addWidget(mStrengthSlider, layer, nullptr, false);
    bar->addGapLine(layer, 2, 4, 0.5);
    mSyncCheckBox = new EditCtrl::CheckBox(tr("Synchronous operation"), layerWidget);
    mSyncCheckBox->setToolTip(tr("Synchronous operation"));
    bar->addWidget(mSyncCheckBox, layer, nullptr, true);

    connect(mSyncCheckBox, &EditCtrl::CheckBox::sigClicked, this, [this](bool checked) {
        MarkAutoMosaicConfigApp.setSyncEnabled(checked);
        updateSelectMode();
        Q_EMIT sigConfigUpdated();
    });
    connect(mModeComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        configSetMosaicMode(index);
        refreshSliderCtrl();
    });
    connect(mStrengthSlider, &ZorSlider::valueChanged, this, &AutoMosaicActions::onStrengthChanged);
    connect(bar, &ActionsBar::sigWheelEvent, this, &AutoMosaicActions::onWheel);
    loadConfig();
    QTimer::singleShot(0, this, [this] { showMaskOrRedetect(); });
}

void AutoMosaicActions::loadConfig()
{
    if (!mModeComboBox || !mStrengthSlider)
        return;
    const QSignalBlocker blocker(this);
    {
        const QSignalBlocker boxBlocker(mModeComboBox);
        const int mode = MarkAutoMosaicConfigApp.effectiveMode();
        MarkAutoMosaicConfigApp.setMosaicMode(mode);
        mModeComboBox->setCurrentIndex(mode);
    }
    refreshSliderCtrl();
    if (mSyncCheckBox)
        mSyncCheckBox->setChecked(MarkAutoMosaicConfigApp.syncEnabled);
}

void AutoMosaicActions::refreshSliderCtrl()
{
    if (!mStrengthSlider)
        return;
    const QSignalBlocker blocker(mStrengthSlider);
    const int mode = MarkAutoMosaicConfigApp.mosaicMode;
    const StrengthRange range = strengthRange(mode);
    mStrengthSlider->setRangeFloat(range.minimum, range.maximum);
    mStrengthSlider->setValueFloat(mode == 1 ? MarkAutoMosaicConfigApp.blurStrength
                                             : MarkAutoMosaicConfigApp.mosaicStrength);
}

void AutoMosaicActions::configSetMosaicMode(int mode)
{
    MarkAutoMosaicConfigApp.setMosaicMode(mode == 0 || mode == 1 ? mode : 0);
    mAutoMosaicManager.notifyConfigChanged();
    Q_EMIT sigConfigUpdated();
}

void AutoMosaicActions::configSetMosaicStrength(double value)
{
    MarkAutoMosaicConfigApp.setMosaicStrength(value);
    mAutoMosaicManager.notifyConfigChanged();
    Q_EMIT sigConfigUpdated();
}

void AutoMosaicActions::configSetBlurStrength(double value)
{
    MarkAutoMosaicConfigApp.setBlurStrength(value);
    mAutoMosaicManager.notifyConfigChanged();
    Q_EMIT sigConfigUpdated();
}

void AutoMosaicActions::onStrengthChanged(double value)
{
    if (MarkAutoMosaicConfigApp.mosaicMode == 1)
        configSetBlurStrength(value);
    else
        configSetMosaicStrength(value);
}

void AutoMosaicActions::updateSelectMode()
{
    mAutoMosaicManager.updateSelectMode(MarkAutoMosaicConfigApp.syncEnabled ? ZorMosaicObjDetGraphicItem::Sync
                                                                            : ZorMosaicObjDetGraphicItem::Single);
}

void AutoMosaicActions::onWheel(QWheelEvent *event)
{
    if (!mStrengthSlider)
        return;
    const int delta = event->angleDelta().y();
    const int step = delta > 0 ? 1 : delta < 0 ? -1 : 0;
    const StrengthRange range = strengthRange(MarkAutoMosaicConfigApp.mosaicMode);
    mStrengthSlider->setValueFloat(std::clamp(mStrengthSlider->value() + step, range.minimum, range.maximum));
}
