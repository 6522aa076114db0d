#pragma once

// The automatic mosaic tool: its option controls (mosaic or blur, strength,
// whether copies of an object are picked together) and the small manager
// that finds or creates the session's one automatic mosaic item and starts
// its detection. Picking the tool, a settled capture region, a changed edit
// limit and a press on the canvas after the item was deleted show the mask
// or detect again.

#include "editactions.h"
#include "zormosaicobjdetgraphicitem.h"

#include <QCursor>
#include <QPointer>

class EditItemAutoMosaic;
class QGraphicsView;
class QWheelEvent;
class TrigerGraphicEditManage;
class ZorComboBox;
class ZorSlider;
namespace EditCtrl {
class CheckBox;
}

class AutoMosaicManager
{
public:
    explicit AutoMosaicManager(TrigerGraphicEditManage *manager) : mManager(manager) {}

    EditItemAutoMosaic *findManagerItem() const;
    EditItemAutoMosaic *ensureManagerItem();
    void showMaskOrRedetect();
    void hideMask();
    bool isMaskVisible() const;
    bool shouldRedetectOnClick() const { return mManager && !findManagerItem(); }
    void notifyConfigChanged();
    void updateSelectMode(ZorMosaicObjDetGraphicItem::SelectMode mode);

private:
    QPointer<TrigerGraphicEditManage> mManager;
};

class AutoMosaicActions : public EditActions
{
    Q_OBJECT
public:
    explicit AutoMosaicActions(QObject *parent = nullptr);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void loadConfig() override;
    QCursor *getPreEditCursor() override { return &mCursor; }
    void setActionsBar(ActionsBar *bar, int layer) override;

    void configSetMosaicMode(int mode);
    void configSetMosaicStrength(double value);
    void configSetBlurStrength(double value);
    void refreshSliderCtrl();
    void updateSelectMode();
    bool showMaskOrRedetect();
    bool shouldRedetectFromClick() const { return mAutoMosaicManager.shouldRedetectOnClick(); }
    // Steps the strength by the wheel, clamped to the mode's range.
    void onWheel(QWheelEvent *event);
    void onCaptureStatusChanged(int status);

    AutoMosaicManager &autoMosaicManager() { return mAutoMosaicManager; }
    ZorComboBox *modeComboBox() const { return mModeComboBox; }
    ZorSlider *strengthSlider() const { return mStrengthSlider; }
    EditCtrl::CheckBox *syncCheckBox() const { return mSyncCheckBox; }

private:
    bool isCurrentTool() const;
    int captureStatus() const;
    void onStrengthChanged(double value);

    ZorComboBox *mModeComboBox = nullptr;
    ZorSlider *mStrengthSlider = nullptr;
    EditCtrl::CheckBox *mSyncCheckBox = nullptr;
    QCursor mCursor;
    QPointer<TrigerGraphicEditManage> mManager;
    QPointer<QGraphicsView> mView;
    AutoMosaicManager mAutoMosaicManager;
};
