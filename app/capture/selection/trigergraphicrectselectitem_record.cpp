// The selection written to a byte record and restored from one, for the
// selection history.
#include "screenshotview.h"
#include "selectionrecord.h"
#include "trigergraphicrectselectitem.h"
#include "trigergraphicrectselectitem_guard.h"
#include "uielementfinderthreadwarp.h"

#include <QBuffer>

#include <cmath>

SelectionRecord TrigerGraphicRectSelectItem::selectionRecord() const
{
    SelectionRecord record;
    record.rect = mCurRect;
    record.selectMode = mSelectMode;
    record.roundRadius = mRoundRadius;
    if (!mFreeSelectPath.isEmpty())
        record.regionPath = getFreeSelectScenePath();
    return record;
}

bool TrigerGraphicRectSelectItem::saveToFile(QIODevice *device) const
{
    return SelectionRecordCodec::write(device, selectionRecord());
}

QByteArray TrigerGraphicRectSelectItem::saveToByteArray() const
{
    return SelectionRecordCodec::toByteArray(selectionRecord());
}

bool TrigerGraphicRectSelectItem::loadFromFile(QIODevice *device)
{
    const std::optional<SelectionRecord> record = SelectionRecordCodec::read(device);
    return record && restoreSelection(*record);
}

bool TrigerGraphicRectSelectItem::loadFromByteArray(const QByteArray &bytes)
{
    const std::optional<SelectionRecord> record = SelectionRecordCodec::fromByteArray(bytes);
    return record && restoreSelection(*record);
}

QRect TrigerGraphicRectSelectItem::getRectFromByteArray(const QByteArray &bytes, double *radius)
{
    return SelectionRecordCodec::rectFromByteArray(bytes, radius);
}

bool TrigerGraphicRectSelectItem::restoreSelection(const SelectionRecord &record)
{
    const SelectOperationGuard guard(this, &mOperationSerial, "loadFromFile");
    // Whatever was being drawn or edited gives way to the stored selection.
    clearFreeSelectPath();
    clearRegionEdit();
    mFreeSelectBuilder.clear();
    mPolygonSelectBuilder.clear();
    clearFreeSelectPreviewMaskImage();
    mMoving = mFreeDrawing = mMovingRegion = mPolygonDrawing = mLeftPressed = false;

    mSelectMode = record.selectMode;
    refreshUiDetectionType();
    if (mUiDetector)
        mUiDetector->setIsOnlyWindow(mUiDetectionType == OnlyWindow);

    if (!record.regionPath.isEmpty()) {
        const QPainterPath &path = record.regionPath;
        mFreeSelectPath = path.translated(-path.boundingRect().topLeft());
        refreshFreeSelectBorderPixmap();
    }
    const QRectF rect = record.rect;
    if (rect.width() > 0 && rect.height() > 0) {
        setRect(rect);
        setStatus(StatusCustom);
        if (!guard.held("setting custom status"))
            return true;
    }
    if (mView)
        mView->setShotRectRoundRadius(record.roundRadius);
    else
        setRectRoundRadius(record.roundRadius);
    if (!guard.held("setting corner radius"))
        return true;

    emit sigSelectModeChanged();
    if (!guard.held("emitting sigSelectModeChanged"))
        return true;
    emit sigSectionChange();
    if (!guard.held("emitting sigSectionChange"))
        return true;

    // Whole pixels: left and top rounded, right and bottom rounded less one.
    const QRect whole(QPoint(int(std::lround(mCurRect.left())), int(std::lround(mCurRect.top()))),
                      QPoint(int(std::lround(mCurRect.right())) - 1, int(std::lround(mCurRect.bottom())) - 1));
    viewSetShotRect(whole);
    return true;
}
