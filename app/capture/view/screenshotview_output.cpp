// The capture view's output: the capture rectangle and outline, the image of
// the selection, its metadata and file-name variables, and the finishing-action
// dispatch.
#include "screenshotview.h"
#include "zorscreenpixels.h"

#include "clipmetadata.h"
#include "imageeditwindow.h"
#include "ocrcapturerun.h"
#include "sceneexport.h"
#include "screenshotbglayer.h"
#include "screenshotedit.h"
#include "screenshotwindow.h"
#include "selectmodestore.h"
#include "shotinfobuttonbar.h"
#include "trigergraphicrectselectitem.h"
#include "zorcompositor.h"
#include "zorpixelratio.h"
#include "zorscreenmanager.h"
#include "zorwindowfocus.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGraphicsScene>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {

// AirDrop has no counterpart on this platform: the dispatch says so and
// leaves the capture open.
bool isUnavailableAction(int action)
{
    switch (action) {
    case 15:
        return true;
    default:
        return false;
    }
}

bool inSet(int action, std::initializer_list<int> set)
{
    return std::find(set.begin(), set.end(), action) != set.end();
}

// Asked on the application object: the capture window may be gone by then.
void askKeepSelectModeLater(int mode)
{
    QTimer::singleShot(0, qApp, [mode] { ZorMultiScreenShot::AskKeepSelectMode(ZorMultiScreenShot::SelectMode(mode)); });
}
} // namespace

// --- output -----------------------------------------------------------------

QRect ScreenShotView::getScreenCutRect()
{
    return mSelectItem ? roundedRect(mSelectItem->curRect(), mDesktopOrigin) : QRect();
}

QRect ScreenShotView::getScreenCutDeviceRect()
{
    return getShotDeviceRect();
}

QPainterPath ScreenShotView::getShotPath()
{
    return mSelectItem ? mSelectItem->getCurPath() : QPainterPath();
}

double ScreenShotView::outputPixelRatio(const QRect &globalRect, const QList<QRect> &screens,
                                        const QList<double> &ratios)
{
    double ratio = 1.0;
    qint64 best = 0;
    for (int i = 0; i < screens.size() && i < ratios.size(); ++i) {
        const QRect common = screens.at(i).intersected(globalRect);
        const qint64 area = common.isEmpty() ? 0 : qint64(common.width()) * common.height();
        if (area > best) {
            best = area;
            ratio = ratios.at(i);
        }
    }
    return ratio;
}

QPixmap ScreenShotView::getRawPixmap(bool saveHistory)
{
    const QRect cut = getScreenCutRect();
    QList<QRect> screens;
    QList<double> ratios;
    for (const ZorScreen &screen : ZorScreenManager::instance()->screenList()) {
        screens.append(screen.geometry());
        ratios.append(getDevicePixelRatio(screen.geometry().center()));
    }
    const double ratio = outputPixelRatio(cut, screens, ratios);
    if (cut.width() < 0 || cut.height() < 0 || !mSelectItem)
        return QPixmap();
    if (saveHistory)
        saveToHistory();
    if (QGraphicsItem *focus = scene()->focusItem())
        focus->clearFocus();
    // The very device pixels the selection covers, drawn from the scene
    // rectangle that lies exactly on them.
    const QRectF shot = getShotExactRect();
    const QSize pixels = getShotDeviceRect().size();
    if (isPlainRectangle() && mSelectItem->roundRadius() == 0.0) {
        const QPixmap across = sceneDevicePixelsAcross(getShotDeviceRect(), screens, ratios, ratio);
        if (!across.isNull())
            return across;
    }
    if (isPlainRectangle())
        return getSceneExportDeviceRectPixmap(scene(), shot, pixels, ratio, 1.0, mSelectItem->roundRadius());

    const QPainterPath path = mSelectItem->getCurPath().translated(-shot.topLeft());
    QGraphicsScene *shotScene = scene();
    auto draw = [shotScene, ratio, path](QPainter *painter, const QRectF &target, const QRectF &source,
                                         Qt::AspectRatioMode mode) {
        const int flags = QPainterFlag::getPaintFlags(shotScene);
        const QSize size(qRound(target.width() * ratio), qRound(target.height() * ratio));
        QPixmap screens(size);
        screens.setDevicePixelRatio(ratio);
        screens.fill(Qt::transparent);
        {
            QPainter p(&screens);
            QPainterFlag::setPaintFlags(shotScene, flags | QPainterFlag::NoEditItem);
            shotScene->render(&p, QRectF(QPointF(0, 0), target.size()), source, mode);
        }
        QPixmap mask(size);
        mask.setDevicePixelRatio(ratio);
        mask.fill(Qt::transparent);
        {
            QPainter p(&mask);
            p.setRenderHint(QPainter::Antialiasing);
            p.fillPath(path, Qt::white);
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.drawPixmap(0, 0, screens);
        }
        painter->drawPixmap(target.topLeft(), mask);
        QPainterFlag::setPaintFlags(shotScene, (flags & ~(QPainterFlag::NoEditItem | QPainterFlag::OnlyEditItem))
                                                   | QPainterFlag::OnlyEditItem);
        shotScene->render(painter, target, source, mode);
        QPainterFlag::setPaintFlags(shotScene, flags);
    };
    return getSceneExportDeviceRectPixmap(scene(), draw, shot, pixels, ratio, 1.0, 0.0);
}

QPixmap ScreenShotView::sceneDevicePixelsAcross(const QRect &device, const QList<QRect> &screens,
                                                const QList<double> &ratios, double outputRatio)
{
    QList<QPair<QRect, double>> parts;
    for (int i = 0; i < screens.size() && i < ratios.size(); ++i) {
        const QRect part = device.intersected(zorDeviceFromLogical(screens.at(i)));
        if (!part.isEmpty())
            parts.append({part, ratios.at(i)});
    }
    if (parts.size() < 2)
        return QPixmap();
    // Each monitor's part drawn from the scene at that monitor's ratio.
    QPixmap picture(device.size());
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        for (const auto &[part, ratio] : parts) {
            const QRectF source =
                zorExactLogicalFromDeviceOn(part, part.topLeft()).translated(-QPointF(mDesktopOrigin));
            QPixmap piece = getSceneExportDeviceRectPixmap(scene(), source, part.size(), ratio, 1.0, 0.0);
            piece.setDevicePixelRatio(1.0);
            painter.drawPixmap(part.topLeft() - device.topLeft(), piece);
        }
    }
    picture.setDevicePixelRatio(outputRatio);
    return picture;
}

ClipMetaData ScreenShotView::getClipMetaData(const QPixmap &image)
{
    ClipMetaData data = ZorAbstractShot::getClipMetaData(image);
    if (isPathSelectMode())
        data.borderRadius = 0.0;
    if (mSelectItem) {
        data.winTitle = mSelectItem->getRectWinTitle();
        data.processName = mSelectItem->getRectWinProcessName();
    }
    return data;
}

QMap<QString, QString> ScreenShotView::genPathMap()
{
    if (!mSelectItem)
        return {{QStringLiteral("title"), QString()}, {QStringLiteral("process"), QString()}};
    return {{QStringLiteral("title"), mSelectItem->getRectWinTitle()},
            {QStringLiteral("process"), mSelectItem->getRectWinProcessName()}};
}

QString ScreenShotView::getPathVar(QString name, bool *ok)
{
    const QRectF rect = mSelectItem ? mSelectItem->curRect() : QRectF();
    QString value;
    bool known = true;
    if (name == QLatin1String("title"))
        value = mSelectItem ? mSelectItem->getRectWinTitle() : QString();
    else if (name == QLatin1String("process"))
        value = mSelectItem ? mSelectItem->getRectWinProcessName() : QString();
    else if (name == QLatin1String("width"))
        value = QString::number(rect.width(), 'g', 6);
    else if (name == QLatin1String("height"))
        value = QString::number(rect.height(), 'g', 6);
    else
        known = false;
    if (ok)
        *ok = known;
    return value;
}

bool ScreenShotView::isPostImageProcessAllowed() const
{
    return mSelectItem != nullptr;
}

// The held refresh shows the live desktop through the view where a
// compositor makes the view see-through; without one the view would show
// black, so the frozen picture stays until the release regrabs.
void ScreenShotView::refreshPreview(bool enable)
{
    mPreviewing = enable;
    if (enable) {
        if (mBgLayer && ZorHasCompositor())
            mBgLayer->hide();
        setPointInfoVisible(false);
        return;
    }
    if (mBgLayer)
        mBgLayer->show();
    refreshPointInfoVisible();
}

void ScreenShotView::runAction(int action)
{
    QPointer<ScreenShotView> self(this);
    if (QGraphicsItem *focus = scene()->focusItem())
        focus->clearFocus();
    if (mShotStatus == ShotExited)
        return;
    if (isUnavailableAction(action)) {
        qWarning("[ScreenShotView::runAction] Action %d is not available in this build; the capture stays open",
                 action);
        return;
    }
    // A capture in a mode the user picked, ended by an output action, asks
    // whether the next capture keeps that mode.
    const int modeAtStart = mSelectItem ? int(mSelectItem->selectMode()) : 0;
    const bool offerKeepMode = inSet(action, {1, 2, 6, 7, 9}) && modeAtStart != 0 && mSelectModeChosen;
    auto survived = [&self, action, offerKeepMode, modeAtStart](const char *step) {
        if (!self) {
            qWarning("[ScreenShotView::runAction] View was destroyed during %s for action %d", step, action);
            if (offerKeepMode)
                askKeepSelectModeLater(modeAtStart);
        }
        return bool(self);
    };
    if (inSet(action, {2, 8, 10, 11, 12}))
        ClearActiveWindow();
    if (mShotEdit && inSet(action, {1, 2, 6, 7, 8, 10, 11, 17})) {
        mShotEdit->prepareForOutputAction();
        if (!survived("output preparation"))
            return;
    }
    // The print dialog over the capture takes the keys while it is open.
    QPointer<ScreenShotWindow> lender(action == 13 ? qobject_cast<ScreenShotWindow *>(window()) : nullptr);
    if (lender)
        lender->lendKeyboard(true);
    ZorAbstractShot::runAction(action);
    if (!survived("base action"))
        return;
    if (lender && mShotStatus != ShotExited)
        lender->lendKeyboard(false);
    switch (action) {
    case 0:
        ensureShotEdit();
        if (mInfoBar) {
            ensureShotInfoButtonBar()->refreshStyle(getPixelRatio(getShotScreenRect().center()));
            mInfoButtonBar->initEditBtns();
        }
        initQrCodeDetect();
        readjustPixInfoBar();
        break;
    case 3:
        longShot();
        break;
    case 4:
        gifShot();
        break;
    case 5:
        copyOcrText();
        break;
    case 17: {
        const QPixmap image = getExportPixmap(true);
        if (!survived("image export"))
            return;
        if (image.isNull()) {
            qWarning("[ScreenShotView::runAction] Export image is null for image edit");
            return;
        }
        tryAutoSave(image, 64);
        new ImageEditWindow(image.toImage()); // deletes itself on close
        exitShot();
        break;
    }
    default:
        if (inSet(action, {2, 9}))
            exitShot();
        break;
    }
    if (!survived("post action handling"))
        return;
    trackAction(action, mQuickShotParams.isQuickShot ? QStringLiteral("Quick") : QStringLiteral("Normal"));
    if (offerKeepMode && mShotStatus == ShotExited) {
        mSelectModeChosen = false;
        askKeepSelectModeLater(modeAtStart);
    }
}

void ScreenShotView::longShot()
{
    QPointer<ScreenShotView> self(this);
    window()->hide();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    if (!self) {
        qWarning("[ScreenShotView::longShot] View was destroyed while hiding the screenshot window");
        return;
    }
    const QRect rect = getShotDeviceRect();
    const QMap<QString, QString> vars = genPathMap();
    saveAreaToHistory();
    Q_EMIT sigLongScreenShot(rect, vars);
    if (!self) {
        qWarning("[ScreenShotView::longShot] View was destroyed while emitting long-shot signal");
        return;
    }
    exitShot();
}

void ScreenShotView::gifShot()
{
    QPointer<ScreenShotView> self(this);
    window()->hide();
    const QRect rect = getShotDeviceRect();
    const QMap<QString, QString> vars = genPathMap();
    saveAreaToHistory();
    Q_EMIT sigGifScreenShot(rect, vars);
    if (!self) {
        qWarning("[ScreenShotView::gifShot] View was destroyed while emitting GIF-shot signal");
        return;
    }
    exitShot();
}

void ScreenShotView::copyOcrText()
{
    const QPixmap image = getExportPixmap(true);
    tryAutoSave(image, 4);
    setPointInfoVisible(false);
    const OcrConfirmedDialogParam param = CaptureOcrParam(image, CaptureCopiesTextDirectly());
    // The capture is gone from the screen before the window appears.
    QTimer::singleShot(0, qApp, [param] { RunCaptureOcrDialog(param); });
    exitShot();
}
