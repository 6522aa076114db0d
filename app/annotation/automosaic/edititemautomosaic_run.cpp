// The detection run of the automatic mosaic item: image and codes from the
// capture, text from the OCR engine when its model is present, objects built
// on the worker pool, the result taken back on the GUI thread.

#include "edititemautomosaic.h"
#include "automosaiccolors.h"

#include "scananimationitem.h"
#include "threadworker.h"
#include "trigereditviewport.h"
#include "trigeredititemunredo.h"
#include "trigergraphiceditmanage.h"
#include "trigergraphicscene.h"
#include "zoropencvlibraries.h"
#include "zorsettings.h"
#include "zorshellslots.h"

#include <zorocrobject.h>

#include <QCoreApplication>
#include <QDebug>

namespace {

bool isDefaultKind(int kind)
{
    using Type = ZorMosaicObjDet::Object::Type;
    switch (kind) {
    case Type::Phone:
    case Type::Email:
    case Type::IP:
    case Type::URL:
    case Type::Nickname:
    case Type::Avatar:
    case Type::QRCode:
        return true;
    default:
        return false;
    }
}

EditItemAutoMosaic::TextSource &textSource()
{
    static EditItemAutoMosaic::TextSource source;
    return source;
}

} // namespace

void EditItemAutoMosaic::setTextSource(TextSource source) { textSource() = std::move(source); }

QRectF EditItemAutoMosaic::currentEditRect() const
{
    TrigerGraphicEditManage *session = manager();
    if (!session)
        return QRectF();
    const QRectF rect = session->contentLimitRect();
    return ZorMosaicObjects::hasArea(rect) ? rect : session->boundingRect();
}

bool EditItemAutoMosaic::matchesCurrentEditRect() const
{
    const QRectF edit = currentEditRect();
    if (!manager() || !ZorMosaicObjects::hasArea(edit) || !ZorMosaicObjects::hasArea(mDetectionRect))
        return false;
    return std::abs(mDetectionOrigin.x() - edit.x()) <= 0.5 && std::abs(mDetectionOrigin.y() - edit.y()) <= 0.5
        && std::abs(mDetectionRect.width() - edit.width()) <= 0.5
        && std::abs(mDetectionRect.height() - edit.height()) <= 0.5;
}

bool EditItemAutoMosaic::needsDetection() const
{
    if (mDetecting)
        return false;
    if (!hasRestorableDetectionData() || !mDetectionCompleted)
        return true;
    return !matchesCurrentEditRect();
}

void EditItemAutoMosaic::ensureDetection(bool show)
{
    if (hasRestorableDetectionData()) {
        mDetectionCompleted = true;
        if (matchesCurrentEditRect()) {
            if (show) {
                if (!mMaskItem)
                    rebuildMaskItem(false, false);
                showMask(false);
            }
            return;
        }
    }
    if (!mDetecting)
        performAutoDetection();
}

void EditItemAutoMosaic::removeScanItem()
{
    if (!mScanItem)
        return;
    if (mScanItem->scene())
        mScanItem->scene()->removeItem(mScanItem);
    delete mScanItem;
    mScanItem = nullptr;
}

void EditItemAutoMosaic::performAutoDetection()
{
    auto *triger = qobject_cast<TrigerGraphicScene *>(scene());
    TrigerGraphicEditManage *session = manager();
    // The objects are found with OpenCV: without it nothing is covered.
    if (!session || !triger
        || !ZorOpenCvLibraries::ensureOnce(QCoreApplication::translate("EditItemAutoMosaic", "Automatic mosaic")))
        return;
    const QRectF editRect = currentEditRect();
    if (!ZorMosaicObjects::hasArea(editRect) || mDetecting)
        return;
    mDetecting = true;
    const int serial = ++mRunSerial;
    if (mOcrObject) {
        mOcrObject->disconnect(mRunContext.get());
        mOcrObject->deleteLater();
        mOcrObject = nullptr;
    }
    destroyMaskItem();
    destroyGeneratedMosaicItems();
    prepareGeometryChange();
    mCachedObjects.clear();
    mStates.clear();
    mDetectionRect = QRectF();
    mDetectionOrigin = QPointF();
    mDetectionCompleted = false;
    update();

    if (!mScanItem) {
        ScanAnimationItem::Params params;
        params.rect = editRect;
        params.pixelRatio = triger->getPixelRatioByScenePt(editRect.center());
        params.color = resolveThemeColor(QStringLiteral("accent/accent"));
        params.trackColor = resolveThemeColor(QStringLiteral("#FFFFFF"));
        mScanItem = new ScanAnimationItem(params);
        mScanItem->setZValue(kScanZValue);
        triger->addItem(mScanItem);
    }
    mScanItem->show();

    const QPixmap source = triger->getSourcePixmap();
    const double ratio = source.devicePixelRatio();
    QPixmap image = source.copy(QRectF(editRect.topLeft() * ratio, editRect.size() * ratio).toAlignedRect());
    if (image.isNull()) {
        // Nothing to look at: end the run, and the animation with it.
        qWarning("[EditItemAutoMosaic] No picture under the edit rectangle; detection skipped");
        mDetecting = false;
        removeScanItem();
        return;
    }
    // Text positions and object rectangles are taken in logical pixels.
    if (ratio > 1)
        image = image.scaled(qRound(image.width() / ratio), qRound(image.height() / ratio), Qt::KeepAspectRatio,
                             Qt::SmoothTransformation);

    QJsonDocument codes;
    if (auto *port = dynamic_cast<TrigerEditViewPort *>(session->view()))
        codes = convertQrCodeResultToLocalJson(port->qrCodeResultJson(), editRect);

    if (textSource()) {
        runMosaicDetection(serial, image, editRect, textSource()(image.toImage()), codes);
        return;
    }
    const QStringList model = shellSlots().ocrRecognitionModel ? shellSlots().ocrRecognitionModel() : QStringList();
    if (model.size() < 3) {
        runMosaicDetection(serial, image, editRect, QJsonDocument(), codes);
        return;
    }
    ZorOcr::ZorOcrParams params;
    params.lang = model.at(0);
    params.recParams.modelPath = model.at(1);
    params.detParams.modelPath = model.at(2);
    auto *ocr = new ZorOcr::ZorOcrObject(image.toImage(), params, ZorOcr::DetLayoutRec, session);
    mOcrObject = ocr;
    auto finished = [this, ocr, serial, image, editRect, codes](bool failed) {
        if (mOcrObject != ocr) {
            ocr->deleteLater();
            return;
        }
        const QJsonDocument text = failed || ocr->hasError() ? QJsonDocument()
                                                             : QJsonDocument(ocr->getLayoutResult().toJson());
        mOcrObject = nullptr;
        ocr->deleteLater();
        runMosaicDetection(serial, image, editRect, text, codes);
    };
    QObject::connect(ocr, &ZorOcr::ZorOcrObject::sigZorOcrRecFinished, mRunContext.get(), [finished] { finished(false); });
    QObject::connect(ocr, &ZorOcr::ZorOcrObject::sigError, mRunContext.get(), [finished] { finished(true); });
}

void EditItemAutoMosaic::runMosaicDetection(int serial, const QPixmap &image, const QRectF &editRect,
                                            const QJsonDocument &ocrResult, const QJsonDocument &qrCodeResult)
{
    const QImage picture = image.toImage();
    auto result = std::make_shared<QVector<CachedObject>>();
    // The relay lives on this thread; the worker deletes it (later) when the
    // objects are ready, and its destruction brings the result here. A run
    // whose item is gone has lost its receiver with mRunContext.
    auto *relay = new QObject;
    QObject::connect(relay, &QObject::destroyed, mRunContext.get(), [this, serial, result, editRect] {
        if (serial != mRunSerial || !mDetecting) {
            qInfo("[EditItemAutoMosaic] Result of detection run %d dropped; run %d is current", serial, mRunSerial);
            return;
        }
        finishDetection(*result, QRectF(0, 0, editRect.width(), editRect.height()), editRect.topLeft(), true);
    });
    ThreadWorker::globalInstance()->runCommonTask([picture, ocrResult, qrCodeResult, result, relay] {
        *result = ZorMosaicObjects::buildDetectedObjects(picture, ocrResult, qrCodeResult);
        relay->deleteLater();
    });
}

void EditItemAutoMosaic::finishDetection(const QVector<CachedObject> &objects, const QRectF &rect,
                                         const QPointF &origin, bool show)
{
    prepareGeometryChange();
    destroyGeneratedMosaicItems();
    const QRectF area(0, 0, rect.width(), rect.height());
    mCachedObjects.clear();
    if (ZorMosaicObjects::hasArea(rect)) {
        for (CachedObject object : objects) {
            object.rect = object.rect.intersected(area);
            if (!object.rect.isEmpty())
                mCachedObjects.append(object);
        }
    }
    mDetectionRect = rect;
    mDetectionOrigin = origin;
    mDetectionCompleted = true;
    mDetecting = false;
    mStates.clear();
    for (const CachedObject &object : mCachedObjects)
        mStates.append(AutoMosaicState{object.rect, false, nullptr});
    const QVector<AutoMosaicState> before = mStates;
    if (gSet.markAutoProcessPrivacyMosaic)
        applyDefaultDetectedStates();
    if (!commitInitialAutoApplyUndoStep(before))
        mCommittedStates = mStates;
    syncGeneratedMosaicItems(false);
    update();
    rebuildMaskItem(show, show);
    removeScanItem();
}

void EditItemAutoMosaic::applyDefaultDetectedStates()
{
    for (int i = 0; i < mCachedObjects.size() && i < mStates.size(); ++i)
        mStates[i].enabled = isDefaultKind(mCachedObjects[i].type);
}

void EditItemAutoMosaic::armInitialAutoApplyUndoStep()
{
    mInitialAutoApplyArmed = true;
    if (!mDetectionCompleted)
        return;
    QVector<AutoMosaicState> before = mStates;
    for (AutoMosaicState &state : before) {
        state.enabled = false;
        state.generatedItem = nullptr;
    }
    commitInitialAutoApplyUndoStep(before);
}

bool EditItemAutoMosaic::commitInitialAutoApplyUndoStep(const QVector<AutoMosaicState> &before)
{
    if (!mInitialAutoApplyArmed)
        return false;
    mInitialAutoApplyArmed = false;
    if (!hasEnabledMosaicState() || !undoStackHasThis()) {
        mCommittedStates = mStates;
        return false;
    }
    if (!before.isEmpty())
        mCommittedStates = before;
    storeStateParams();
    manager()->unredo()->commitEditChange(this);
    return true;
}
