#include "edititemserial.h"

#include "edititemmeta.h"
#include "embeddedtext.h"
#include "markserialconfig.h"
#include "sceneexport.h"
#include "serialactions.h"
#include "serialformat.h"
#include "trigeredititemunredo.h"
#include "trigergraphiceditmanage.h"
#include "trigergraphicscene.h"
#include "zorarrow.h"
#include "zorcolordesc.h"
#include "zorcursor.h"
#include "zorsettings.h"

#include <QGraphicsSceneHoverEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QLineF>
#include <QPainter>
#include <QPointer>

#include <cmath>

namespace {

const QString kSerial = QStringLiteral("Serial");
const QString kSerialIndex = QStringLiteral("SerialIndex");
const QString kSerialType = QStringLiteral("SerialType");
const QString kSize = QStringLiteral("Size");
const QString kColor = QStringLiteral("Color");
const QString kStyle = QStringLiteral("SytleType");
const QString kArrowType = QStringLiteral("ArrowType");
const QString kArrowPos = QStringLiteral("ArrowPos");
const QString kOutlineMode = QStringLiteral("OutlineColorMode");
const QString kOutlineColor = QStringLiteral("OutlineColor");
const QString kTextIndicate = QStringLiteral("EmbeddedTextIndicate");
const QString kTextFont = QStringLiteral("EmbeddedTextFont");
const QString kTextSizeFactor = QStringLiteral("EmbeddedTextSizeFactor");
const QString kTextOutline = QStringLiteral("EmbeddedTextOutline");
const QString kTextOffset = QStringLiteral("EmbeddedTextOffset");
const QString kText = QStringLiteral("EmbeddedText");
const QString kViewAligned = QStringLiteral("ViewDirectionAligned");
const QString kTextDirectionAngle = QStringLiteral("TextDirectionAngle");
const QString kSourcePos = QStringLiteral("SourcePos");
const QString kTargetPos = QStringLiteral("TargetPos");

constexpr int kDefaultHeadType = 12;
constexpr double kNoPointer = 0.1;
constexpr double kCtrlPointSize = 8.0;

double pointerWidthFactor()
{
    switch (gSet.markSerialArrowSizeLevel) {
    case 0: return 0.5;
    case 1: return 0.4;
    default: return 0.3;
    }
}

double length(const QPointF &p) { return std::hypot(p.x(), p.y()); }

// The point at distance r from the origin towards p; along x for p at the origin.
QPointF towards(const QPointF &p, double r)
{
    const double l = length(p);
    return l < 1e-6 ? QPointF(r, 0) : p * (r / l);
}

// The foot of the perpendicular from the origin on the line through a and b.
QPointF perpendicularFoot(const QPointF &a, const QPointF &b)
{
    const QPointF d = b - a;
    const double squared = QPointF::dotProduct(d, d);
    if (squared <= 1e-12)
        return a;
    return a + d * (QPointF::dotProduct(-a, d) / squared);
}

} // namespace

EditItemSerial::EditItemSerial(const QPointF &scenePos, TrigerGraphicEditManage *manager)
    : EditItem(kSerial, manager)
    , QGraphicsItem(manager)
    , mCtrlBox(this)
{
    setParamsPos(scenePos);
    setParams(kArrowPos, QPointF());
    if (SerialActions *actions = findSerialActions(manager)) {
        const int number = actions->getCurSerialIndex();
        setParams(kSerialIndex, number);
        actions->setCurSerialIndex(number + 1);
    } else {
        setParams(kSerialIndex, SerialActions::minimumSerialIndex());
    }
    onConfigUpdate();
    if (alignToCurrentViewDirection(QPointF()))
        setParams(kViewAligned, true);
    setState(Placing);
    setAcceptHoverEvents(false);
    initCtrlRect();
}

EditItemSerial::EditItemSerial(QMap<QString, QVariant> &params, TrigerGraphicEditManage *manager)
    : EditItem(manager)
    , QGraphicsItem(manager)
    , mCtrlBox(this)
{
    setCacheMode(DeviceCoordinateCache);
    loadSaveParams(params);
    if (hasParams(kTextDirectionAngle) && !hasParams(kTransform)) {
        QTransform rotation;
        rotation.rotate(getParams(kTextDirectionAngle).toDouble());
        setTransform(rotation);
        setParamsTransform(rotation);
        setParams(kViewAligned, true);
        setParams(kTextDirectionAngle, QVariant());
        commitParams();
    }
    if (hasParams(kSourcePos)) {
        const QPointF source = getParams(kSourcePos).toPointF();
        setParamsPos(source);
        if (hasParams(kTargetPos)) {
            setParams(kArrowPos, getParams(kTargetPos).toPointF() - source);
            setParams(kTargetPos, QVariant());
        }
        setParams(kSourcePos, QVariant());
        commitParams();
    }
    if (hasParams(kTransform) && !getParams(kViewAligned, false).toBool()) {
        const QTransform baked = getParamsTransform();
        if (!baked.isIdentity()) {
            if (hasParams(kArrowPos))
                setParams(kArrowPos, baked.map(getParams(kArrowPos).toPointF()));
            if (hasParams(kTextOffset))
                setParams(kTextOffset, baked.map(getParams(kTextOffset).toPointF()));
            if (std::abs(baked.m11()) > 0.001)
                setParams(kSize, badgeSize() / baked.m11());
        }
        setTransform(QTransform());
        setParamsTransform(QTransform());
        commitParams();
    }
    const QMap<QString, QVariant> defaults = {
        {kTextIndicate, 1},
        {kTextFont, QFont(markSerialConfig().embeddedTextFont.family())},
        {kTextSizeFactor, 0.6},
        {kTextOutline, true},
        {kStyle, 0},
        {kOutlineMode, QStringLiteral("auto")},
        {kOutlineColor, QColor(Qt::white)},
    };
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it) {
        if (!hasParams(it.key()))
            setParams(it.key(), it.value(), true);
    }
    // Not recorded here: a loaded history keeps its redo steps, and copies
    // and restored deletions are recorded by whoever made them.
    mState = Placed;
    setAcceptHoverEvents(true);
    updatePath();
    initCtrlRect();
    askRefreshSerialIndex();
    if (hasParams(kText))
        addEmbeddedText(false);
}

void AntiAliasGraphicsPathItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    painter->setRenderHint(QPainter::Antialiasing, true);
    QGraphicsPathItem::paint(painter, option, widget);
}

EditItemSerial::~EditItemSerial()
{
    disconnectEmbeddedTextSignals();
    // The numbers of the others stay; the next number follows what is left.
    askRefreshSerialIndex();
}

SerialActions *EditItemSerial::findSerialActions(TrigerGraphicEditManage *session)
{
    return session ? session->findChild<SerialActions *>() : nullptr;
}

void EditItemSerial::askRefreshSerialIndex() const
{
    if (SerialActions *actions = findSerialActions(manager()))
        actions->prepareRefreshSerialIndex();
}

int EditItemSerial::serialIndex() const { return getParams(kSerialIndex, 0).toInt(); }
int EditItemSerial::serialType() const { return getParams(kSerialType, 0).toInt(); }
double EditItemSerial::badgeSize() const { return getParams(kSize, 0.0).toDouble(); }
QPointF EditItemSerial::arrowPos() const { return getParams(kArrowPos, QPointF()).toPointF(); }
QString EditItemSerial::numberText() const { return NumberToSerialType(serialIndex(), serialType()); }

QList<EditItemSerial *> EditItemSerial::otherBadges() const
{
    QList<EditItemSerial *> badges;
    TrigerGraphicEditManage *session = manager();
    if (!session)
        return badges;
    for (EditItem *item : session->editItems()) {
        auto *badge = dynamic_cast<EditItemSerial *>(item);
        if (badge && badge != this && !badge->isDeleted())
            badges.append(badge);
    }
    return badges;
}

void EditItemSerial::generatePath(double size, const QPointF &center, const QPointF &target)
{
    mNumberFont = getParams(kTextFont, markSerialConfig().embeddedTextFont).value<QFont>();
    const int headType = getParams(kArrowType, kDefaultHeadType).toInt();
    const int style = getParams(kStyle, 0).toInt();
    mBadgePath = GenSerialPath(size, numberText(), center, target, mTextRect, mNumberFont, headType, false,
                               &mPointerPath, style);
    mPointerShown = length(target - center) > kNoPointer;
    const double margin = 0.1 * size;
    mCtrlBox.setContentRect(mTextRect.adjusted(-margin, -margin, margin, margin));
}

void EditItemSerial::updatePath()
{
    const double size = badgeSize();
    const QPointF target = arrowPos();
    generatePath(size, QPointF(), target);
    QPainterPath hit;
    hit.setFillRule(Qt::WindingFill);
    const double side = kCtrlPointSize * unit() + 10;
    hit.addRect(QRectF(target - QPointF(side / 2, side / 2), QSizeF(side, side)));
    hit.addRect(mCtrlBox.clacBoundRect());
    hit = hit.united(mBadgePath);
    if (!mPointerPath.isEmpty())
        hit = hit.united(mPointerPath);
    mHitShape = hit;
    prepareGeometryChange();
    const double grow = 3 * size * pointerWidthFactor();
    mBoundRect = mHitShape.boundingRect().adjusted(-grow, -grow, grow, grow);
    setPos(getParamsPos());
    refreshAutoForegroundColor();
    if (mText) {
        refreshEmbeddedTextLineWrap();
        refreshTextDecoratePath();
    }
    update();
}

void EditItemSerial::initCtrlRect()
{
    mCtrlBox.addRemoveCtrlButton(QPoint(-1, 0));
    mCtrlBox.addCtrlButton({QPoint(0, -1), QChar(0xE62A), [this](QGraphicsSceneMouseEvent *) { togglePointer(); }});
    mCtrlBox.addCtrlButton({QPoint(0, 0), QChar(0xE61F), [this](QGraphicsSceneMouseEvent *) { adjustIndex(1); }});
    mCtrlBox.addCtrlButton({QPoint(0, 1), QChar(0xE629), [this](QGraphicsSceneMouseEvent *) { adjustIndex(-1); }});
    mCtrlBox.addCtrlButton(
        {QPoint(-1, -1), QChar(0xE657), [this](QGraphicsSceneMouseEvent *) { addEmbeddedText(true); }});
    // The badge moves itself; the box only offers its buttons.
    mCtrlBox.setMoveEnabled(false);
    mCtrlBox.setButtonsOnHover(true);
}

QPointF EditItemSerial::textBasePos() const { return QPointF(1.2 * badgeSize() * std::sqrt(2.0), 0); }

void EditItemSerial::applyTextStyle()
{
    if (!mText)
        return;
    mText->setTextColor(getParams(kColor).value<QColor>());
    QFont font = getParams(kTextFont, markSerialConfig().embeddedTextFont).value<QFont>();
    font.setPixelSize(qMax(1, int(badgeSize() * 3 * getParams(kTextSizeFactor, 0.6).toDouble())));
    mText->setTextFont(font);
    mText->setBasePos(textBasePos());
    mText->setDrawOutline(getParams(kTextOutline, true).toBool());
}

void EditItemSerial::addEmbeddedText(bool focus)
{
    if (mText) {
        if (focus)
            mText->setFocus(Qt::OtherFocusReason);
        return;
    }
    auto *text = new EmbeddedText(this);
    mText = text;
    mText->setPosBase(EmbeddedText::LeftCenter);
    applyTextStyle();
    if (hasParams(kText))
        mText->setText(getParams(kText).toString());
    if (hasParams(kTextOffset))
        mText->setOffsetPos(getParams(kTextOffset).toPointF());
    refreshEmbeddedTextLineWrap();
    refreshTextDecoratePath();
    if (focus)
        mText->setFocus(Qt::OtherFocusReason);
    TrigerGraphicEditManage *session = manager();
    auto commit = [this] {
        if (TrigerGraphicEditManage *owner = manager())
            owner->unredo()->commitEditChange(this);
    };
    mTextConnections << QObject::connect(text, &EmbeddedText::sigTextChanged, text, [this, text, commit] {
        if (getParams(kText).toString() == text->getText())
            return;
        setParams(kText, text->getText());
        commit();
        refreshTextDecoratePath();
    });
    mTextConnections << QObject::connect(text, &EmbeddedText::sigOffsetPosChanged, text, [this, text, commit] {
        setParams(kTextOffset, text->getOffsetPos());
        commit();
        refreshTextDecoratePath();
    });
    mTextConnections << QObject::connect(text, &EmbeddedText::sigShouldRemove, text, [this, text] {
        // Not while the text is still handling its own focus change.
        QTimer::singleShot(0, text, [this, text] {
            if (mText != text)
                return;
            const bool stored = hasParams(kText);
            removeEmbeddedText();
            if (stored) {
                setParams(kText, QVariant());
                setParams(kTextOffset, QVariant());
                if (TrigerGraphicEditManage *owner = manager())
                    owner->unredo()->commitEditChange(this);
            }
        });
    });
    if (session) {
        mTextConnections << QObject::connect(session, &TrigerGraphicEditManage::sigEditLimitRectChange, text, [this] {
            refreshEmbeddedTextLineWrap();
            refreshTextDecoratePath();
        });
    }
}

void EditItemSerial::disconnectEmbeddedTextSignals()
{
    for (const QMetaObject::Connection &connection : qAsConst(mTextConnections))
        QObject::disconnect(connection);
    mTextConnections.clear();
}

void EditItemSerial::removeEmbeddedText()
{
    disconnectEmbeddedTextSignals();
    delete mText.data();
    mText = nullptr;
    delete mGuide;
    mGuide = nullptr;
}

void EditItemSerial::refreshEmbeddedTextLineWrap()
{
    if (mText)
        mText->setLineWrap(gSet.markTextAutoLineWrap, limitRect());
}

void EditItemSerial::refreshTextDecoratePath()
{
    if (!mText || getParams(kTextIndicate, 1).toInt() == 0) {
        delete mGuide;
        mGuide = nullptr;
        return;
    }
    if (!mGuide) {
        mGuide = new AntiAliasGraphicsPathItem(this);
        mGuide->setFlag(ItemStacksBehindParent, true);
        mGuide->setBrush(Qt::NoBrush);
    }
    mGuide->setPen(QPen(getParams(kColor).value<QColor>(), 0.2 * badgeSize(), Qt::SolidLine, Qt::RoundCap,
                        Qt::RoundJoin));
    const double r = textBasePos().x();
    const QRectF content = mText->contentBoundingRect();
    const QPointF bl = mText->mapToParent(content.bottomLeft());
    const QPointF br = mText->mapToParent(content.bottomRight());
    const QPointF tl = mText->mapToParent(content.topLeft());
    const QPointF tr = mText->mapToParent(content.topRight());
    const double a1 = QLineF(QPointF(), bl).angle();
    const double a2 = QLineF(QPointF(), br).angle();
    QPainterPath path;
    if (a1 < 90 || a1 > 270) {
        path.moveTo(towards(bl, r));
        path.lineTo(bl);
        path.lineTo(br);
    } else if (a2 >= 270) {
        const QPointF foot = perpendicularFoot(tl, tr);
        path.moveTo(towards(foot, r));
        path.lineTo(foot);
    } else if (a2 >= 90) {
        path.moveTo(towards(br, r));
        path.lineTo(br);
        path.lineTo(bl);
    } else {
        const QPointF foot = perpendicularFoot(bl, br);
        path.moveTo(towards(foot, r));
        path.lineTo(foot);
    }
    mGuide->setPath(path);
}

void EditItemSerial::setOperateEnable(bool enable)
{
    EditItem::setOperateEnable(enable);
    if (mText)
        mText->setOperateEnable(enable);
}

void EditItemSerial::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_A && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QGraphicsItem::keyPressEvent(event);
}

void EditItemSerial::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_A && event->modifiers() == Qt::NoModifier && !event->isAutoRepeat()) {
        addEmbeddedText(true);
        event->accept();
        return;
    }
    QGraphicsItem::keyReleaseEvent(event);
}

void EditItemSerial::togglePointer()
{
    const double radius = badgeSize() * std::sqrt(2.0);
    if (!mPointerShown) {
        setParams(kArrowPos, length(mRememberedTarget) > kNoPointer ? mRememberedTarget : QPointF(3 * radius, 0));
    } else {
        mRememberedTarget = arrowPos();
        setParams(kArrowPos, QPointF());
    }
    updatePath();
    if (TrigerGraphicEditManage *session = manager())
        session->unredo()->commitEditChange(this);
}

void EditItemSerial::adjustIndex(int delta)
{
    setParams(kSerialIndex, serialIndex() + delta);
    askRefreshSerialIndex();
    updatePath();
    if (TrigerGraphicEditManage *session = manager())
        session->unredo()->commitEditChange(this);
}

void EditItemSerial::adjustIndexByOtherItem(int delta)
{
    const int old = serialIndex();
    setParams(kSerialIndex, old + delta, true);
    // Recorded by identity: a loaded badge has no record of its own to change.
    if (TrigerGraphicEditManage *session = manager()) {
        const QString id = getParamsItemID();
        auto renumber = [session = QPointer<TrigerGraphicEditManage>(session), id](int number) {
            auto *badge = session ? dynamic_cast<EditItemSerial *>(session->findEditItemWithID(id)) : nullptr;
            if (!badge)
                return;
            badge->setParams(kSerialIndex, number, true);
            badge->updatePath();
            badge->askRefreshSerialIndex();
        };
        session->unredo()->commitCustomOperation(QStringLiteral("SerialRenumber"), [renumber, old] { renumber(old); },
                                                 [renumber, old, delta] { renumber(old + delta); });
    }
    for (EditItemSerial *badge : otherBadges()) {
        if (badge->serialType() == serialType() && badge->serialIndex() == old - delta) {
            badge->adjustIndexByOtherItem(delta);
            break;
        }
    }
    updatePath();
}

void EditItemSerial::onDeletedByUser()
{
    if (gSet.markSerialAutoUpdateSerialItemWhenDelteSerialItem && qobject_cast<TrigerGraphicScene *>(scene())) {
        for (EditItemSerial *badge : otherBadges()) {
            if (badge->serialIndex() == serialIndex() + 1 && badge->serialType() == serialType()) {
                badge->adjustIndexByOtherItem(-1);
                break;
            }
        }
    }
    askRefreshSerialIndex();
}

void EditItemSerial::onItemCopy()
{
    int highest = 0;
    for (EditItemSerial *badge : otherBadges()) {
        if (badge->serialType() == serialType())
            highest = qMax(highest, badge->serialIndex());
    }
    setParams(kSerialIndex, highest + 1, true);
    updatePath();
    askRefreshSerialIndex();
}

void EditItemSerial::setState(int state)
{
    mState = state;
    if (state == Placing)
        setCursor(Qt::ArrowCursor);
    updatePath();
}

QRectF EditItemSerial::limitRect() const
{
    TrigerGraphicEditManage *session = manager();
    return session ? session->contentLimitRect() : QRectF();
}

QPointF EditItemSerial::pointerTarget(QPointF point, bool shift)
{
    if (shift)
        point = adjustPointToNearestAngle(QPointF(), point, 45);
    const QRectF limit = limitRect();
    const QPointF scenePoint = mapToScene(point);
    if (limit.width() > 0 && limit.height() > 0 && !limit.contains(scenePoint))
        point = mapFromScene(nearestRectEdgeCrossing(mapToScene(QPointF()), scenePoint, limit));
    if (length(point) < badgeSize() * std::sqrt(2.0)) {
        if (mState == Placed && mPointerShown)
            mRememberedTarget = arrowPos();
        return QPointF();
    }
    return point;
}

int EditItemSerial::detectAdjustFlag(const QPointF &itemPos) const
{
    if (mPointerShown && QLineF(itemPos, arrowPos()).length() < kCtrlPointSize * unit())
        return AdjustPointer;
    if (mHitShape.contains(itemPos))
        return AdjustMove;
    return AdjustNone;
}

void EditItemSerial::globalMousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (mCtrlBox.handleMousePress(event))
        return;
    if (mState == Placed) {
        if (event->button() != Qt::LeftButton) {
            clearFocus();
            return;
        }
        mAdjustMode = detectAdjustFlag(mapFromScene(event->scenePos()));
    }
    mPressScenePos = event->scenePos();
    mPressItemPos = pos();
    mPressLocalPos = mapFromScene(event->scenePos());
    mDragged = false;
    event->accept();
}

void EditItemSerial::globalMouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (mCtrlBox.handleMouseMove(event))
        return;
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    if (mState == Placing || mAdjustMode == AdjustPointer) {
        setParams(kArrowPos, pointerTarget(mapFromScene(event->scenePos()), shift));
        mDragged = true;
        updatePath();
        return;
    }
    if (mAdjustMode == AdjustMove) {
        QPointF current = event->scenePos();
        if (shift)
            current = adjustPointToNearestAngle(mPressScenePos, current, 90);
        setParamsPos(mPressItemPos + current - mPressScenePos);
        setPos(getParamsPos());
        mDragged = true;
        refreshAutoForegroundColor();
    }
}

void EditItemSerial::globalMouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (mCtrlBox.handleMouseRelease(event))
        return;
    TrigerGraphicEditManage *session = manager();
    if (mState == Placed) {
        mAdjustMode = AdjustNone;
        if (!pendingChanges().isEmpty() && session)
            session->unredo()->commitEditChange(this);
        if (mDragged)
            updatePath();
    } else {
        mState = Placed;
        setAcceptHoverEvents(true);
        if (session)
            session->unredo()->commitEditNew(this);
        updatePath();
    }
    mDragged = false;
    if (gSet.markSecondaryEditing == 2)
        clearFocus();
}

void EditItemSerial::globalMouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    if (mCtrlBox.mode() == EditItemCtrlBox::Custom)
        event->accept();
}

void EditItemSerial::globalHoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    if (mState == Placing) {
        setParams(kArrowPos, pointerTarget(mapFromScene(event->scenePos()), event->modifiers() & Qt::ShiftModifier));
        updatePath();
        setCursor(Qt::ArrowCursor);
        return;
    }
    auto *s = qobject_cast<TrigerGraphicScene *>(scene());
    if (s && s->altHoldDown() && supportAltDragCopy()) {
        setCursor(ZorCursor::getZorCursor(ZorCursor::DragCopy, 0));
        return;
    }
    if (mCtrlBox.handleMouseHover(event)) {
        mAdjustMode = AdjustNone;
        return;
    }
    const QPointF p = mapFromScene(event->scenePos());
    if (mPointerShown && QLineF(p, arrowPos()).length() < kCtrlPointSize * unit())
        setCursor(Qt::SizeVerCursor);
    else if (mHitShape.contains(p))
        setCursor(Qt::SizeAllCursor);
    else
        setCursor(Qt::ArrowCursor);
}

bool EditItemSerial::adjustPos(const QPoint &delta, bool flag)
{
    Q_UNUSED(flag)
    if (mState != Placed)
        return false;
    setParamsPos(getParamsPos() + delta);
    setPos(getParamsPos());
    refreshAutoForegroundColor();
    return true;
}

void EditItemSerial::onCtrlWheelEvent(QGraphicsSceneWheelEvent *event)
{
    stepColorOpacityByWheel(event, getParams(kColor).value<QColor>(), [this](const QColor &color) {
        setParams(kColor, color);
        if (mText)
            mText->setTextColor(color);
    });
}

void EditItemSerial::onConfigUpdate()
{
    const MarkSerialConfig &config = markSerialConfig();
    setParams(kTextIndicate, config.embeddedTextIndicate);
    setParams(kTextFont, config.embeddedTextFont);
    setParams(kTextSizeFactor, config.embeddedTextSizeFactor);
    setParams(kTextOutline, config.embeddedTextOutline);
    setParams(kSize, config.size);
    setParams(kColor, config.color());
    setParams(kOutlineMode, gSet.markSerialOutlineColorMode);
    setParams(kOutlineColor, gSet.markSerialOutlineColor);
    setParams(kArrowType, config.arrowType);
    setParams(kStyle, config.style);
    setParams(kSerialType, config.serialType);
    applyTextStyle();
    updatePath();
}

void EditItemSerial::coverConfig()
{
    MarkSerialConfig &config = markSerialConfig();
    config.setSize(badgeSize());
    config.setColor(getParams(kColor).value<QColor>());
    gSet.markSerialOutlineColorMode = getParams(kOutlineMode, QStringLiteral("auto")).toString();
    gSet.markSerialOutlineColor = getParams(kOutlineColor, QColor(Qt::white)).value<QColor>();
    config.setStyle(getParams(kStyle, 0).toInt());
    config.setSerialType(serialType());
    config.setArrowType(getParams(kArrowType, kDefaultHeadType).toInt());
    config.setEmbeddedTextIndicate(getParams(kTextIndicate, 1).toInt());
    config.setEmbeddedTextFont(getParams(kTextFont, config.embeddedTextFont).value<QFont>());
    config.setEmbeddedTextSizeFactor(getParams(kTextSizeFactor, 0.6).toDouble());
    config.setEmbeddedTextOutline(getParams(kTextOutline, true).toBool());
}

void EditItemSerial::afterParamsChanged(ParamsChangedType type, const QMap<QString, QVariant> &values)
{
    Q_UNUSED(type)
    Q_UNUSED(values)
    setTransform(getParamsTransform());
    updatePath();
    if (!hasParams(kText)) {
        if (mText)
            removeEmbeddedText();
        return;
    }
    if (!mText) {
        addEmbeddedText(false);
        return;
    }
    applyTextStyle();
    if (mText->getText() != getParams(kText).toString())
        mText->setText(getParams(kText).toString());
    if (hasParams(kTextOffset))
        mText->setOffsetPos(getParams(kTextOffset).toPointF());
    refreshTextDecoratePath();
}

void EditItemSerial::updateTransformScale()
{
    EditItem::updateTransformScale();
    updatePath();
}

void EditItemSerial::refreshAutoForegroundColor()
{
    if (getParams(kStyle, 0).toInt() != 1 || getParams(kOutlineMode).toString() == QLatin1String("color")
        || mTextRect.width() <= 0 || mTextRect.height() <= 0)
        return;
    auto *s = qobject_cast<TrigerGraphicScene *>(scene());
    if (!s)
        return;
    const QColor sample = s->getSourcePixelColor(mapToScene(mTextRect.center()));
    const QColor wanted = sample.isValid()
        ? clacBackgroudColorAuto(getParams(kColor).value<QColor>(), getParams(kOutlineColor).value<QColor>(), sample)
        : QColor();
    if (wanted != mAutoOutlineColor) {
        mAutoOutlineColor = wanted;
        update();
    }
}

void EditItemSerial::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    Q_UNUSED(option)
    Q_UNUSED(widget)
    if (!shouldPaintThisItem())
        return;
    const int style = getParams(kStyle, 0).toInt();
    QString mode = getParams(kOutlineMode, QStringLiteral("auto")).toString();
    QColor outline = getParams(kOutlineColor, QColor(Qt::white)).value<QColor>();
    if (style == 1 && mode != QLatin1String("color") && mAutoOutlineColor.isValid()) {
        mode = QStringLiteral("color");
        outline = mAutoOutlineColor;
    }
    PaintSerial(badgeSize(), painter, mBadgePath, getParams(kColor).value<QColor>(), style, numberText(), mTextRect,
                mNumberFont, mode, outline, mPointerPath);
    if (QPainterFlag::getPaintFlags(scene()) & QPainterFlag::NoItemBoard)
        return;
    if (mState == Placed && hasFocus() && mPointerShown) {
        painter->save();
        painter->setCompositionMode(QPainter::RasterOp_SourceAndNotDestination);
        painter->setPen(QPen(Qt::white, unit()));
        painter->setBrush(Qt::NoBrush);
        const double side = kCtrlPointSize * unit();
        painter->drawRect(QRectF(arrowPos() - QPointF(side / 2, side / 2), QSizeF(side, side)));
        painter->restore();
    }
    if (hasFocus())
        mCtrlBox.paint(painter);
}

QVariant EditItemSerial::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (TrigerGraphicEditManage *session = manager())
        session->onGraphicsItemChange(this, change, value);
    return QGraphicsItem::itemChange(change, value);
}

void EditItemSerial::hoverEnterEvent(QGraphicsSceneHoverEvent *event)
{
    Q_UNUSED(event)
    mHovered = true;
    update();
}

void EditItemSerial::hoverLeaveEvent(QGraphicsSceneHoverEvent *event)
{
    Q_UNUSED(event)
    mHovered = false;
    unsetCursor();
    update();
}

void EditItemSerial::focusInEvent(QFocusEvent *event)
{
    QGraphicsItem::focusInEvent(event);
    update();
}

void EditItemSerial::focusOutEvent(QFocusEvent *event)
{
    QGraphicsItem::focusOutEvent(event);
    unsetCursor();
    update();
}

void EditItemSerial::fillEditItemMeta(EditItemMeta *meta)
{
    meta->create = [](TrigerGraphicEditManage *session, const QPointF &pos) -> EditItem * {
        return new EditItemSerial(pos, session);
    };
    meta->createByData = [](QMap<QString, QVariant> &params, TrigerGraphicEditManage *session) -> EditItem * {
        return new EditItemSerial(params, session);
    };
}
