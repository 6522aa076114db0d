// The capture's side of the histories: its selection and screenshot kept at
// output, and stepping back through earlier ones during a capture.
#include "screenshotview.h"

#include "historyshot.h"
#include "historyshotareas.h"
#include "screenshotbglayer.h"
#include "selectionrecord.h"
#include "shotinfobuttonbar.h"
#include "trigergraphicrectselectitem.h"
#include "trigergraphicscene.h"
#include "zorpngio.h"
#include "zorscreenmanager.h"
#include "zorscreenpixels.h"

#include <QDebug>
#include <QGraphicsPixmapItem>
#include <QPointer>

namespace {

const QString kBgLayer = QStringLiteral("BgLayer");
const QString kImage = QStringLiteral("image");
const QString kMark = QStringLiteral("mark");
const QString kSect = QStringLiteral("sect");

} // namespace

QByteArray ScreenShotView::saveAreaToHistory()
{
    if (!mSelectItem)
        return {};
    const QByteArray sect = mSelectItem->saveToByteArray();
    HistoryShotAreas::instance()->push(sect);
    return sect;
}

void ScreenShotView::saveToHistory()
{
    // The annotations travel once the annotation side writes them out.
    const QByteArray mark;
    const QByteArray sect = saveAreaToHistory();
    if (mShotHistoryIndex != 0
        && (mCompletionAction != 0 || (mark == mHistoryMarkData && sect == mHistoryAreaData)))
        return;
    fillCursorPicture();
    const BgLayerRecord layer = BgLayerRecord::take(mBgLayer);
    HistoryShot::instance()->push([layer, mark, sect] {
        return QVariantMap{{kBgLayer, layer.toBytes()}, {kMark, mark}, {kSect, sect}};
    });
}

void ScreenShotView::setHistoryShotRect(int step)
{
    if (step == 0)
        return;
    mAreaHistoryIndex += step;
    const int count = HistoryShotAreas::instance()->size();
    if (mAreaHistoryIndex >= 0) {
        mAreaHistoryIndex = 0;
        return;
    }
    if (mAreaHistoryIndex < -count) {
        mAreaHistoryIndex = -count;
        return;
    }
    if (!loadShotAreaData(HistoryShotAreas::instance()->getData(mAreaHistoryIndex)))
        qWarning() << "[ScreenShotView::setHistoryShotRect] Failed to load screenshot area"
                   << "index:" << mAreaHistoryIndex;
}

bool ScreenShotView::loadShotAreaData(const QByteArray &data)
{
    if (data.isEmpty() || !mSelectItem)
        return false;
    QPointer<ScreenShotView> self(this);
    if (!mSelectItem->loadFromByteArray(data) || !self)
        return false;
    mSelectItem->setUiDetectionActive(false);
    if (mInfoButtonBar) {
        mInfoButtonBar->setRoundRatio(mSelectItem->roundRadius());
        mInfoButtonBar->refreshSelectMode();
    }
    mInfoBarPlaced = false;
    readjustPixInfoBar();
    refreshPointInfoVisible();
    return true;
}

QRect ScreenShotView::getHistoryShotRect(int index)
{
    HistoryShotAreas *areas = HistoryShotAreas::instance();
    if (index < -areas->size())
        return QRect();
    const QRect rect = TrigerGraphicRectSelectItem::getRectFromByteArray(areas->getData(index));
    if (!rect.isValid())
        return QRect();
    return rect.translated(ZorScreenManager::instance()->wholeRect().topLeft());
}

QRect ScreenShotView::getHistoryShotDeviceRect(int index)
{
    HistoryShotAreas *areas = HistoryShotAreas::instance();
    if (index < -areas->size())
        return QRect();
    const std::optional<SelectionRecord> record = SelectionRecordCodec::fromByteArray(areas->getData(index));
    if (!record || !record->rect.toRect().isValid())
        return QRect();
    return zorDeviceFromExactLogical(record->rect.translated(ZorScreenManager::instance()->wholeRect().topLeft()));
}

void ScreenShotView::setHistoryShot(int step)
{
    if (step == 0)
        return;
    mShotHistoryIndex += step;
    if (mShotHistoryIndex >= 0) {
        mShotHistoryIndex = 0;
        resetStatus();
        return;
    }
    const int count = HistoryShot::instance()->size();
    if (mShotHistoryIndex >= -count) {
        loadFromHistory();
        return;
    }
    mShotHistoryIndex = -count;
}

void ScreenShotView::loadFromHistory()
{
    const QVariantMap record = HistoryShot::instance()->getData(mShotHistoryIndex);
    if (!mBgLayer || record.isEmpty() || (!record.contains(kImage) && !record.contains(kBgLayer))) {
        qCritical("loadFromHistory error");
        return;
    }
    if (record.contains(kImage)) {
        delete mBgLayer->historyPictureItem();
        auto *picture = new QGraphicsPixmapItem(QFPngLoadPixmap(record.value(kImage).toByteArray()), mBgLayer);
        mBgLayer->setHistoryPictureItem(picture);
    } else {
        if (!mLiveLayer)
            mLiveLayer = BgLayerRecord::take(mBgLayer);
        BgLayerRecord::fromBytes(record.value(kBgLayer).toByteArray()).applyTo(mBgLayer);
    }
    graphicScene()->clearSourcePixmapCache();
    mHistoryMarkData = record.value(kMark).toByteArray();
    mHistoryAreaData = record.value(kSect).toByteArray();
    mCompletionAction = 0;
    if (!loadShotAreaData(mHistoryAreaData)) {
        qWarning() << "[ScreenShotView::loadFromHistory] Failed to load screenshot area"
                   << "index:" << mShotHistoryIndex;
        return;
    }
    if (!mShotEdit) {
        QPointer<ScreenShotView> self(this);
        runAction(0);
        if (!self || mExiting || mShotStatus == ShotExited)
            return;
    }
    // The stored annotations come back once the annotation side reads them in.
}

void ScreenShotView::restoreLiveLayer()
{
    if (!mBgLayer)
        return;
    if (mLiveLayer)
        mLiveLayer->applyTo(mBgLayer);
    delete mBgLayer->historyPictureItem();
    mBgLayer->setHistoryPictureItem(nullptr);
    graphicScene()->clearSourcePixmapCache();
}
