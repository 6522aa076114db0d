// Cutting a band of rows or columns out of the image editing window's image.
#include "imageeditwindow.h"

#include "imageeditgraphicsview.h"
#include "trigeredititemunredo.h"
#include "trigergraphiceditmanage.h"
#include "zorlocalstorage.h"
#include "zormsgbox.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QGraphicsRectItem>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace {
const QString kDontAskKey = QStringLiteral("ImageEditWindow.StripDeleteConfirmDontAsk");
const QColor kBandColour(255, 95, 95);

int clampInt(int value, int low, int high)
{
    return high < low ? low : std::max(low, std::min(high, value));
}

QPoint rectCentre(const QRect &r)
{
    return QPoint((r.left() + r.right()) / 2, (r.top() + r.bottom()) / 2);
}
} // namespace

double ImageEditWindow::stripMinThickness() const
{
    const double r = mPixmap.isNull() ? 1.0 : mPixmap.devicePixelRatio();
    return r > 1 ? 1.0 / r : 1.0;
}

void ImageEditWindow::startStripDeleteMode(StripDeleteDirection direction)
{
    if (!mView || direction == StripDeleteNone || mPixmap.isNull())
        return;
    if (mEditManage && mEditManage->isEditMode())
        mEditManage->exitEditMode();
    mPanning = false;
    mStripDirection = direction;
    dropStripBand();
    updateStripDeleteButtonState();
    mView->viewport()->setCursor(Qt::ArrowCursor);
}

void ImageEditWindow::cancelStripDeleteMode()
{
    if (mStripDirection == StripDeleteNone && !mStripPreviewItem && !mStripCropButton)
        return;
    mStripDirection = StripDeleteNone;
    dropStripBand();
    updateStripDeleteButtonState();
    updateViewDragMode();
}

void ImageEditWindow::dropStripBand()
{
    mStripSelection = QRectF();
    mStripAdjustEdge = EdgeNone;
    mStripSelecting = false;
    mStripAdjusting = false;
    mStripHasSelection = false;
    setStripDeleteCropButtonVisible(false);
    clearStripDeletePreview();
}

void ImageEditWindow::clearStripDeleteSelection()
{
    dropStripBand();
}

void ImageEditWindow::updateStripDeleteButtonState()
{
    if (mDeleteRowsButton)
        mDeleteRowsButton->setChecked(mStripDirection == StripDeleteRows);
    if (mDeleteColumnsButton)
        mDeleteColumnsButton->setChecked(mStripDirection == StripDeleteColumns);
}

bool ImageEditWindow::handleStripDeleteViewportEvent(QEvent *event)
{
    if (!mView || !mView->viewport())
        return false;
    auto consume = [event] {
        event->accept();
        return true;
    };
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint pos = mouse->pos();
        if (mouse->button() == Qt::RightButton) {
            cancelStripDeleteMode();
            return consume();
        }
        if (mouse->button() != Qt::LeftButton)
            return false;
        if (!isViewPosInsideImage(pos))
            return false; // the window pans
        if (mStripHasSelection) {
            ResizeEdge edge = hitTestStripDeleteEdge(pos);
            if (edge != EdgeNone) {
                beginStripDeleteAdjustment(pos, edge, false);
                return consume();
            }
            edge = nearestStripDeleteOutsideEdge(mView->mapToScene(pos));
            if (edge != EdgeNone)
                beginStripDeleteAdjustment(pos, edge, true);
            return consume();
        }
        beginStripDeleteSelection(pos);
        return consume();
    }
    case QEvent::MouseButtonDblClick:
        return consume();
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton || mPanning)
            return false;
        if (mStripSelecting) {
            finishStripDeleteSelection(mouse->pos());
            return consume();
        }
        if (mStripAdjusting) {
            finishStripDeleteAdjustment(mouse->pos());
            return consume();
        }
        return mStripHasSelection ? consume() : false;
    }
    case QEvent::MouseMove: {
        if (mPanning)
            return false;
        const QPoint pos = static_cast<QMouseEvent *>(event)->pos();
        if (mStripSelecting)
            updateStripDeleteSelection(pos);
        else if (mStripAdjusting)
            updateStripDeleteAdjustment(pos);
        else
            updateStripDeleteCursor(pos);
        return consume();
    }
    default:
        return false;
    }
}

bool ImageEditWindow::isViewPosInsideImage(const QPoint &pos) const
{
    return mView && currentImageLogicalRect().contains(mView->mapToScene(pos));
}

QPointF ImageEditWindow::clampScenePointToImage(const QPointF &p) const
{
    const QRectF image = currentImageLogicalRect();
    if (image.width() <= 0 || image.height() <= 0)
        return p;
    return QPointF(std::max(0.0, std::min(image.width(), p.x())), std::max(0.0, std::min(image.height(), p.y())));
}

QRectF ImageEditWindow::stripDeleteRectForScenePos(const QPointF &p) const
{
    const QRectF image = currentImageLogicalRect();
    if (image.width() <= 0 || image.height() <= 0 || mStripDirection == StripDeleteNone)
        return QRectF();
    const QPointF a = clampScenePointToImage(mStripAnchor);
    const QPointF q = clampScenePointToImage(p);
    if (mStripDirection == StripDeleteRows)
        return QRectF(0, std::min(a.y(), q.y()), image.width(), std::abs(a.y() - q.y()));
    return QRectF(std::min(a.x(), q.x()), 0, std::abs(a.x() - q.x()), image.height());
}

bool ImageEditWindow::isStripDeleteRectTooSmall(const QRectF &rect) const
{
    if (rect.width() <= 0 || rect.height() <= 0 || mStripDirection == StripDeleteNone)
        return true;
    const double thickness = mStripDirection == StripDeleteRows ? rect.height() : rect.width();
    return thickness < stripMinThickness();
}

void ImageEditWindow::beginStripDeleteSelection(const QPoint &pos)
{
    const QPointF s = mView->mapToScene(pos);
    if (!currentImageLogicalRect().contains(s)) {
        mStripSelecting = false;
        if (!mStripHasSelection)
            dropStripBand();
        return;
    }
    mPanning = false;
    mStripSelecting = true;
    mStripAdjusting = false;
    mStripAdjustEdge = EdgeNone;
    mStripHasSelection = false;
    setStripDeleteCropButtonVisible(false);
    mStripAnchor = clampScenePointToImage(s);
    updateStripDeletePreview(stripDeleteRectForScenePos(s));
}

void ImageEditWindow::updateStripDeleteSelection(const QPoint &pos)
{
    if (mStripSelecting)
        updateStripDeletePreview(stripDeleteRectForScenePos(mView->mapToScene(pos)));
}

void ImageEditWindow::finishStripDeleteSelection(const QPoint &pos)
{
    if (!mStripSelecting)
        return;
    mStripSelecting = false;
    const QRectF r = stripDeleteRectForScenePos(mView->mapToScene(pos));
    updateStripDeletePreview(r);
    if (!isStripDeleteRectTooSmall(r)) {
        setStripDeleteSelection(r, true);
        updateStripDeleteCursor(pos);
    } else {
        dropStripBand();
    }
}

ImageEditWindow::ResizeEdge ImageEditWindow::hitTestStripDeleteEdge(const QPoint &pos) const
{
    if (!mView || !mStripHasSelection || mStripSelection.width() <= 0 || mStripSelection.height() <= 0)
        return EdgeNone;
    const QRect v = mView->mapFromScene(mStripSelection).boundingRect();
    const int t = int(std::max(6.0, 6 * mPixelRatio));
    if (!v.adjusted(-t, -t, t, t).contains(pos))
        return EdgeNone;
    if (mStripDirection == StripDeleteColumns) {
        const int dl = std::abs(pos.x() - v.left());
        const int dr = std::abs(pos.x() - (v.left() + v.width()));
        if (std::min(dl, dr) > t)
            return EdgeNone;
        return dr < dl ? EdgeRight : EdgeLeft;
    }
    const int dt = std::abs(pos.y() - v.top());
    const int db = std::abs(pos.y() - (v.top() + v.height()));
    if (std::min(dt, db) > t)
        return EdgeNone;
    return db < dt ? EdgeBottom : EdgeTop;
}

ImageEditWindow::ResizeEdge ImageEditWindow::nearestStripDeleteOutsideEdge(const QPointF &s) const
{
    const QRectF image = currentImageLogicalRect();
    if (mStripSelection.width() <= 0 || mStripSelection.height() <= 0 || image.width() <= 0
        || image.height() <= 0 || !image.contains(s))
        return EdgeNone;
    const QRectF b = mStripSelection.normalized();
    if (mStripDirection == StripDeleteColumns) {
        if (b.left() <= s.x() && s.x() <= b.left() + b.width())
            return EdgeNone;
        return std::abs(s.x() - (b.left() + b.width())) >= std::abs(s.x() - b.left()) ? EdgeLeft : EdgeRight;
    }
    if (b.top() <= s.y() && s.y() <= b.top() + b.height())
        return EdgeNone;
    return std::abs(s.y() - (b.top() + b.height())) >= std::abs(s.y() - b.top()) ? EdgeTop : EdgeBottom;
}

void ImageEditWindow::beginStripDeleteAdjustment(const QPoint &pos, ResizeEdge edge, bool jump)
{
    if (edge == EdgeNone || !mStripHasSelection)
        return;
    mStripSelecting = false;
    mStripAdjusting = true;
    mStripAdjustEdge = edge;
    setStripDeleteCropButtonVisible(false);
    if (jump)
        setStripDeleteSelection(adjustedStripDeleteRectForScenePos(mView->mapToScene(pos)), false);
    updateStripDeleteCursor(pos);
}

void ImageEditWindow::updateStripDeleteAdjustment(const QPoint &pos)
{
    if (!mStripAdjusting)
        return;
    setStripDeleteSelection(adjustedStripDeleteRectForScenePos(mView->mapToScene(pos)), false);
    updateStripDeleteCursor(pos);
}

void ImageEditWindow::finishStripDeleteAdjustment(const QPoint &pos)
{
    if (!mStripAdjusting)
        return;
    setStripDeleteSelection(adjustedStripDeleteRectForScenePos(mView->mapToScene(pos)), true);
    mStripAdjusting = false;
    mStripAdjustEdge = EdgeNone;
    updateStripDeleteCursor(pos);
}

QRectF ImageEditWindow::adjustedStripDeleteRectForScenePos(const QPointF &p) const
{
    const QRectF image = currentImageLogicalRect();
    if (image.width() <= 0 || image.height() <= 0 || mStripSelection.width() <= 0 || mStripSelection.height() <= 0)
        return QRectF();
    const double m = stripMinThickness();
    const QPointF q = clampScenePointToImage(p);
    const QRectF b = mStripSelection.normalized();
    if (mStripDirection == StripDeleteColumns) {
        double left = b.left();
        double right = b.left() + b.width();
        if (mStripAdjustEdge == EdgeRight)
            right = std::max(std::min(q.x(), image.width()), left + m);
        else if (mStripAdjustEdge == EdgeLeft)
            left = std::max(0.0, std::min(right - m, q.x()));
        return QRectF(left, 0, right - left, image.height());
    }
    double top = b.top();
    double bottom = b.top() + b.height();
    if (mStripAdjustEdge == EdgeBottom)
        bottom = std::max(std::min(q.y(), image.height()), top + m);
    else if (mStripAdjustEdge == EdgeTop)
        top = std::max(0.0, std::min(bottom - m, q.y()));
    return QRectF(0, top, image.width(), bottom - top);
}

void ImageEditWindow::setStripDeleteSelection(const QRectF &rect, bool showButton)
{
    if (isStripDeleteRectTooSmall(rect)) {
        dropStripBand();
        return;
    }
    mStripSelection = rect.normalized();
    mStripHasSelection = true;
    updateStripDeletePreview(mStripSelection);
    if (showButton) {
        ensureStripDeleteCropButton();
        updateStripDeleteCropButtonGeometry();
        setStripDeleteCropButtonVisible(true);
    }
}

void ImageEditWindow::updateStripDeleteCursor(const QPoint &pos)
{
    if (!mView || !mView->viewport())
        return;
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (isViewPosInsideImage(pos)) {
        const ResizeEdge edge = mStripAdjusting ? mStripAdjustEdge : hitTestStripDeleteEdge(pos);
        if (edge == EdgeTop || edge == EdgeBottom)
            shape = Qt::SizeVerCursor;
        else if (edge == EdgeLeft || edge == EdgeRight)
            shape = Qt::SizeHorCursor;
    } else {
        shape = mPanning ? Qt::ClosedHandCursor : Qt::OpenHandCursor;
    }
    if (mView->viewport()->cursor().shape() != shape)
        mView->viewport()->setCursor(shape);
}

void ImageEditWindow::updateStripDeletePreview(const QRectF &rect)
{
    if (!mView || !mView->scene())
        return;
    if (!mStripPreviewItem) {
        mStripPreviewItem = new QGraphicsRectItem;
        mStripPreviewItem->setAcceptedMouseButtons(Qt::NoButton);
        mStripPreviewItem->setAcceptHoverEvents(false);
        mStripPreviewItem->setZValue(100000);
        mView->scene()->addItem(mStripPreviewItem);
    }
    // About one screen pixel wide at any zoom.
    QPen pen(kBandColour, mScale > 0.1 ? std::max(1.0, 1.0 / mScale) : 10.0, Qt::DashLine);
    mStripPreviewItem->setPen(pen);
    QColor fill = kBandColour;
    fill.setAlpha(70);
    mStripPreviewItem->setBrush(fill);
    const QRectF r = rect.normalized();
    mStripPreviewItem->setRect(r);
    mStripPreviewItem->setVisible(r.width() > 0 && r.height() > 0);
}

void ImageEditWindow::clearStripDeletePreview()
{
    if (!mStripPreviewItem)
        return;
    if (mStripPreviewItem->scene())
        mStripPreviewItem->scene()->removeItem(mStripPreviewItem);
    delete mStripPreviewItem;
    mStripPreviewItem = nullptr;
}

void ImageEditWindow::ensureStripDeleteCropButton()
{
    if (mStripCropButton || !mPreviewBlock)
        return;
    mStripCropButton = new QPushButton(tr("Crop"), mPreviewBlock);
    mStripCropButton->setObjectName(QStringLiteral("stripDeleteCropButton"));
    mStripCropButton->setFocusPolicy(Qt::NoFocus);
    mStripCropButton->setCursor(Qt::PointingHandCursor);
    connect(mStripCropButton, &QPushButton::clicked, this, &ImageEditWindow::executeStripDeleteSelection);
    mStripCropButton->hide();
}

void ImageEditWindow::setStripDeleteCropButtonVisible(bool visible)
{
    if (!mStripCropButton)
        return;
    if (visible) {
        mStripCropButton->show();
        mStripCropButton->raise();
    } else {
        mStripCropButton->hide();
    }
}

void ImageEditWindow::updateStripDeleteCropButtonGeometry()
{
    if (!mStripCropButton || !mView || !mView->viewport() || !mPreviewBlock || !mStripHasSelection)
        return;
    const QRect v(0, 0, mView->viewport()->width(), mView->viewport()->height());
    const QRect s = mView->mapFromScene(mStripSelection).boundingRect();
    if (!s.intersects(v)) {
        mStripCropButton->hide();
        return;
    }
    const QSize hint = mStripCropButton->sizeHint();
    const int bw = std::max(1, hint.width());
    const int bh = std::max(1, hint.height());
    const int g = std::max(6, int(std::floor(8 * mPixelRatio + 0.5)));
    const QRect inner = v.adjusted(g, g, -g, -g);
    const QRect common = s.intersected(inner);
    const QPoint c = rectCentre(common.isEmpty() ? s : common);
    const QRect centred(int(std::floor(c.x() - bw / 2.0 + 0.5)), int(std::floor(c.y() - bh / 2.0 + 0.5)), bw, bh);
    QRect chosen = centred;
    if (!(s.contains(centred) && inner.contains(centred))) {
        if (mStripDirection == StripDeleteColumns) {
            const int y = clampInt(centred.top(), inner.top(), inner.bottom() - bh + 1);
            const QRect left(s.left() - g - bw, y, bw, bh);
            const QRect right(s.right() + g, y, bw, bh);
            if (inner.contains(left))
                chosen = left;
            else if (inner.contains(right))
                chosen = right;
            else
                chosen = QRect(clampInt(centred.left(), inner.left(), inner.right() - bw + 1), y, bw, bh);
        } else {
            const int x = clampInt(centred.left(), inner.left(), inner.right() - bw + 1);
            const QRect below(x, s.bottom() + g, bw, bh);
            const QRect above(x, s.top() - g - bh, bw, bh);
            if (inner.contains(below))
                chosen = below;
            else if (inner.contains(above))
                chosen = above;
            else
                chosen = QRect(x, clampInt(centred.top(), inner.top(), inner.bottom() - bh + 1), bw, bh);
        }
    }
    const QPoint topLeft = mView->viewport()->mapTo(mPreviewBlock, chosen.topLeft());
    mStripCropButton->setGeometry(QRect(topLeft, chosen.size()));
    mStripCropButton->show();
    mStripCropButton->raise();
}

void ImageEditWindow::executeStripDeleteSelection()
{
    if (!mStripHasSelection || isStripDeleteRectTooSmall(mStripSelection))
        return;
    const QRectF band = mStripSelection;
    setStripDeleteCropButtonVisible(false);
    QPointer<ImageEditWindow> self(this);
    const bool confirmed = confirmStripDelete();
    if (!self)
        return;
    if (!confirmed) {
        updateStripDeleteCropButtonGeometry();
        setStripDeleteCropButtonVisible(true);
        return;
    }
    dropStripBand();
    if (applyStripDelete(band)) {
        cancelStripDeleteMode();
        return;
    }
    setStripDeleteSelection(band, true);
    if (mView)
        mView->viewport()->setCursor(Qt::ArrowCursor);
}

bool ImageEditWindow::confirmStripDelete()
{
    if (LocalStorage.get(kDontAskKey, false).toBool())
        return true;
    ZorMsgBox box(this);
    box.setTitle(tr("Crop selected area"));
    box.setMessage(tr("Crop the selected area from the current image?\n\nNote: Existing annotations will be "
                      "flattened into the image. Even if you undo this step, those annotations cannot be edited "
                      "again."));
    box.setMsgType(ZorMsgBox::Warning);
    box.setNotAskAgainVisible(true);
    box.setNotAskAgainText(tr("Don't ask again"));
    box.setButton(ZorMsgBox::Confirm, tr("Crop"), ZorMsgBox::Main);
    box.setButton(ZorMsgBox::Cancel, tr("Cancel"), ZorMsgBox::Normal);
    box.setDefaultButton(ZorMsgBox::Confirm);
    const int result = box.exec();
    if (box.isNotAskAgainChecked()) {
        LocalStorage.set(kDontAskKey, true);
        LocalStorage.save();
    }
    return result == 1;
}

bool ImageEditWindow::applyStripDelete(const QRectF &rect)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return false;
    const QImage before = renderSceneToImage();
    if (before.isNull()) {
        qWarning("[ImageEditWindow::applyStripDelete] render scene failed");
        return false;
    }
    const QImage after = deleteStripFromImage(before, rect, mStripDirection);
    if (after.isNull()) {
        qWarning("[ImageEditWindow::applyStripDelete] strip delete result is null");
        return false;
    }
    if (!replaceImagePreservingView(after)) {
        qWarning("[ImageEditWindow::applyStripDelete] set image failed");
        return false;
    }
    // The annotations are in the pixels now; earlier cuts stay undoable.
    mEditManage->exitEditMode();
    mEditManage->clearAllEditItemPreserveCustomUnredo();
    commitStripDeleteHistory(before, after);
    adjustActionsBar();
    return true;
}

QImage ImageEditWindow::deleteStripFromImage(const QImage &image, const QRectF &rect, StripDeleteDirection direction)
{
    if (image.isNull() || rect.width() <= 0 || rect.height() <= 0 || direction == StripDeleteNone)
        return QImage();
    const double r = std::max(1.0, image.devicePixelRatio());
    QImage src = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    src.setDevicePixelRatio(r);
    const int pw = src.width();
    const int ph = src.height();
    const bool rows = direction == StripDeleteRows;
    const int extent = rows ? ph : pw;
    const double start = rows ? rect.top() : rect.left();
    const double length = rows ? rect.height() : rect.width();
    const int first = std::max(0, std::min(extent, int(std::floor(start * r))));
    const int end = std::min(extent, int(std::ceil((start + length) * r)));
    const QRect cut = (rows ? QRect(0, first, pw, end - first) : QRect(first, 0, end - first, ph))
                          .normalized()
                          .intersected(src.rect());
    if (cut.isEmpty() || (rows && cut.height() >= ph) || (!rows && cut.width() >= pw))
        return QImage();
    const QSize size = rows ? QSize(pw, ph - cut.height()) : QSize(pw - cut.width(), ph);
    QImage result(size, QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return QImage();
    result.fill(Qt::transparent);
    {
        QPainter painter(&result);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        src.setDevicePixelRatio(1.0); // paint pixel for pixel
        if (rows) {
            if (cut.top() > 0)
                painter.drawImage(QPoint(0, 0), src, QRect(0, 0, pw, cut.top()));
            if (cut.bottom() + 1 < ph)
                painter.drawImage(QPoint(0, cut.top()), src, QRect(0, cut.bottom() + 1, pw, ph - cut.bottom() - 1));
        } else {
            if (cut.left() > 0)
                painter.drawImage(QPoint(0, 0), src, QRect(0, 0, cut.left(), ph));
            if (cut.right() + 1 < pw)
                painter.drawImage(QPoint(cut.left(), 0), src, QRect(cut.right() + 1, 0, pw - cut.right() - 1, ph));
        }
    }
    result.setDotsPerMeterX(image.dotsPerMeterX());
    result.setDotsPerMeterY(image.dotsPerMeterY());
    applyRatioAndResolution(result, r);
    return result;
}

void ImageEditWindow::commitStripDeleteHistory(const QImage &before, const QImage &after)
{
    if (!mEditManage || !mEditManage->unredo() || before.isNull() || after.isNull())
        return;
    const QString id = QStringLiteral("ImageEditWindow.StripDelete.%1").arg(QDateTime::currentMSecsSinceEpoch());
    QPointer<ImageEditWindow> self(this);
    mEditManage->unredo()->commitCustomOperation(
        id,
        [self, before] {
            if (self)
                self->restoreImageFromHistory(before);
        },
        [self, after] {
            if (self)
                self->restoreImageFromHistory(after);
        });
}

void ImageEditWindow::restoreImageFromHistory(const QImage &image)
{
    if (image.isNull()) {
        qWarning("[ImageEditWindow::restoreImageFromHistory] image is null");
        return;
    }
    cancelStripDeleteMode();
    if (mEditManage)
        mEditManage->exitEditMode();
    if (replaceImagePreservingView(image))
        adjustActionsBar();
    else
        qWarning("[ImageEditWindow::restoreImageFromHistory] set image failed");
}
