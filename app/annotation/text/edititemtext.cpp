#include "edititemtext.h"

#include "clipboardoutput.h"
#include "edititemmeta.h"
#include "edititemtextoutline.h"
#include "availabletextwidth.h"
#include "marklineconfigs.h"
#include "marktextconfig.h"
#include "pastedtext.h"
#include "sceneexport.h"
#include "textdocumentpaint.h"
#include "trigeredititemunredo.h"
#include "trigergraphiceditmanage.h"
#include "trigergraphicscene.h"
#include "zorarrow.h"
#include "zorcolordesc.h"
#include "zorcursor.h"
#include "zorlinepath.h"
#include "zorsettings.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QFontMetricsF>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QGraphicsView>
#include <QInputMethod>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextOption>
#include <QTimer>
#include <QVector2D>

namespace {

const QString kText = QStringLiteral("Text");
const QString kFont = QStringLiteral("Font");
const QString kTextColor = QStringLiteral("TextColor");
const QString kOutLine = QStringLiteral("OutLine");
const QString kOutLineColor = QStringLiteral("OutLineColor");
const QString kOutLineSize = QStringLiteral("OutLineSize");
const QString kAutoLineWrapMode = QStringLiteral("AutoLineWrapMode");
const QString kBackground = QStringLiteral("Background");
const QString kBackgroundColor = QStringLiteral("BackgroundColor");
const QString kBackgroundOpacity = QStringLiteral("BackgroundOpacity");
const QString kBackgroundRounded = QStringLiteral("BackgroundRounded");
const QString kBackgroundPadding = QStringLiteral("BackgroundPadding");
const QString kArrowPos = QStringLiteral("ArrowPos");
const QString kArrowLineShape = QStringLiteral("ArrowLineShape");

// Side of the pointer tip's handle in view units.
constexpr double kCtrlPointSize = 8;
constexpr double kBaseFontSize = 20;
// Alt+arrow moves speed up while the keys come faster than this.
constexpr qint64 kMoveResetMs = 99;
constexpr double kMoveAcceleration = 1.1;
constexpr double kLargestMoveStep = 30;

std::function<qint64()> &moveClock()
{
    static std::function<qint64()> clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
    return clock;
}

struct AltMoveState
{
    double step = 1;
    qint64 last = -1;
};

AltMoveState &altMoveState()
{
    static AltMoveState state;
    return state;
}

bool farFromOrigin(const QPointF &point) { return QLineF(QPointF(), point).length() > 0.1; }

// The triangle from base to apex with the given half width at its base.
QPainterPath wedge(const QPointF &base, const QPointF &apex, double halfWidth)
{
    QPainterPath path;
    const double d = QLineF(base, apex).length();
    if (d < 0.1)
        return path;
    const double h = qMin(halfWidth, 0.8 * d);
    const QPointF unit = (apex - base) / d;
    const QPointF normal(-unit.y() * h, unit.x() * h);
    path.moveTo(base + normal);
    path.lineTo(apex);
    path.lineTo(base - normal);
    path.closeSubpath();
    return path;
}

} // namespace

EditItemText::EditItemText(const QPointF &scenePos, TrigerGraphicEditManage *manager)
    : QGraphicsTextItem(manager)
    , EditItem(kText, manager)
    , mCtrlBox(this)
{
    initItem();
    setPosAndSyncParams(scenePos - (mapToScene(boundingRect().center()) - pos()));
    connect(document(), &QTextDocument::contentsChanged, this, &EditItemText::onContentsChanged);
    onConfigUpdate();
    if (gSet.markTextAutoLineWrap != 0)
        setWrapMode(gSet.markTextAutoLineWrap);
    alignToCurrentViewDirection(boundingRect().center());
    initCtrlRect();
    QTimer::singleShot(0, this, &EditItemText::refreshInputMethodState);
}

EditItemText::EditItemText(QMap<QString, QVariant> &params, TrigerGraphicEditManage *manager)
    : QGraphicsTextItem(manager)
    , EditItem(manager)
    , mCtrlBox(this)
{
    initItem();
    connect(document(), &QTextDocument::contentsChanged, this, &EditItemText::onContentsChanged);
    loadSaveParams(params);
    // Boxes saved before the outline had a width.
    if (getParams(kOutLine).toBool() && !getParams(kOutLineSize).isValid())
        setParams(kOutLineSize, 10.0, true);
    if (getParams(kAutoLineWrapMode).toInt() != 0)
        setWrapMode(getParams(kAutoLineWrapMode).toInt());
    initCtrlRect();
    QTimer::singleShot(0, this, &EditItemText::refreshInputMethodState);
    generateArrowPath();
}

EditItemText::~EditItemText() = default;

void EditItemText::initItem()
{
    mItemFlags |= NoFocusAfterUnredo;
    mOutLine = std::make_unique<EditItemTextOutLine>(this);
    setTextInteractionFlags(Qt::TextEditorInteraction);
    setAcceptHoverEvents(true);
    setFlag(ItemSendsGeometryChanges, true);
    setFlag(ItemIsFocusable, true);
    QGraphicsView *view = manager() ? manager()->view() : nullptr;
    mMinSize = 5 * (view ? view->devicePixelRatioF() : 1.0);
    mBaseSize = kBaseFontSize;
}

void EditItemText::initCtrlRect()
{
    mCtrlBox.addRotateCtrlButton(QPoint(0, 0));
    mCtrlBox.addZoomCtrlButton(QPoint(-1, -1));
    mCtrlBox.addRemoveCtrlButton(QPoint(-1, 0));
    mCtrlBox.setButtonsOnHover(true);
    mCtrlBox.addCtrlButton({QPoint(0, -1), QChar(0xE62A), [this](QGraphicsSceneMouseEvent *) { toggleArrow(); }});
    mSizeChangedCallback = [this](double size) {
        QFont font = getParams(kFont).value<QFont>();
        font.setPointSizeF(size);
        setParams(kFont, font);
        refreshShape();
        prepareGeometryChange();
    };
}

QPointF EditItemText::arrowPos() const { return getParams(kArrowPos).toPointF(); }

void EditItemText::toggleArrow()
{
    QPointF tip;
    if (!farFromOrigin(arrowPos())) {
        setParams(kArrowLineShape, MarkArrowConfigApp.lineShape);
        if (farFromOrigin(mLastArrowPos)) {
            tip = mLastArrowPos;
        } else {
            const QFontMetricsF metrics(font());
            tip = QPointF(document()->idealWidth() + 2 * metrics.height(), layoutRect().height() / 2);
        }
    } else {
        mLastArrowPos = arrowPos();
    }
    setParams(kArrowPos, tip);
    generateArrowPath();
    prepareGeometryChange();
    update();
    if (TrigerGraphicEditManage *session = manager())
        session->unredo()->commitEditNewOrChanage(this);
}

void EditItemText::setFont(QFont font)
{
    if (font.pointSizeF() < 0)
        font.setPointSizeF(font.pixelSize());
    setItemSize(font.pointSizeF(), mCtrlBox.ctrlRect().center());
    font.setPointSizeF(mBaseSize);
    const bool noBottomAdjust = mNoBottomAdjust;
    mNoBottomAdjust = true;
    mOutLine->setFont(font);
    QGraphicsTextItem::setFont(font);
    onContentsChanged();
    refreshInputMethodState();
    mNoBottomAdjust = noBottomAdjust;
}

void EditItemText::setWrapMode(int mode)
{
    setParams(kAutoLineWrapMode, mode);
    QTextOption option = document()->defaultTextOption();
    if (option.wrapMode() != QTextOption::WrapMode(mode)) {
        option.setWrapMode(QTextOption::WrapMode(mode));
        document()->setDefaultTextOption(option);
    }
}

QColor EditItemText::textColor() const { return getParams(kTextColor).value<QColor>(); }

void EditItemText::setTextColor(const QColor &color)
{
    setParams(kTextColor, color);
    setDefaultTextColor(color);
    update();
}

bool EditItemText::outLine() const { return getParams(kOutLine).toBool(); }

void EditItemText::setOutLine(bool outline)
{
    setParams(kOutLine, outline);
    mOutLine->setEnable(outline);
    update();
}

QColor EditItemText::calcOutLineColor() const
{
    QColor color = getParams(kOutLineColor).value<QColor>();
    if (!color.isValid())
        color = clacBackgroudColorAuto(textColor());
    color.setAlpha(textColor().isValid() ? textColor().alpha() : 255);
    return color;
}

void EditItemText::onConfigUpdate()
{
    const MarkTextConfig &config = MarkTextConfigApp;
    const QSignalBlocker blocker(this);
    const QFont font = config.font();
    setParams(kOutLine, config.outline);
    setParams(kTextColor, config.color());
    setParams(kOutLineColor, config.outlineColor);
    setParams(kOutLineSize, config.outlineSize);
    mOutLine->setSize(config.outlineSize);
    mOutLine->setEnable(config.outline);
    setParams(kFont, font);
    setFont(font);
    setParams(kBackground, config.background);
    setParams(kBackgroundColor, config.backgroundColor);
    setParams(kBackgroundOpacity, config.backgroundOpacity);
    setParams(kBackgroundRounded, config.backgroundRounded);
    setParams(kBackgroundPadding, config.backgroundPadding);
    update();
}

void EditItemText::coverConfig()
{
    MarkTextConfig &config = MarkTextConfigApp;
    config.setFont(getParams(kFont).value<QFont>());
    config.setOutline(outLine());
    if (config.outline) {
        config.setOutlineColor(getParams(kOutLineColor).value<QColor>());
        config.setOutlineSize(getParams(kOutLineSize).toDouble());
    }
    config.setColor(textColor());
    config.setBackground(getParams(kBackground).toBool());
    config.setBackgroundColor(getParams(kBackgroundColor).value<QColor>());
    config.setBackgroundOpacity(getParams(kBackgroundOpacity).toDouble());
    config.setBackgroundRounded(getParams(kBackgroundRounded).toDouble());
    config.setBackgroundPadding(getParams(kBackgroundPadding).toDouble());
}

void EditItemText::onCtrlWheelEvent(QGraphicsSceneWheelEvent *event)
{
    const int step = getWheelStep(event);
    if (!getParams(kBackground).toBool() || step == 0)
        return;
    const double old = getParams(kBackgroundOpacity).toDouble();
    const double opacity = qBound(0.0, old + 5 * step, 100.0);
    if (qFuzzyCompare(opacity + 1, old + 1))
        return;
    setParams(kBackgroundOpacity, opacity);
    finishWheelChange(event);
}

QRectF EditItemText::limitRect() const
{
    TrigerGraphicEditManage *session = manager();
    return session ? session->contentLimitRect() : QRectF();
}

QRectF EditItemText::layoutRect() const
{
    QRectF rect = QGraphicsTextItem::boundingRect();
    rect.setWidth(document()->idealWidth());
    return rect;
}

void EditItemText::fitTextWidthToLimit()
{
    const double width = CalculateAvailableTextWidth(this, limitRect());
    if (textWidth() != width)
        setTextWidth(width);
}

void EditItemText::onContentsChanged()
{
    if (mInContentsChanged)
        return;
    mInContentsChanged = true;
    setParams(kText, toPlainText());
    setDefaultTextColor(textColor());
    mOutLine->setText(toPlainText());
    setPos(getParamsPos());
    setTransform(getParamsTransform());
    if (getParams(kAutoLineWrapMode).toInt() != 0)
        fitTextWidthToLimit();
    prepareGeometryChange();
    mOutLine->setLayoutSize(QGraphicsTextItem::boundingRect().size());
    generateArrowPath();
    if (!mNoBottomAdjust)
        adjustPosIfExceedBottom();
    if (!toPlainText().isEmpty()) {
        if (TrigerGraphicEditManage *session = manager())
            session->unredo()->commitEditNewOrChanage(this);
    }
    mInContentsChanged = false;
}

void EditItemText::afterParamsChanged(ParamsChangedType, const QMap<QString, QVariant> &values)
{
    if (values.contains(kText)) {
        if (toPlainText() != getParams(kText).toString())
            setPlainText(getParams(kText).toString());
        if (values.size() == 1)
            return;
    }
    if (values.contains(kFont)) {
        setFont(getParams(kFont).value<QFont>());
        if (values.size() == 1)
            return;
    }
    mOutLine->setSize(getParams(kOutLineSize).toDouble());
    mOutLine->setEnable(outLine());
    onContentsChanged();
    generateArrowPath();
}

void EditItemText::onItemCopy()
{
    QTextCursor cursor = textCursor();
    cursor.clearSelection();
    cursor.movePosition(QTextCursor::End);
    setTextCursor(cursor);
}

void EditItemText::onTextRectChange(bool force) const
{
    QRectF rect = layoutRect();
    if (getParams(kBackground).toBool()) {
        const double pad = getParams(kBackgroundPadding).toDouble();
        rect.adjust(-pad, -pad, pad, pad);
    }
    if (!force && rect == mTextRect)
        return;
    mTextRect = rect;
    refreshShape();
}

void EditItemText::refreshShape() const
{
    mCtrlBox.setContentRect(mTextRect);
    mBoundRect = mCtrlBox.clacBoundRect();
    if (mHasArrow) {
        const double side = kCtrlPointSize * mScaledPixelRatio + 10;
        const QPointF tip = arrowPos();
        mBoundRect = mBoundRect.united(mArrowPath.boundingRect())
                         .united(QRectF(tip.x() - side / 2, tip.y() - side / 2, side, side))
                         .adjusted(-24, -24, 24, 24);
    }
}

QRectF EditItemText::boundingRect() const
{
    onTextRectChange(false);
    return mBoundRect;
}

QPainterPath EditItemText::shape() const
{
    onTextRectChange(false);
    QPainterPath path;
    path.addRect(mBoundRect);
    if (mHasArrow) {
        const double side = kCtrlPointSize * mScaledPixelRatio + 10;
        path.addRect(QRectF(arrowPos().x() - side / 2, arrowPos().y() - side / 2, side, side));
        path.setFillRule(Qt::WindingFill);
        path = path.united(mArrowPath);
    }
    return path;
}

double EditItemText::pointerWidth() const { return qBound(2.5, 0.2 * QFontMetricsF(font()).height(), 8.0); }

void EditItemText::generateArrowPath()
{
    mHasArrow = farFromOrigin(arrowPos());
    if (!mHasArrow) {
        mArrowPath = QPainterPath();
    } else {
        QRectF rect = layoutRect();
        if (getParams(kBackground).toBool()) {
            const double pad = getParams(kBackgroundPadding).toDouble();
            rect.adjust(-pad, -pad, pad, pad);
        }
        const int shape = getParams(kArrowLineShape, MarkArrowConfigApp.lineShape).toInt();
        mArrowPath = createTextArrowPath(rect, arrowPos(), pointerWidth(), shape, mArrowDragging);
    }
    refreshShape();
}

QPainterPath EditItemText::createTextArrowPath(const QRectF &rect, const QPointF &tip, double w, int shape,
                                               bool dragging)
{
    const QPointF centre = rect.center();
    const QPointF anchor = nearestRectEdgeCrossing(centre, tip, rect);
    const double length = QLineF(anchor, tip).length();
    const double e = 1.5 * w;
    if (length < e + 0.1)
        return QPainterPath();
    const QPointF f = anchor + (tip - anchor) * (e / length);
    const double half = qMax(3.0, e);
    if (8 * w >= length - e)
        return wedge(anchor, tip, half);
    QPainterPath path = wedge(anchor, f, half);
    const QPainterPath line = genLineArrowPath(f, tip, LineShapeType(shape),
                                               QPen(Qt::black, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (dragging) {
        path.setFillRule(Qt::WindingFill);
        path.addPath(line);
        return path;
    }
    return path.united(line);
}

void EditItemText::adjustPosIfExceedBottom()
{
    const QRectF limit = limitRect();
    if (!(limit.width() > 0 && limit.height() > 0))
        return;
    const QRectF r = mapRectToScene(QGraphicsTextItem::boundingRect());
    const double d = r.bottom() - limit.bottom();
    if (d <= 0)
        return;
    const double up = r.top() - d < limit.top() ? r.top() - limit.top() : d;
    setPosAndSyncParams(pos() - QPointF(0, up));
}

void EditItemText::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    if (!shouldPaintThisItem())
        return;
    painter->setRenderHint(QPainter::Antialiasing, true);
    const QColor color = textColor().isValid() ? textColor() : defaultTextColor();
    if (mHasArrow && !mArrowPath.isEmpty()) {
        painter->save();
        if (getParams(kArrowLineShape).toInt() == ArrowOutline) {
            painter->setPen(QPen(color, pointerWidth() * 0.382, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter->setBrush(Qt::NoBrush);
            painter->drawPath(mArrowPath);
        } else {
            painter->fillPath(mArrowPath, color);
        }
        painter->restore();
    }
    if (getParams(kBackground).toBool()) {
        QColor background = getParams(kBackgroundColor).value<QColor>();
        if (!background.isValid())
            background = clacBackgroudColorAuto(color);
        background.setAlphaF(getParams(kBackgroundOpacity).toDouble() / 100);
        const double radius = getParams(kBackgroundRounded).toDouble();
        painter->save();
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter->setPen(Qt::NoPen);
        painter->setBrush(background);
        painter->drawRoundedRect(mTextRect, radius, radius);
        painter->restore();
    }
    if (outLine())
        mOutLine->paint(painter, calcOutLineColor());
    paintTextDocument(this, painter, option, widget);
    if (QPainterFlag::getPaintFlags(scene()) & QPainterFlag::NoItemBoard)
        return;
    if (mHasArrow && hasFocus()) {
        const double side = kCtrlPointSize * mScaledPixelRatio;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setCompositionMode(QPainter::RasterOp_SourceAndNotDestination);
        painter->setPen(QPen(Qt::white, mScaledPixelRatio, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(QRectF(arrowPos().x() - side / 2, arrowPos().y() - side / 2, side, side));
        painter->restore();
    }
    mCtrlBox.paint(painter);
}

bool EditItemText::nearTip(const QPointF &point) const
{
    return QLineF(point, arrowPos()).length() <= kCtrlPointSize * mScaledPixelRatio + 5 || mArrowPath.contains(point);
}

void EditItemText::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // The click that made the box does not also place a cursor in it.
    if (quint64(QDateTime::currentMSecsSinceEpoch() - mCreateTime) < quint64(QApplication::doubleClickInterval())) {
        event->ignore();
        return;
    }
    if (mCtrlBox.handleMousePress(event)) {
        mOperateMode = 1;
        return;
    }
    if (mHasArrow && hasFocus() && nearTip(event->pos())) {
        mArrowDragging = true;
        event->accept();
        return;
    }
    if (hasFocus() && !mTextRect.contains(event->pos())) {
        mOperateMode = 2;
        return;
    }
    mOperateMode = 0;
    QGraphicsTextItem::mousePressEvent(event);
}

void EditItemText::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if ((event->buttons() & Qt::LeftButton) && scene())
        scene()->update(sceneBoundingRect());
    if (!mArrowDragging) {
        if (!mCtrlBox.handleMouseMove(event) && mOperateMode == 0)
            QGraphicsTextItem::mouseMoveEvent(event);
        return;
    }
    if (layoutRect().contains(event->pos())) {
        mLastArrowPos = arrowPos();
        setParams(kArrowPos, QPointF());
    } else {
        setParams(kArrowPos, event->pos());
    }
    generateArrowPath();
    prepareGeometryChange();
    update();
}

void EditItemText::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (mArrowDragging) {
        mArrowDragging = false;
        generateArrowPath();
        update();
        commitIfChanged();
        return;
    }
    if (mCtrlBox.handleMouseRelease(event)) {
        const EditItemCtrlBox::CtrlMode mode = mCtrlBox.mode();
        if ((mode == EditItemCtrlBox::Move || mode == EditItemCtrlBox::Zoom)
            && getParams(kAutoLineWrapMode).toInt() != 0) {
            fitTextWidthToLimit();
            mOutLine->setLayoutSize(QGraphicsTextItem::boundingRect().size());
        }
        if (mode == EditItemCtrlBox::Move || mode == EditItemCtrlBox::Zoom || mode == EditItemCtrlBox::Rotate) {
            prepareGeometryChange();
            onTextRectChange(true);
        }
        generateArrowPath();
        return;
    }
    if (mOperateMode == 0)
        QGraphicsTextItem::mouseReleaseEvent(event);
}

void EditItemText::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    if (!event) {
        clearFocus();
        return;
    }
    if (document()->isEmpty()) {
        clearFocus();
        event->ignore();
        return;
    }
    QGraphicsTextItem::mouseDoubleClickEvent(event);
}

void EditItemText::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    if (hasFocus())
        clearFocus();
    else
        event->ignore();
}

void EditItemText::commitIfChanged()
{
    if (pendingChanges().isEmpty())
        return;
    if (TrigerGraphicEditManage *session = manager())
        session->unredo()->commitEditNewOrChanage(this);
}

bool EditItemText::moveByAltArrow(QKeyEvent *event)
{
    if (event->modifiers() != Qt::AltModifier)
        return false;
    QPointF direction;
    switch (event->key()) {
    case Qt::Key_Left: direction = QPointF(-1, 0); break;
    case Qt::Key_Right: direction = QPointF(1, 0); break;
    case Qt::Key_Up: direction = QPointF(0, -1); break;
    case Qt::Key_Down: direction = QPointF(0, 1); break;
    default: return false;
    }
    AltMoveState &state = altMoveState();
    const qint64 now = moveClock()();
    state.step = state.last >= 0 && now - state.last <= kMoveResetMs ? qMin(state.step * kMoveAcceleration, kLargestMoveStep)
                                                                      : 1;
    state.last = now;
    setPosAndSyncParams(pos() + direction * state.step);
    TrigerGraphicEditManage *session = manager();
    if (session && session->unredo())
        session->unredo()->commitEditNewOrChanage(this);
    event->accept();
    return true;
}

void EditItemText::keyPressEvent(QKeyEvent *event)
{
    if (PastedText::paste(textCursor(), event))
        return;
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut)) {
        QTextCursor cursor = textCursor();
        if (cursor.hasSelection()) {
            ClipSetText(cursor.selection().toPlainText());
            if (event->matches(QKeySequence::Cut)) {
                cursor.removeSelectedText();
                setTextCursor(cursor);
            }
        }
        event->accept();
        return;
    }
    if (moveByAltArrow(event))
        return;
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        clearFocus();
        return;
    }
    QGraphicsTextItem::keyPressEvent(event);
}

// Dropped text comes in as a paste does (PastedText).
void EditItemText::dropEvent(QGraphicsSceneDragDropEvent *event)
{
    const PastedText::AsPasted asPasted(event);
    QGraphicsTextItem::dropEvent(event);
}

void EditItemText::focusInEvent(QFocusEvent *event)
{
    TrigerGraphicScene *s = trigerScene();
    if (s && s->altHoldDown() && supportAltDragCopy() && event->reason() == Qt::MouseFocusReason) {
        QGraphicsTextItem::focusInEvent(event);
        clearFocus();
        return;
    }
    onTextRectChange(true);
    setCacheMode(NoCache);
    Q_EMIT sigItemFocus(this);
    QGraphicsTextItem::focusInEvent(event);
    refreshInputMethodState();
    onEditItemFocusIn();
}

void EditItemText::focusOutEvent(QFocusEvent *event)
{
    setCacheMode(DeviceCoordinateCache);
    QTextCursor cursor = textCursor();
    cursor.clearSelection();
    setTextCursor(cursor);
    setParams(kText, toPlainText());
    QGraphicsTextItem::focusOutEvent(event);
    if (document()->isEmpty())
        removeEmptyBox();
    else if (!getParams(kText).toString().isEmpty())
        commitIfChanged();
}

void EditItemText::removeEmptyBox()
{
    TrigerGraphicEditManage *session = manager();
    if (!session || session->unredo()->containsItem(this)) {
        deleteThisItem();
        return;
    }
    // A box the history never held goes without an undo record.
    mDeleted = true;
    hide();
    QTimer::singleShot(0, session, [session, this] {
        if (session->hasEditItem(this))
            session->removeOnlyCallByEditItem(this);
    });
}

void EditItemText::inputMethodEvent(QInputMethodEvent *event)
{
    QGraphicsTextItem::inputMethodEvent(event);
    refreshInputMethodState();
}

void EditItemText::refreshInputMethodState()
{
    QInputMethod *method = QGuiApplication::inputMethod();
    if (!hasFocus() || !method)
        return;
    if (scene() && !scene()->views().isEmpty()) {
        const QWidget *viewport = scene()->views().first()->viewport();
        method->setInputItemTransform(QTransform());
        method->setInputItemRectangle(QRectF(0, 0, viewport->width(), viewport->height()));
    }
    method->update(Qt::InputMethodQueries(49343));
}

void EditItemText::hoverEnterEvent(QGraphicsSceneHoverEvent *event)
{
    mHovered = true;
    update();
    QGraphicsTextItem::hoverEnterEvent(event);
}

void EditItemText::hoverLeaveEvent(QGraphicsSceneHoverEvent *event)
{
    mHovered = false;
    update();
    unsetCursor();
    QGraphicsTextItem::hoverLeaveEvent(event);
}

void EditItemText::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    TrigerGraphicScene *s = trigerScene();
    if (s && s->altHoldDown() && supportAltDragCopy()) {
        setCursor(ZorCursor::getZorCursor(ZorCursor::DragCopy, 0));
        return;
    }
    if (mCtrlBox.handleMouseHover(event))
        return;
    if (mHasArrow && hasFocus() && nearTip(event->pos())) {
        setCursor(Qt::SizeAllCursor);
    } else if (!hasFocus() || mTextRect.contains(event->pos())) {
        mOperateMode = 0;
        setCursor(Qt::IBeamCursor);
    } else {
        mOperateMode = 2;
        setCursor(Qt::ArrowCursor);
    }
}

QVariant EditItemText::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (TrigerGraphicEditManage *session = manager())
        session->onGraphicsItemChange(this, change, value);
    return QGraphicsTextItem::itemChange(change, value);
}

void EditItemText::setMoveClock(std::function<qint64()> clock)
{
    moveClock() = std::move(clock);
    altMoveState() = AltMoveState();
}

void EditItemText::fillEditItemMeta(EditItemMeta *meta)
{
    meta->create = [](TrigerGraphicEditManage *session, const QPointF &pos) -> EditItem * {
        return new EditItemText(pos, session);
    };
    meta->createByData = [](QMap<QString, QVariant> &params, TrigerGraphicEditManage *session) -> EditItem * {
        return new EditItemText(params, session);
    };
}
