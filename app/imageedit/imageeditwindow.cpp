#include "imageeditwindow.h"

#include "actionsbar.h"
#include "edititem.h"
#include "imageeditgraphicsview.h"
#include "imageeditstatusbar.h"
#include "sceneexport.h"
#include "trigeredititemunredo.h"
#include "trigergraphiceditmanage.h"
#include "trigergraphicscene.h"
#include "zorimagedecode.h"
#include "zorlocalstorage.h"
#include "zorlogsanitizer.h"
#include "zormonitors.h"
#include "zorpixelratio.h"
#include "zorshellutils.h"
#include "zorwindowlevel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QGraphicsRectItem>
#include <QGraphicsTextItem>
#include <QGridLayout>
#include <QInputMethod>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

static void InitImageEditResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(imageedit);
        return true;
    }();
    Q_UNUSED(done)
}

namespace {
const QString kTopmostKey = QStringLiteral("ImageEditWindow.Topmost");

int roundedScaled(double value, double ratio)
{
    return int(std::floor(value * ratio + 0.5));
}

double clampScale(double s)
{
    return std::max(ImageEditWindow::kMinScale, std::min(ImageEditWindow::kMaxScale, s));
}

QSizeF logicalSizeF(const QPixmap &pixmap)
{
    const double r = std::max(1.0, pixmap.devicePixelRatio());
    return QSizeF(pixmap.width() / r, pixmap.height() / r);
}

} // namespace

// ---------------------------------------------------------------- construction

ImageEditWindow::ImageEditWindow(const QImage &image)
    : ZorDialog(nullptr, (InitImageEditResources(), QStringList{QStringLiteral(":/qss/ImageEditWindow")}))
{
    initWindowShell();
    setImage(image);
    finishWindowInit();
}

ImageEditWindow::ImageEditWindow(const QString &filePath)
    : ZorDialog(nullptr, (InitImageEditResources(), QStringList{QStringLiteral(":/qss/ImageEditWindow")}))
{
    initWindowShell();
    loadImage(filePath);
    finishWindowInit();
}

ImageEditWindow::~ImageEditWindow()
{
    removeAppFilter();
}

void ImageEditWindow::initWindowShell()
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Image Edit (spacebar toggle between edit/drag mode)"));
    showTopmostButton(true);
    mPixelRatio = currentPixelRatio();
    const int m = roundedScaled(24, mPixelRatio);
    QSize minimum(roundedScaled(500, mPixelRatio) + 2 * m, roundedScaled(400, mPixelRatio) + 2 * m);
    if (const QRect area = ZorMonitors::underPointer().available; !area.isEmpty())
        minimum = minimum.boundedTo(area.size());
    setMinimumSize(minimum);
    initView();
    initEditManage();
    initActionsBar();
}

void ImageEditWindow::finishWindowInit()
{
    updateQss();
    const QPoint cursor = QCursor::pos();
    const QRect a = ZorMonitors::at(cursor).available;
    const double r = getPixelRatio(cursor);
    const int m = roundedScaled(24, r);
    const int wantedWidth = roundedScaled(1000, r) + 2 * m;
    const int wantedHeight = roundedScaled(800, r) + 2 * m;
    if (!a.isEmpty()) {
        const int w = std::min(wantedWidth, std::max(1, a.width()));
        const int h = std::min(wantedHeight, std::max(1, a.height()));
        resize(w, h);
        move((a.left() + a.right()) / 2 - (w - 1) / 2, (a.top() + a.bottom()) / 2 - (h - 1) / 2);
    } else {
        resize(wantedWidth, wantedHeight);
        move(cursor.x() - (wantedWidth - 1) / 2, cursor.y() - (wantedHeight - 1) / 2);
    }
    setMouseTracking(true);
    for (QWidget *child : findChildren<QWidget *>())
        child->setMouseTracking(true);
    enableSizeAdjustment(true);
    setTopmost(LocalStorage.get(kTopmostKey, true).toBool(), false);
    connect(this, &ZorDialog::sigTopmostChanged, this, [](bool topmost) {
        LocalStorage.set(kTopmostKey, topmost);
        LocalStorage.saveSoon();
    });
    show();
    if (!mAppFilterInstalled) {
        qApp->installEventFilter(this);
        mAppFilterInstalled = true;
    }
}

void ImageEditWindow::initView()
{
    mBodyWidget = new QWidget(this);
    mBodyWidget->setObjectName(QStringLiteral("imageEditBodyWidget"));
    mBodyWidget->setAttribute(Qt::WA_StyledBackground, true);
    auto *bodyLayout = new QVBoxLayout(mBodyWidget);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(roundedScaled(16, mPixelRatio));

    mPreviewBlock = new QWidget(mBodyWidget);
    mPreviewBlock->setObjectName(QStringLiteral("imagePreviewBlock"));
    mPreviewBlock->setAttribute(Qt::WA_StyledBackground, true);
    auto *grid = new QGridLayout(mPreviewBlock);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);

    mView = new ImageEditGraphicsView(true, mPreviewBlock, nullptr);
    mView->setObjectName(QStringLiteral("imagePreviewArea"));
    mView->setAccessibleName(tr("Image canvas"));
    mView->setStyleSheet(QStringLiteral("background: transparent; border: 0px;"));
    connect(mView, &ZorImageView::zoomLevelChanged, this, &ImageEditWindow::onZoomLevelChanged);
    mView->mToggleViewHandler = [this](const QPointF &pos) {
        mPanning = false;
        toggleZoomOrCenter(pos);
    };
    mView->mToggleViewPredicate = [this](Qt::MouseButton button, const QPointF &pos) {
        if (button != Qt::LeftButton || !mEditManage || !mEditManage->isEditMode())
            return true;
        // A double click on an annotation belongs to it (a text opens for editing).
        for (QGraphicsItem *item : mView->items(pos.toPoint())) {
            for (QGraphicsItem *up = item; up; up = up->parentItem()) {
                if (dynamic_cast<EditItem *>(up))
                    return false;
            }
        }
        return true;
    };
    auto *scene = static_cast<TrigerGraphicScene *>(mView->scene());
    scene->setTransparentBackground(false);
    mView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mView->setDragMode(QGraphicsView::NoDrag);
    mView->setFrameStyle(0);
    mView->setFocusPolicy(Qt::StrongFocus);
    mView->setAttribute(Qt::WA_TranslucentBackground);
    mView->viewport()->setAttribute(Qt::WA_TranslucentBackground);
    mView->viewport()->setAutoFillBackground(false);
    mView->setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    connect(scene, &QGraphicsScene::changed, this, [this] {
        if (!mRenderingSuspended && mView)
            ForceWidgetRedisplay(mView->viewport());
    });
    grid->addWidget(mView, 0, 0);
    bodyLayout->addWidget(mPreviewBlock, 1);
    mStatusBar = new ImageEditStatusBar(mPixelRatio, mBodyWidget);
    bodyLayout->addWidget(mStatusBar, 0);
    setMainWidget(mBodyWidget);

    mView->setSceneRect(QRectF(-100000, -100000, 200000, 200000));
    mView->viewport()->installEventFilter(this);
    mView->setPixelRatio(mPixelRatio);
    mView->setViewBorderMargin(std::max(1, roundedScaled(1, mPixelRatio)));
    mView->setDotBackgroundZValue(-2000);
    mView->setDotBackgroundEnabled(true);
    mView->setDotBackgroundColors(QColor(55, 55, 55), QColor(210, 210, 210));
    refreshSceneRect();
    updateGridItemGeometry();
}

void ImageEditWindow::initEditManage()
{
    mEditManage = new TrigerGraphicEditManage(QRectF(0, 0, width(), height()), mView,
                                              TrigerGraphicEditManage::CanvasType::PinWindow);
    mEditManage->setOperateEnable(true);
    mView->scene()->addItem(mEditManage);
    connect(mEditManage, &TrigerGraphicEditManage::sigActionBarChange, this, &ImageEditWindow::adjustActionsBar);
    auto *scene = static_cast<TrigerGraphicScene *>(mView->scene());
    connect(scene, &TrigerGraphicScene::sigFocusItemChanged, this, [this](QGraphicsItem *item) {
        if (!item || !dynamic_cast<QGraphicsTextItem *>(item) || !mView)
            return;
        // A text being typed needs the keyboard and the input method here.
        mView->setFocus(Qt::OtherFocusReason);
        mView->viewport()->setFocus(Qt::OtherFocusReason);
        mView->window()->raise();
        mView->window()->activateWindow();
        keepActionsBarAbove();
        QInputMethod *method = QGuiApplication::inputMethod();
        method->reset();
        for (Qt::InputMethodQuery query : {Qt::ImEnabled, Qt::ImCursorRectangle, Qt::ImSurroundingText,
                                           Qt::ImCurrentSelection})
            method->update(query);
    });
    connect(mEditManage, &TrigerGraphicEditManage::sigBeforeExitEditMode, this, [this](const QString &name) {
        if (!name.isEmpty())
            mLastEditTypeName = name;
    });
    connect(mEditManage, &TrigerGraphicEditManage::sigEditModeEnable, this, [this](bool on) {
        mEditManage->setOperateEnable(on);
        updateViewDragMode();
    });
}

void ImageEditWindow::initActionsBar()
{
    mActionsBar = new ActionsBar(getPixelRatio(QCursor::pos()), ActionsBar::ActionsBarModeSubWindow, this,
                                 nullptr, {QStringLiteral(":/ZorMovie/ZorPlayCtrlWidget")});
    ActionsBar *bar = mActionsBar;
    connect(this, &QObject::destroyed, bar, &QObject::deleteLater);
    connect(this, &ZorDialog::sigTopmostChanged, this, &ImageEditWindow::syncActionsBarTopmost);
    mEditManage->addEditBthsToActionBar(bar, true, false);
    mEditManage->exitEditMode();
    mEditManage->setOperateEnable(false);
    updateViewDragMode();

    bar->addGapLine(0, 2, 4, 0.5);
    mDeleteRowsButton = bar->addButton(QChar(0xE6C3), tr("Delete rows"), 0);
    mDeleteColumnsButton = bar->addButton(QChar(0xE6C1), tr("Delete columns"), 0);
    for (QAbstractButton *button : {mDeleteRowsButton, mDeleteColumnsButton})
        button->setCheckable(true);
    connect(mDeleteRowsButton, &QAbstractButton::clicked, this, [this] {
        if (mStripDirection == StripDeleteRows)
            cancelStripDeleteMode();
        else
            startStripDeleteMode(StripDeleteRows);
        updateStripDeleteButtonState();
    });
    connect(mDeleteColumnsButton, &QAbstractButton::clicked, this, [this] {
        if (mStripDirection == StripDeleteColumns)
            cancelStripDeleteMode();
        else
            startStripDeleteMode(StripDeleteColumns);
        updateStripDeleteButtonState();
    });
    bar->addGapLine(0, 2, 4, 0.5);

    initOutputActions();

    bar->prepareReAdjustSize(true);
    bar->setPosMode(ActionsBar::PosMode(0));
    bar->setVisible(true);
    SetWindowTopmost(bar, isTopmost(), ZorWindowType(0));
}

// ---------------------------------------------------------------- image

QRectF ImageEditWindow::currentImageLogicalRect() const
{
    if (mPixmap.isNull())
        return QRectF();
    return QRectF(QPointF(0, 0), logicalSizeF(mPixmap));
}

bool ImageEditWindow::setImage(const QImage &image)
{
    if (image.isNull()) {
        qWarning("[ImageEditWindow::setImage] input image is null");
        return false;
    }
    mPixmap = QPixmap::fromImage(image);
    if (mPixmap.isNull()) {
        qWarning("[ImageEditWindow::setImage] convert image to pixmap failed");
        return false;
    }
    mPixmap.setDevicePixelRatio(image.devicePixelRatio());
    if (!mView || !mView->scene() || !mEditManage) {
        qWarning("[ImageEditWindow::setImage] view or scene is not ready");
        return false;
    }
    auto *scene = static_cast<TrigerGraphicScene *>(mView->scene());
    if (mImageItem) {
        scene->removeItem(mImageItem);
        delete mImageItem;
        mImageItem = nullptr;
    }
    mImageItem = new TrigerGraphicImageItem(&mPixmap, scene, TrigerGraphicImageItem::NoCache);
    mImageItem->setSmooth(false);
    mImageItem->setZValue(-1000);
    mImageItem->setAcceptedMouseButtons(Qt::NoButton);
    mImageItem->setAcceptHoverEvents(false);
    scene->setSourcePixmap(QPixmap(mPixmap));
    mNeedsInitialFit = true;
    refreshSceneRect();
    mStatusBar->setOriginalResolution(image.size());
    if (isVisible() && mView->viewport()->width() > 0 && mView->viewport()->height() > 0) {
        fitImageInView();
        mNeedsInitialFit = false;
    }
    updateGridItemGeometry();
    updateStatusBar();
    return true;
}

bool ImageEditWindow::loadImage(const QString &path)
{
    bool tooLarge = false;
    const QImage image = ZorDecodeImageFileCapped(path, kZorMaxDecodedPixels, &tooLarge);
    if (image.isNull()) {
        qWarning().noquote() << "[ImageEditWindow::loadImage]" << (tooLarge ? "image too large:" : "load image failed:")
                             << ZorLogSanitizer::SafePathForLog(path);
        return false;
    }
    return setImage(image);
}

bool ImageEditWindow::replaceImagePreservingView(const QImage &image)
{
    if (!mView || !mView->viewport())
        return setImage(image);
    const double keptScale = mView->currentScale();
    const QPoint centre(mView->viewport()->width() / 2, mView->viewport()->height() / 2);
    QPointF point = mView->mapToScene(centre);
    if (!setImage(image))
        return false;
    if (mPixmap.isNull()) {
        point = QPointF(0, 0);
    } else {
        const QSizeF size = logicalSizeF(mPixmap);
        point = QPointF(std::max(0.0, std::min(size.width(), point.x())),
                        std::max(0.0, std::min(size.height(), point.y())));
    }
    mView->resetViewTransform(keptScale);
    mScale = mView->currentScale();
    mEditManage->refreshAllItemTransformScale(true);
    alignScenePointToViewportCenter(point);
    updateGridItemGeometry();
    updateStatusBar();
    return true;
}

// ---------------------------------------------------------------- view

void ImageEditWindow::refreshSceneRect()
{
    if (!mView || !mView->scene())
        return;
    const QRectF rect = mPixmap.isNull() ? QRectF(0, 0, width(), height()) : currentImageLogicalRect();
    mView->scene()->setProperty("SceneRect", rect);
    if (mEditManage) {
        mEditManage->setBoundRect(rect);
        mEditManage->setEditLimitRect(rect);
    }
}

void ImageEditWindow::afterTransformChange()
{
    mScale = mView->currentScale();
    if (mEditManage)
        mEditManage->refreshAllItemTransformScale(true);
    updateGridItemGeometry();
    updateStripDeleteCropButtonGeometry();
    updateStatusBar();
    ForceWidgetRedisplay(mView->viewport());
}

void ImageEditWindow::fitImageInView()
{
    if (!mView || !mImageItem || mPixmap.isNull())
        return;
    const QRectF b = mImageItem->boundingRect();
    const QSize v = mView->viewport()->size();
    if (b.width() <= 0 || b.height() <= 0 || v.width() <= 0 || v.height() <= 0)
        return;
    const double e = 0.05 * std::min(b.width(), b.height());
    const double s = clampScale(std::min(v.width() / (b.width() + 2 * e), v.height() / (b.height() + 2 * e)));
    mView->resetViewTransform(s);
    mScale = s;
    alignScenePointToViewportCenter(b.center());
    afterTransformChange();
}

void ImageEditWindow::centerCurrentImageWithMinMargin(double margin)
{
    if (!mView || !mImageItem || !mView->viewport())
        return;
    const QRectF b = mImageItem->sceneBoundingRect();
    const QSize v = mView->viewport()->size();
    const double availableWidth = v.width() - 2 * margin;
    const double availableHeight = v.height() - 2 * margin;
    if (b.width() <= 0 || b.height() <= 0 || availableWidth <= 0 || availableHeight <= 0)
        return;
    const double s = clampScale(std::min(availableWidth / b.width(), availableHeight / b.height()));
    mView->resetViewTransform(s);
    mScale = s;
    alignScenePointToViewportCenter(b.center());
    afterTransformChange();
}

void ImageEditWindow::alignScenePointToViewportCenter(const QPointF &scenePos)
{
    if (!mView || !mView->viewport())
        return;
    const QPointF c = mView->mapToScene(QPoint(mView->viewport()->width() / 2, mView->viewport()->height() / 2));
    mView->translate(c.x() - scenePos.x(), c.y() - scenePos.y());
    updateGridItemGeometry();
    updateStripDeleteCropButtonGeometry();
}

void ImageEditWindow::scaleAtPoint(const QPointF &viewportPos, double scale)
{
    if (!mView)
        return;
    const double s = clampScale(scale);
    if (std::abs(s - mScale) < 0.001)
        return;
    mView->scaleAtPoint(viewportPos, s);
    afterTransformChange();
}

void ImageEditWindow::toggleZoomOrCenter(const QPointF &viewportPos)
{
    if (std::abs(mScale - 1.0) > 0.001)
        scaleAtPoint(viewportPos, 1.0);
    else
        centerCurrentImageWithMinMargin(std::max(10 * mPixelRatio, 1.0));
}

double ImageEditWindow::wheelStepScale(double s, int d)
{
    if (d == 0)
        return s;
    double n = clampScale(d > 0 ? s * kWheelStep : s / kWheelStep);
    if (std::abs(s - 1.0) > 0.001 && ((s < 1.0 && n > 1.0) || (s > 1.0 && n < 1.0)))
        n = 1.0;
    return n;
}

void ImageEditWindow::updateGridItemGeometry()
{
    if (mView && mView->viewport())
        mView->refreshDotBackground();
}

void ImageEditWindow::updateStatusBar()
{
    if (!mStatusBar)
        return;
    mStatusBar->setZoomLevel(mView ? mView->zoomLevel() : int(mScale * 100));
}

void ImageEditWindow::onZoomLevelChanged(int percent)
{
    mStatusBar->setZoomLevel(percent);
    const double old = mScale;
    mScale = mView->currentScale();
    if (std::abs(old - mScale) >= 0.001) {
        if (mEditManage)
            mEditManage->refreshAllItemTransformScale(true);
        updateGridItemGeometry();
        ForceWidgetRedisplay(mView->viewport());
    }
}

void ImageEditWindow::updateViewDragMode()
{
    if (!mView)
        return;
    mView->setDragMode(QGraphicsView::NoDrag);
    if (mEditManage && mEditManage->isEditMode())
        mView->viewport()->unsetCursor();
    else
        mView->viewport()->setCursor(Qt::OpenHandCursor);
}

bool ImageEditWindow::handleUndoRedoShortcut(QKeyEvent *event)
{
    if (!mEditManage || !mEditManage->unredo() || !mView)
        return false;
    if (dynamic_cast<QGraphicsTextItem *>(mView->scene()->focusItem()))
        return false; // a text being edited keeps its own undo
    TrigerEditItemUnredo *unredo = mEditManage->unredo();
    if (event->matches(QKeySequence::Undo) && unredo->undoEnable()) {
        unredo->undo();
    } else if (event->matches(QKeySequence::Redo) && unredo->redoEnable()) {
        unredo->redo();
    } else {
        return false;
    }
    event->accept();
    return true;
}

bool ImageEditWindow::handleCopyShortcut(QKeyEvent *event)
{
    if (!event->matches(QKeySequence::Copy) || !mView)
        return false;
    if (dynamic_cast<QGraphicsTextItem *>(mView->scene()->focusItem()))
        return false; // a text being edited copies its own selection
    prepareForOutputAction();
    copyToClipboard();
    event->accept();
    return true;
}

void ImageEditWindow::setRenderingSuspended(bool suspended)
{
    if (suspended == mRenderingSuspended)
        return;
    if (suspended) {
        if (!mView || !mBodyWidget)
            return;
        if (!mFreezeLabel) {
            mFreezeLabel = new QLabel(mBodyWidget);
            mFreezeLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
            mFreezeLabel->setScaledContents(true);
        }
        mFreezeLabel->setGeometry(mBodyWidget->rect());
        mFreezeLabel->setPixmap(mBodyWidget->grab());
        mFreezeLabel->show();
        mFreezeLabel->raise();
        mSavedUpdateMode = int(mView->viewportUpdateMode());
        mView->setViewportUpdateMode(QGraphicsView::NoViewportUpdate);
        mRenderingSuspended = true;
        return;
    }
    mRenderingSuspended = false;
    if (mView)
        mView->setViewportUpdateMode(QGraphicsView::ViewportUpdateMode(mSavedUpdateMode));
    if (mFreezeLabel) {
        mFreezeLabel->hide();
        mFreezeLabel->clear();
    }
    if (mView)
        mView->viewport()->update();
}

void ImageEditWindow::adjustActionsBar()
{
    if (!mActionsBar)
        return;
    QWidget *reference = findChild<QWidget *>(QStringLiteral("zorDialogContainer"));
    if (!reference)
        reference = mBodyWidget;
    const QRect r = reference ? QRect(reference->mapToGlobal(QPoint(0, 0)), reference->size()) : geometry();
    const QPoint c((r.left() + r.right()) / 2, (r.top() + r.bottom()) / 2);
    if (const QRect area = ZorMonitors::at(c).available; !area.isEmpty())
        mActionsBar->updateLimitRefRectGlobal(area);
    mActionsBar->updatePrimaryRefRectGlobal(r);
    const double ratio = c.isNull() ? getPixelRatio(mapToGlobal(rect().center())) : getPixelRatio(c);
    mActionsBar->resetPixelRatio(float(ratio));
    mActionsBar->setVisible(true);
    mActionsBar->raise();
}

void ImageEditWindow::syncActionsBarTopmost(bool topmost)
{
    if (mActionsBar)
        SetWindowTopmost(mActionsBar, topmost, ZorWindowType(0));
    keepActionsBarAbove();
}

void ImageEditWindow::keepActionsBarAbove()
{
    if (mActionsBar && mActionsBar->isVisible())
        mActionsBar->raise();
}

void ImageEditWindow::updateQss()
{
    refreshStyleSheet(mPixelRatio);
    if (mView) {
        mView->rebuildDotBackgroundBrush();
        updateGridItemGeometry();
    }
    if (mStripCropButton)
        updateStripDeleteCropButtonGeometry();
}

// ---------------------------------------------------------------- output of the canvas

int ImageEditWindow::ratioDotsPerMeter(double ratio)
{
    const int dpi = int(std::floor(72 * ratio + 0.5));
    return int(std::floor(dpi / 0.0254 + 0.5));
}

void ImageEditWindow::applyRatioAndResolution(QImage &image, double ratio)
{
    image.setDevicePixelRatio(ratio);
    if (ratio > 1 && (image.dotsPerMeterX() <= 0 || image.dotsPerMeterY() <= 0)) {
        image.setDotsPerMeterX(ratioDotsPerMeter(ratio));
        image.setDotsPerMeterY(ratioDotsPerMeter(ratio));
    }
}

void ImageEditWindow::prepareForOutputAction()
{
    if (!mView || !mView->scene())
        return;
    if (QGraphicsItem *focus = mView->scene()->focusItem())
        focus->clearFocus();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QImage ImageEditWindow::renderSceneToImage()
{
    if (mView && mView->scene())
        prepareForOutputAction();
    const double r = std::max(1.0, mPixmap.devicePixelRatio());
    const QSizeF logical = mPixmap.isNull() ? QSizeF(-1, -1) : logicalSizeF(mPixmap);
    const QSize pixels(int(std::floor(r * logical.width() + 0.5)), int(std::floor(r * logical.height() + 0.5)));
    if (!mView || !mView->scene() || logical.width() <= 0 || logical.height() <= 0 || pixels.width() <= 0
        || pixels.height() <= 0)
        return QImage();
    // The canvas furniture (dots, strip band) stays out of the picture.
    QList<QGraphicsItem *> hidden;
    for (QGraphicsItem *item : {mView->dotBackgroundItem(), static_cast<QGraphicsItem *>(mStripPreviewItem)}) {
        if (item && item->isVisible()) {
            item->setVisible(false);
            hidden.append(item);
        }
    }
    QPixmap pixmap = renderSceneToPixmap(mView->scene(), pixels, QRectF(QPointF(0, 0), logical),
                                         QPainterFlag::NoItemBoard);
    for (QGraphicsItem *item : hidden)
        item->setVisible(true);
    pixmap.setDevicePixelRatio(r);
    QImage image = pixmap.toImage();
    if (r > 1) {
        // A fresh render carries only the screen's resolution, none of its own.
        const int dpm = ratioDotsPerMeter(r);
        image.setDotsPerMeterX(dpm);
        image.setDotsPerMeterY(dpm);
    }
    applyRatioAndResolution(image, r);
    return image;
}

QImage ImageEditWindow::sourceImageForRecognition() const
{
    if (mPixmap.isNull())
        return QImage();
    QImage image = mPixmap.toImage();
    image.setDevicePixelRatio(mPixmap.devicePixelRatio());
    return image;
}

// ---------------------------------------------------------------- events

bool ImageEditWindow::isOwnWidget(QObject *object) const
{
    auto *widget = qobject_cast<QWidget *>(object);
    return widget && (widget == this || isAncestorOf(widget));
}

void ImageEditWindow::updatePointerCursor(QObject *, QEvent *event)
{
    const QPoint global = static_cast<QMouseEvent *>(event)->globalPos();
    const QPoint local = mapFromGlobal(global);
    QWidget *under = rect().contains(local) ? childAt(local) : nullptr;
    const bool onCanvas = under && mView
        && (under == mView || under == mView->viewport() || under->parentWidget() == mView->viewport());
    const bool editing = mEditManage && mEditManage->isEditMode();
    if (onCanvas && !editing && !isStripDeleteModeActive()) {
        const Qt::CursorShape shape = mPanning ? Qt::ClosedHandCursor : Qt::OpenHandCursor;
        if (mView->viewport()->cursor().shape() != shape)
            mView->viewport()->setCursor(shape);
        return;
    }
    if (cursor().shape() != Qt::ArrowCursor)
        setCursor(Qt::ArrowCursor);
}

bool ImageEditWindow::handleViewportMouse(QEvent *event)
{
    const bool editing = mEditManage && mEditManage->isEditMode();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton || editing)
            return false;
        mPanning = true;
        mLastPanPos = mouse->pos();
        mView->viewport()->setCursor(Qt::ClosedHandCursor);
        event->accept();
        return true;
    }
    case QEvent::MouseMove: {
        if (!mPanning)
            return false;
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPointF a = mView->mapToScene(mLastPanPos);
        const QPointF b = mView->mapToScene(mouse->pos());
        mView->translate(b.x() - a.x(), b.y() - a.y());
        mLastPanPos = mouse->pos();
        updateGridItemGeometry();
        updateStripDeleteCropButtonGeometry();
        ForceWidgetRedisplay(mView->viewport());
        event->accept();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton || !mPanning)
            return false;
        mPanning = false;
        if (isStripDeleteModeActive())
            updateStripDeleteCursor(mouse->pos());
        else
            mView->viewport()->setCursor(Qt::OpenHandCursor);
        event->accept();
        return true;
    }
    case QEvent::Leave:
        mPanning = false;
        return false;
    case QEvent::Wheel: {
        if (editing)
            return false;
        auto *wheel = static_cast<QWheelEvent *>(event);
        int d = wheel->angleDelta().y();
        if (d == 0)
            d = wheel->pixelDelta().y();
        if (d == 0) {
            event->accept();
            return true;
        }
        const double n = wheelStepScale(mScale, d);
        if (std::abs(n - mScale) < 0.001) {
            event->ignore();
            return true;
        }
        scaleAtPoint(wheel->position(), n);
        event->accept();
        return true;
    }
    default:
        return false;
    }
}

bool ImageEditWindow::eventFilter(QObject *object, QEvent *event)
{
    if (!event)
        return false;
    if (!isOwnWidget(object))
        return ZorDialog::eventFilter(object, event);
    if (event->type() == QEvent::KeyPress && isActiveWindow()
        && (handleUndoRedoShortcut(static_cast<QKeyEvent *>(event))
            || handleCopyShortcut(static_cast<QKeyEvent *>(event))))
        return true;
    // The press reaches us after the window manager raised the window.
    if (event->type() == QEvent::MouseButtonPress)
        keepActionsBarAbove();
    const bool onViewport = mView && object == mView->viewport();
    if (onViewport && isStripDeleteModeActive() && handleStripDeleteViewportEvent(event))
        return true;
    if (event->type() == QEvent::MouseMove)
        updatePointerCursor(object, event);
    if (onViewport && handleViewportMouse(event))
        return true;
    return ZorDialog::eventFilter(object, event);
}

void ImageEditWindow::keyPressEvent(QKeyEvent *event)
{
    if (handleUndoRedoShortcut(event) || handleCopyShortcut(event))
        return;
    if (event->key() == Qt::Key_Space) {
        if (!mEditManage) {
            ZorDialog::keyPressEvent(event);
            return;
        }
        if (mEditManage->isEditMode())
            mEditManage->exitEditMode();
        else
            mEditManage->switchMarkEditTypeTo(mLastEditTypeName);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape && isStripDeleteModeActive()) {
        cancelStripDeleteMode();
        event->accept();
        return;
    }
    ZorDialog::keyPressEvent(event);
}

void ImageEditWindow::moveEvent(QMoveEvent *event)
{
    ZorDialog::moveEvent(event);
    adjustActionsBar();
}

void ImageEditWindow::resizeEvent(QResizeEvent *event)
{
    ZorDialog::resizeEvent(event);
    adjustActionsBar();
    if (mFreezeLabel && mFreezeLabel->isVisible() && mBodyWidget)
        mFreezeLabel->setGeometry(mBodyWidget->rect());
    refreshSceneRect();
    updateGridItemGeometry();
    updateStripDeleteCropButtonGeometry();
}

void ImageEditWindow::showEvent(QShowEvent *event)
{
    ZorDialog::showEvent(event);
    if (mNeedsInitialFit) {
        QTimer::singleShot(0, this, [this] {
            if (!mNeedsInitialFit || !mView || mView->viewport()->width() <= 0 || mView->viewport()->height() <= 0)
                return;
            fitImageInView();
            mNeedsInitialFit = false;
            adjustActionsBar();
            updateGridItemGeometry();
            updateStatusBar();
        });
    }
    if (mView)
        mView->setFocus(Qt::OtherFocusReason);
    updateGridItemGeometry();
}

void ImageEditWindow::changeEvent(QEvent *event)
{
    ZorDialog::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    const bool active = isActiveWindow();
    setRenderingSuspended(!active);
    if (active)
        keepActionsBarAbove();
}

void ImageEditWindow::removeAppFilter()
{
    if (!mAppFilterInstalled)
        return;
    qApp->removeEventFilter(this);
    mAppFilterInstalled = false;
}

void ImageEditWindow::closeEvent(QCloseEvent *event)
{
    cancelStripDeleteMode();
    if (mActionsBar) {
        mActionsBar->close();
        mActionsBar->deleteLater();
        mActionsBar = nullptr;
    }
    mPanning = false;
    if (mEditManage) {
        mEditManage->exitEditMode();
        mEditManage->setOperateEnable(false);
        mView->scene()->setFocusItem(nullptr, Qt::OtherFocusReason);
    }
    if (mView)
        mView->viewport()->removeEventFilter(this);
    removeAppFilter();
    QDialog::closeEvent(event);
}

void ImageEditWindow::onParentWindowTempHideForSaveDialog()
{
    if (mActionsBar)
        mActionsBar->hide();
}

void ImageEditWindow::onParentWindowRestoreFromSaveDialog()
{
    if (!mActionsBar)
        return;
    mActionsBar->setVisible(true);
    adjustActionsBar();
}
