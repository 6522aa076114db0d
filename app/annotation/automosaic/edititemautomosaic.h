#pragma once

// The one automatic mosaic item of an annotation session: the result of a
// detection run over the edit rectangle (the detected objects), which of
// them and of the user's own rectangles are mosaicked (the states), one
// generated mosaic child per mosaicked rectangle, and the overlay (mask) on
// which the user picks them. Detection runs off the GUI thread; its result
// comes back by a queued signal tagged with the run's serial.

#include "automosaicstorage.h"
#include "edititem.h"
#include "zormosaicobjdetgraphicitem.h"

#include <QGraphicsItem>
#include <QJsonDocument>
#include <QPixmap>
#include <QPointer>

#include <functional>
#include <memory>

class AutoMosaicGeneratedItem;
class ScanAnimationItem;
struct EditItemMeta;

class EditItemAutoMosaic : public EditItem, public QGraphicsItem
{
public:
    using CachedObject = ZorMosaicObjects::CachedObject;

    static constexpr double kMaskZValue = 262143.0;
    static constexpr double kScanZValue = 262145.0;
    static const QString kStateDataKey;
    static const QString kCachedObjectsKey;
    static const QString kMaskGeometryKey;
    static const QString kMaskPosKey;
    static const QString kDetectionCompletedKey;
    static const QString kStateMarkerKey;

    explicit EditItemAutoMosaic(TrigerGraphicEditManage *manager);
    EditItemAutoMosaic(QMap<QString, QVariant> &params, TrigerGraphicEditManage *manager);
    ~EditItemAutoMosaic() override;

    // Parameter hooks.
    QMap<QString, QVariant> commitParams() override;
    void afterParamsChanged(ParamsChangedType, const QMap<QString, QVariant> &) override {}
    QMap<QString, QVariant> &dumpSaveParams() override;
    void loadSaveParams(QMap<QString, QVariant> &values) override;
    QMap<QString, QVariant> restoreParams(const QMap<QString, QVariant> &values) override;

    void afterUnredo() override;
    void onItemBehindZValueChanged() override;
    void onItemZValueChanged() override;
    void onConfigUpdate() override;
    void coverConfig() override;
    bool supportAltDragCopy() override { return false; }

    QRectF boundingRect() const override;
    QPainterPath shape() const override { return QPainterPath(); }
    void paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) override {}

    // The selection (local rectangles).
    bool checkHasMosaic(const QVector<QRectF> &rects) const;
    void setMosaic(const QVector<QRectF> &rects, bool on);
    void onDetectedObjectsChanged(const QVector<CachedObject> &objects);
    void onDetectedObjectsResizeStarted(int index);
    void onDetectedObjectsResizeFinished();
    void confirmCopyAndCloseOnBlankDoubleClick();

    // The mask and the generated items.
    void rebuildMaskItem(bool show, bool withTips);
    void showMask(bool withTips);
    void hideMask();
    bool isMaskVisible() const;
    void setMaskSelectMode(ZorMosaicObjDetGraphicItem::SelectMode mode);
    void destroyMaskItem();
    void syncGeneratedMosaicItems(bool keepMaskState);
    void destroyGeneratedMosaicItems();
    void storeStateParams();
    QPainterPath buildSceneObjectPathForRect(const QRectF &rect) const;

    QRectF localStateRectToSceneRect(const QRectF &rect) const;
    const CachedObject *findCachedObjectForRect(const QRectF &rect) const;
    static bool isSameRect(const QRectF &a, const QRectF &b);
    bool hasEnabledMosaicState() const;
    bool hasRestorableDetectionData() const;
    void normalizeStoredStatesToLocal();

    // The detection run.
    void ensureDetection(bool showMask);
    bool needsDetection() const;
    bool hasDetectionCache() const { return hasRestorableDetectionData(); }
    bool isDetectionCompleted() const { return mDetectionCompleted; }
    bool isDetecting() const { return mDetecting; }
    QRectF currentEditRect() const;
    bool matchesCurrentEditRect() const;
    void performAutoDetection();
    // Builds the objects of one run on the worker pool; a result whose
    // serial is no longer the current run's is dropped.
    void runMosaicDetection(int serial, const QPixmap &image, const QRectF &editRect, const QJsonDocument &ocrResult,
                            const QJsonDocument &qrCodeResult);
    void finishDetection(const QVector<CachedObject> &objects, const QRectF &rect, const QPointF &origin,
                         bool showMask);
    void applyDefaultDetectedStates();
    void armInitialAutoApplyUndoStep();
    bool commitInitialAutoApplyUndoStep(const QVector<AutoMosaicState> &before);

    const QVector<AutoMosaicState> &states() const { return mStates; }
    const QVector<CachedObject> &cachedObjects() const { return mCachedObjects; }
    QRectF detectionRect() const { return mDetectionRect; }
    QPointF detectionOrigin() const { return mDetectionOrigin; }
    ZorMosaicObjDetGraphicItem *maskItem() const { return mMaskItem; }
    ScanAnimationItem *scanItem() const { return mScanItem; }
    int runSerial() const { return mRunSerial; }
    // Stands in for the OCR engine (tests give fixed text); an empty function
    // restores the engine.
    using TextSource = std::function<QJsonDocument(const QImage &image)>;
    static void setTextSource(TextSource source);
    // The clock of the change marker; tests pin it.
    void setClock(std::function<qint64()> clock) { mClock = std::move(clock); }

    static void fillEditItemMeta(EditItemMeta *meta);

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    void initGraphics();
    void deleteGeneratedItem(AutoMosaicState *state);
    void recordUndoStepInBatch();
    bool undoStackHasThis() const;
    void removeScanItem();
    QRectF detectionArea() const;
    ZorMosaicObjDetGraphicItem::Params maskParams() const;

    QVector<AutoMosaicState> mStates;
    QVector<CachedObject> mCachedObjects;
    QRectF mDetectionRect;
    QPointF mDetectionOrigin;
    ZorMosaicObjDetGraphicItem *mMaskItem = nullptr;
    ScanAnimationItem *mScanItem = nullptr;
    QPointer<QObject> mOcrObject;
    bool mDetectionCompleted = false;
    bool mDetecting = false;
    bool mInitialAutoApplyArmed = false;
    int mResizingIndex = -1;
    QVector<CachedObject> mPreResizeObjects;
    bool mPreResizeSaved = false;
    QVector<AutoMosaicState> mCommittedStates;
    int mRunSerial = 0;
    // Receives the queued results of runs; gone with the item, so a late
    // result finds no receiver.
    std::unique_ptr<QObject> mRunContext;
    std::function<qint64()> mClock;
};
