#include "embeddedtext.h"

#include "availabletextwidth.h"
#include "edititemtextoutline.h"
#include "textdocumentpaint.h"
#include "zorcolordesc.h"
#include "pastedtext.h"

#include <QAbstractTextDocumentLayout>
#include <QCursor>
#include <QGraphicsScene>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPen>
#include <QStyleOptionGraphicsItem>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr Qt::TextInteractionFlags kEditing = Qt::TextInteractionFlags(19);
constexpr double kWidthTolerance = 0.01;

} // namespace

EmbeddedText::EmbeddedText(QGraphicsItem *parent)
    : QGraphicsTextItem(parent)
{
    setFlag(ItemIsFocusable, true);
    setTextInteractionFlags(kEditing);
    setAcceptHoverEvents(true);
    setCursor(Qt::IBeamCursor);
    connect(document(), &QTextDocument::contentsChanged, this, &EmbeddedText::onContentsChanged);
    // Pastes, drops and the menu's Paste take another program's rich text as
    // its plain text: the document never reads outside HTML, whose layout
    // time grows with its nesting. The item's text control (made by
    // document() above) says so by its property.
    for (QObject *child : children()) {
        if (child->metaObject()->indexOfProperty("acceptRichText") >= 0)
            child->setProperty("acceptRichText", false);
    }
}

EmbeddedText::~EmbeddedText() = default;

void EmbeddedText::setDrawOutline(bool draw)
{
    if (draw == mDrawOutline)
        return;
    mDrawOutline = draw;
    if (draw) {
        mOutline = std::make_unique<EditItemTextOutLine>(this);
        mOutline->setFont(font());
        mOutline->setSize(CalculateTextOutlineSize(font()));
        mOutline->setText(toPlainText());
        mOutline->setLayoutSize(QGraphicsTextItem::boundingRect().size());
    } else {
        mOutline.reset();
    }
    update();
}

void EmbeddedText::setTextColor(const QColor &color)
{
    if (defaultTextColor() != color)
        setDefaultTextColor(color);
}

void EmbeddedText::setTextFont(const QFont &newFont)
{
    if (newFont == font())
        return;
    mPadding = 0.1 * newFont.pixelSize();
    mBoundsDirty = true;
    setFont(newFont);
    if (mOutline) {
        mOutline->setFont(newFont);
        mOutline->setSize(CalculateTextOutlineSize(newFont));
    }
    setOffsetPos(mOffsetPos);
}

void EmbeddedText::setText(const QString &text)
{
    mBoundsDirty = true;
    setPlainText(text);
}

void EmbeddedText::setBasePos(const QPointF &pos)
{
    if (pos == mBasePos)
        return;
    mBasePos = pos;
    setOffsetPos(mOffsetPos);
}

void EmbeddedText::setOffsetPos(const QPointF &offset)
{
    mOffsetPos = offset;
    updatePosition();
    refreshLineWrap();
    updatePosition();
}

void EmbeddedText::updatePosition()
{
    const QPointF anchor = mBasePos + mOffsetPos;
    const QRectF br = boundingRect();
    switch (mPosBase) {
    case TopLeft: setPos(anchor); break;
    case Center: setPos(anchor.x() - br.x() - br.width() / 2, anchor.y() - br.y() - br.height() / 2); break;
    case LeftCenter: setPos(anchor.x() - br.x(), anchor.y() - br.height() / 2 - br.y()); break;
    case FirstLineLeftCenter: setPos(anchor.x() - br.x(), anchor.y() - firstLineCenterY(br)); break;
    default: setPos(0, 0); break;
    }
}

void EmbeddedText::refreshLineWrap()
{
    const double available = mWrapMode != 0 ? CalculateAvailableTextWidth(this, mWrapRect) : -1;
    if (std::abs(available - textWidth()) < kWidthTolerance)
        return;
    setTextWidth(available);
    mBoundsDirty = true;
    if (mOutline)
        mOutline->setLayoutSize(QGraphicsTextItem::boundingRect().size());
}

void EmbeddedText::setLineWrap(int mode, const QRectF &rect)
{
    mWrapMode = mode;
    mWrapRect = rect;
    QTextOption option = document()->defaultTextOption();
    if (option.wrapMode() != QTextOption::WrapMode(mode)) {
        option.setWrapMode(QTextOption::WrapMode(mode));
        document()->setDefaultTextOption(option);
    }
    refreshLineWrap();
    updatePosition();
}

double EmbeddedText::firstLineCenterY(const QRectF &rect) const
{
    const QTextBlock block = document()->firstBlock();
    const QTextLayout *layout = block.isValid() ? block.layout() : nullptr;
    if (!layout || layout->lineCount() == 0)
        return rect.y() + rect.height() / 2;
    const QTextLine line = layout->lineAt(0);
    return document()->documentLayout()->blockBoundingRect(block).y() + line.y() + line.height() / 2;
}

QRectF EmbeddedText::contentBoundingRect() const
{
    const QRectF own = QGraphicsTextItem::boundingRect();
    const double p = mPadding;
    return QRectF(own.x() - p, own.y() - p, document()->idealWidth() + 2 * p, own.height() + 2 * p);
}

QRectF EmbeddedText::boundingRect() const
{
    mTextRect = QGraphicsTextItem::boundingRect();
    if (mBoundsDirty) {
        mPaddedRect = mTextRect.adjusted(-mPadding, -mPadding, mPadding, mPadding);
        mBoundsDirty = false;
    }
    return mPaddedRect;
}

QPainterPath EmbeddedText::shape() const
{
    QPainterPath path;
    path.addRect(contentBoundingRect());
    return path;
}

int EmbeddedText::getMouseType(const QPointF &itemPos) const
{
    if (!hasFocus())
        return Unfocused;
    const QRectF inner = mTextRect.adjusted(0.2 * mTextRect.width(), 0.2 * mTextRect.height(),
                                            -0.2 * mTextRect.width(), -0.2 * mTextRect.height());
    return inner.contains(itemPos) ? InnerText : FrameRing;
}

void EmbeddedText::setOperateEnable(bool enable)
{
    if (enable) {
        setAcceptHoverEvents(true);
        setFlag(ItemIsFocusable, true);
        setTextInteractionFlags(kEditing);
        setAcceptedMouseButtons(Qt::MouseButtons(31));
    } else {
        setTextInteractionFlags(Qt::NoTextInteraction);
        setAcceptedMouseButtons(Qt::NoButton);
        setAcceptHoverEvents(false);
        setFlag(ItemIsFocusable, false);
        unsetCursor();
        clearFocus();
    }
    update();
}

bool EmbeddedText::tryFinishInputMethodPreedit()
{
    if (!isInputMethodPreediting())
        return false;
    QInputMethodEvent discard;
    QGraphicsTextItem::inputMethodEvent(&discard);
    mPreediting = false;
    mPreeditText.clear();
    if (QInputMethod *method = QGuiApplication::inputMethod())
        method->reset();
    return true;
}

void EmbeddedText::onContentsChanged()
{
    mBoundsDirty = true;
    refreshLineWrap();
    updatePosition();
    if (mOutline) {
        mOutline->setText(toPlainText());
        mOutline->setLayoutSize(QGraphicsTextItem::boundingRect().size());
    }
    Q_EMIT sigTextChanged();
}

void EmbeddedText::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    mMouseZone = getMouseType(event->pos());
    setCursor(mMouseZone == InnerText ? Qt::IBeamCursor : Qt::SizeAllCursor);
    QGraphicsTextItem::hoverMoveEvent(event);
}

void EmbeddedText::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    mMouseZone = getMouseType(event->pos());
    if (mMouseZone == InnerText) {
        QGraphicsTextItem::mousePressEvent(event);
        return;
    }
    mLastScenePos = event->scenePos();
    event->accept();
}

void EmbeddedText::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (mMouseZone == InnerText) {
        QGraphicsTextItem::mouseMoveEvent(event);
        return;
    }
    QGraphicsItem *owner = parentItem();
    const QPointF now = owner ? owner->mapFromScene(event->scenePos()) : event->scenePos();
    const QPointF before = owner ? owner->mapFromScene(mLastScenePos) : mLastScenePos;
    mLastScenePos = event->scenePos();
    setOffsetPos(mOffsetPos + now - before);
    Q_EMIT sigOffsetPosChanged();
}

void EmbeddedText::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (mMouseZone == InnerText)
        QGraphicsTextItem::mouseReleaseEvent(event);
}

void EmbeddedText::keyPressEvent(QKeyEvent *event)
{
    if (PastedText::paste(textCursor(), event))
        return;
    if (event->key() != Qt::Key_Escape) {
        QGraphicsTextItem::keyPressEvent(event);
        return;
    }
    event->accept();
    // The first Escape only drops a composition; the focus stays for the text.
    if (!tryFinishInputMethodPreedit())
        clearFocus();
}

// The text control's own menu pastes as the paste key does (PastedText).
void EmbeddedText::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    QGraphicsTextItem::contextMenuEvent(event);
    PastedText::takeMenuPaste(this);
}

// Dropped text comes in as a paste does (PastedText).
void EmbeddedText::dropEvent(QGraphicsSceneDragDropEvent *event)
{
    const PastedText::AsPasted asPasted(event);
    QGraphicsTextItem::dropEvent(event);
}

void EmbeddedText::focusInEvent(QFocusEvent *event)
{
    setCacheMode(NoCache);
    QGraphicsTextItem::focusInEvent(event);
}

void EmbeddedText::focusOutEvent(QFocusEvent *event)
{
    const bool composing = tryFinishInputMethodPreedit();
    if (!composing) {
        if (QInputMethod *method = QGuiApplication::inputMethod())
            method->reset();
    }
    setCacheMode(DeviceCoordinateCache);
    QGraphicsTextItem::focusOutEvent(event);
    if (!composing && toPlainText().isEmpty())
        Q_EMIT sigShouldRemove();
}

void EmbeddedText::inputMethodEvent(QInputMethodEvent *event)
{
    mPreediting = !event->preeditString().isEmpty();
    mPreeditText = event->preeditString();
    QGraphicsTextItem::inputMethodEvent(event);
}

void EmbeddedText::setDrawBounding(bool draw)
{
    mDrawBounding = draw;
    update();
}

void EmbeddedText::setDrawBackground(bool draw)
{
    mDrawBackground = draw;
    update();
}

void EmbeddedText::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    painter->setRenderHint(QPainter::Antialiasing, true);
    if (mDrawBounding || mDrawBackground) {
        const double px = font().pixelSize();
        const double a = std::max(1.0, 0.05 * px);
        painter->save();
        if (mDrawBounding)
            painter->setPen(QPen(defaultTextColor(), a, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        if (mDrawBackground)
            painter->setBrush(QColor(255, 255, 255, 200));
        const double radius = std::max(4.0, 0.1 * px);
        painter->drawRoundedRect(boundingRect().adjusted(a, a, -a, -a), radius, radius);
        painter->restore();
    }
    if (mDrawOutline && mOutline)
        mOutline->paint(painter, clacBackgroudColorAuto(defaultTextColor()));
    paintTextDocument(this, painter, option, widget);
}
