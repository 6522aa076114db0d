#include "edititem.h"

#include "trigeredititemunredo.h"
#include "trigergraphiceditmanage.h"
#include "trigergraphicscene.h"
#include "zorarrow.h"

#include <QColor>
#include <QDateTime>
#include <QDebug>
#include <QGraphicsItem>
#include <QGraphicsSceneWheelEvent>
#include <QGraphicsView>
#include <QLineF>
#include <QTimer>
#include <QUuid>

#include <cmath>

namespace {
const QString kEditTypeName = QStringLiteral("EditTypeName");
const QString kItemID = QStringLiteral("ItemID");
} // namespace

EditItem::EditItem(const QString &editTypeName, TrigerGraphicEditManage *manager)
    : mManager(manager)
{
    setParamsEditTypeName(editTypeName);
    mCreateTime = QDateTime::currentMSecsSinceEpoch();
    initWithScene(manager ? manager->trigerScene() : nullptr);
    setParamsItemID(newItemID(editTypeName));
}

EditItem::EditItem(TrigerGraphicEditManage *manager)
    : mManager(manager)
{
    initWithScene(manager ? manager->trigerScene() : nullptr);
}

EditItem::~EditItem()
{
    // The item may be destroyed from the timer's own timeout.
    if (mDeleteTimer) {
        mDeleteTimer->stop();
        mDeleteTimer->disconnect();
        mDeleteTimer->deleteLater();
    }
}

TrigerGraphicEditManage *EditItem::manager() const
{
    return mManager.data();
}

QString EditItem::newItemID(const QString &editTypeName)
{
    return editTypeName + QLatin1Char('.') + QUuid::createUuid().toString(QUuid::Id128);
}

QString EditItem::editTypeNameFromLegacyId(int number)
{
    static const char *const kNames[] = {"None",   "Pencil", "Geometry", "BrokenLine", "Arrow", "Marker",
                                         "Mosaic", "Text",   "Eraser",   "Image",      "Serial"};
    if (number < 0 || number >= int(sizeof(kNames) / sizeof(kNames[0]))) {
        qCritical() << "unexpect conf type: " << number;
        return QString();
    }
    return QString::fromLatin1(kNames[number]);
}

void EditItem::initWithScene(TrigerGraphicScene *scene)
{
    mScene = scene;
    updateTransformScale();
}

QString EditItem::getParamsEditTypeName() const
{
    return getParams(kEditTypeName).toString();
}

void EditItem::setParamsEditTypeName(const QString &name)
{
    setParams(kEditTypeName, name);
}

QString EditItem::getParamsItemID() const
{
    return getParams(kItemID).toString();
}

void EditItem::setParamsItemID(const QString &id)
{
    setParams(kItemID, id);
}

void EditItem::updateTransformScale()
{
    QGraphicsView *view = mScene ? mScene->firstView() : nullptr;
    if (view) {
        const QTransform transform = view->transform();
        mTransformScale = QLineF(transform.map(QPointF(0, 0)), transform.map(QPointF(1, 0))).length();
    }
    setPixelRatio();
}

void EditItem::setPixelRatio()
{
    QGraphicsItem *item = graphicsItem();
    auto *scene = item ? qobject_cast<TrigerGraphicScene *>(item->scene()) : nullptr;
    if (!scene) {
        qWarning() << "EditItem::setPixelRatio scene is Null";
        return;
    }
    mPixelRatio = scene->getPixelRatioByScenePt(item->mapToScene(item->boundingRect().center()));
    mScaledPixelRatio = mTransformScale > 0 ? mPixelRatio / mTransformScale : mPixelRatio;
}

void EditItem::raiseToTop()
{
    QGraphicsItem *item = graphicsItem();
    if (!item || !mScene || item->zValue() >= mScene->getMaxEditZValue())
        return;
    const double z = mScene->genEditZValue();
    item->setZValue(z);
    setParams(kZValue, z, true);
    setPixelRatio();
}

double EditItem::currentViewRotationAngle() const
{
    TrigerGraphicEditManage *session = manager();
    QGraphicsView *view = session ? session->view() : nullptr;
    return view ? calcTransformAngle(view->transform()) : 0.0;
}

bool EditItem::alignToCurrentViewDirection(const QPointF &center)
{
    const double angle = currentViewRotationAngle();
    QGraphicsItem *item = graphicsItem();
    if (std::abs(angle) <= 1e-12 || !item)
        return false;
    QTransform transform = item->transform();
    transform.translate(center.x(), center.y());
    transform.rotate(-angle);
    transform.translate(-center.x(), -center.y());
    item->setTransform(transform);
    setParamsTransform(transform);
    return true;
}

QTransform EditItem::transformToScreen() const
{
    const QGraphicsItem *item = graphicsItem();
    if (!item)
        return QTransform();
    QGraphicsView *view = mScene ? mScene->firstView() : nullptr;
    return view ? item->sceneTransform() * view->viewportTransform() : item->sceneTransform();
}

bool EditItem::shouldPaintThisItem() const
{
    const QGraphicsItem *item = graphicsItem();
    return !item || !mScene || item->zValue() <= mScene->paintZValueLimit();
}

int EditItem::getWheelStep(QGraphicsSceneWheelEvent *event) const
{
    if (!event || event->delta() == 0)
        return 0;
    return event->delta() < 0 ? -1 : 1;
}

bool EditItem::adjustColorOpacityByWheel(QGraphicsSceneWheelEvent *event, QColor &color, int minimum, int maximum,
                                         int step) const
{
    const int direction = getWheelStep(event);
    if (direction == 0)
        return false;
    const int current = qBound(0, int(std::lround(color.alphaF() * 100)), 100);
    const int next = qMax(minimum, qMin(maximum, current + direction * step));
    if (next == current)
        return false;
    color.setAlphaF(next / 100.0);
    return true;
}

void EditItem::stepPenOpacityByWheel(QGraphicsSceneWheelEvent *event, QPen pen,
                                     const std::function<void(const QPen &)> &apply)
{
    stepColorOpacityByWheel(event, pen.color(), [&pen, &apply](const QColor &color) {
        pen.setColor(color);
        apply(pen);
    });
}

void EditItem::stepColorOpacityByWheel(QGraphicsSceneWheelEvent *event, QColor color,
                                       const std::function<void(const QColor &)> &apply)
{
    if (!adjustColorOpacityByWheel(event, color, 10, 100, 5)) {
        event->ignore();
        return;
    }
    apply(color);
    finishWheelChange(event);
}

void EditItem::finishWheelChange(QGraphicsSceneWheelEvent *event)
{
    coverConfig();
    if (TrigerGraphicEditManage *session = manager()) {
        session->unredo()->commitEditNewOrChanage(this);
        session->refreshActionsUI();
    }
    if (QGraphicsItem *item = graphicsItem())
        item->update();
    event->accept();
}

void EditItem::deleteThisItem()
{
    if (mDeleted)
        return;
    mDeleted = true;
    if (TrigerGraphicEditManage *session = manager()) {
        TrigerEditItemUnredo *unredo = session->unredo();
        const bool ownBatch = !unredo->inBatch();
        if (ownBatch)
            unredo->beginBatch();
        unredo->commitEditDelete(this);
        onDeletedByUser();
        if (ownBatch)
            unredo->endBatch();
    }
    if (QGraphicsItem *item = graphicsItem())
        item->hide();
    mDeleteTimer = new QTimer;
    mDeleteTimer->setSingleShot(true);
    QObject::connect(mDeleteTimer, &QTimer::timeout, mDeleteTimer, [this] {
        TrigerGraphicEditManage *session = manager();
        if (session && session->hasEditItem(this))
            session->removeOnlyCallByEditItem(this);
    });
    mDeleteTimer->start(0);
}

void EditItem::setPosAndSyncParams(const QPointF &pos)
{
    QGraphicsItem *item = graphicsItem();
    if (!item) {
        qWarning() << "[EditItem::setPosAndSyncParams] item is null";
        return;
    }
    item->setPos(pos);
    setParamsPos(pos);
}

void EditItem::setOperateEnable(bool enable)
{
    const int state = enable ? 1 : 0;
    QGraphicsItem *item = graphicsItem();
    if ((mOperateState != -1 && mOperateState == state) || !item)
        return;
    if (enable) {
        item->setAcceptHoverEvents(true);
        item->setFlag(QGraphicsItem::ItemIsFocusable, true);
        item->setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton | Qt::MiddleButton | Qt::BackButton
                                      | Qt::ForwardButton);
    } else {
        item->setAcceptedMouseButtons(Qt::NoButton);
        item->setAcceptHoverEvents(false);
        mHovered = false;
        item->setFlag(QGraphicsItem::ItemIsFocusable, false);
        item->unsetCursor();
    }
    item->update();
    mOperateState = state;
}

bool EditItem::adjustPos(const QPoint &delta, bool flag)
{
    Q_UNUSED(delta)
    Q_UNUSED(flag)
    return false;
}

double EditItem::getItemSize() const
{
    const QGraphicsItem *item = graphicsItem();
    const QTransform transform = item ? item->transform() : QTransform();
    return QLineF(transform.map(QPointF(0, 0)), transform.map(QPointF(0, 1))).length() * mBaseSize;
}

void EditItem::setItemSize(double size, const QPointF &center)
{
    QGraphicsItem *item = graphicsItem();
    if (!item)
        return;
    if (mMinSize > 0)
        size = qMax(mMinSize, size);
    double current = getItemSize();
    if (std::abs(current - size) < 0.01)
        return;
    QTransform transform = item->transform();
    // A transform that collapsed the item scales from its base size instead.
    if (current < 1e-9) {
        if (mBaseSize <= 0)
            return;
        transform = QTransform();
        current = mBaseSize;
    }
    const double factor = size / current;
    transform.translate(center.x(), center.y());
    transform.scale(factor, factor);
    transform.translate(-center.x(), -center.y());
    setParamsTransform(transform);
    item->setTransform(transform);
    if (mSizeChangedCallback)
        mSizeChangedCallback(size);
}
