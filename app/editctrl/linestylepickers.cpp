#include "linestylepickers.h"

#include "zorlinepath.h"
#include "zorstyletheme.h"

#include <QCoreApplication>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace {
constexpr int kWheelGapMs = 40;
constexpr int kRowWidth = 100;
constexpr int kRowHeight = 30;
constexpr int kRowInset = 10;

// Leaves the wheel to the parent and keeps the kit's list view.
constexpr int kComboOptions = 1;

QPen samplePen(const QColor &color, Qt::PenStyle style = Qt::SolidLine)
{
    return QPen(QBrush(color), 2, style, Qt::SquareCap, Qt::BevelJoin);
}

// Fills a selected row and gives the pen every row draws with.
QPen beginRow(QPainter *painter, const QStyleOptionViewItem &option, Qt::PenStyle style)
{
    const bool selected = option.state & QStyle::State_Selected;
    if (selected) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(ZorStyleTheme::instance()->mainColor());
        painter->drawRoundedRect(option.rect, 6, 6);
    }
    const QPen pen = samplePen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text), style);
    painter->setPen(pen);
    return pen;
}

void endRow(QPainter *painter, const QStyleOptionViewItem &option)
{
    if (option.state & QStyle::State_Selected)
        painter->restore();
}

// The closed face without text; returns the edit field's rectangle.
QRect paintEmptyFace(QComboBox *box, QStylePainter &painter)
{
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    option.frame = true;
    painter.setPen(box->palette().color(QPalette::Text));
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    return box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
}

QPen facePen(QComboBox *box)
{
    return samplePen(box->palette().color(QPalette::Text));
}
} // namespace

void drawArrowLine(QPainter *painter, const QPointF &start, const QPointF &end, int lineShape, QPen pen)
{
    painter->setRenderHint(QPainter::Antialiasing);
    if (lineShape == ArrowOutline) {
        const QPainterPath path = genLineArrowPath(start, end, ArrowOutline, pen);
        pen.setWidthF(pen.widthF() * 0.382);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(path);
        return;
    }
    const QPainterPath path = genLineArrowPath(start, end, static_cast<LineShapeType>(lineShape), pen);
    painter->fillPath(path, QBrush(pen.color()));
}

void drawMagnifierLinkType(QPainter *painter, const QPointF &start, const QPointF &end, int linkType, QPen pen)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(pen);
    const double length = QLineF(start, end).length();
    const double w = pen.widthF();
    const QPointF mid = (start + end) / 2;
    const double square = 3.5 * w;
    switch (linkType) {
    case 0:
        painter->drawLine(QPointF(mid.x() - 0.2 * length, mid.y()), QPointF(mid.x() + 0.2 * length, mid.y()));
        return;
    case 1: {
        const double r = 1.5 * w;
        const double d = 2 * r;
        const double total = 0.4 * length + w + d;
        const double left = mid.x() - total / 2;
        painter->setBrush(pen.color());
        painter->drawEllipse(QPointF(left + r, mid.y()), r, r);
        painter->drawLine(QPointF(left + d + w, mid.y()), QPointF(left + total, mid.y()));
        return;
    }
    case 2:
    case 3: {
        const double total = square + w + 0.4 * length;
        const double left = mid.x() - total / 2;
        const QRectF box(left, mid.y() - square / 2, square, square);
        painter->setBrush(Qt::NoBrush);
        if (linkType == 2) {
            painter->drawRect(box);
        } else {
            painter->drawLine(box.topLeft(), box.bottomRight());
            painter->drawLine(box.bottomLeft(), box.topRight());
        }
        painter->drawLine(QPointF(left + square + w, mid.y()), QPointF(left + total, mid.y()));
        return;
    }
    default:
        painter->drawLine(start, end);
    }
}

QSize PickerRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return QSize(kRowWidth, kRowHeight);
}

void QPenStyleDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int value = index.data(Qt::UserRole).toInt();
    const Qt::PenStyle style = value == kPenStyleFilling ? Qt::SolidLine : static_cast<Qt::PenStyle>(value);
    beginRow(painter, option, style);
    const int centre = option.rect.top() + option.rect.height() / 2;
    if (value == kPenStyleFilling) {
        painter->drawText(option.rect.adjusted(kRowInset, 0, -kRowInset, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          QCoreApplication::translate("QPenStyleCombobox", "Filling"));
    } else {
        painter->drawLine(kRowInset, centre, option.rect.right() - kRowInset, centre);
    }
    endRow(painter, option);
}

void QLineShapeDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QPen pen = beginRow(painter, option, Qt::SolidLine);
    const int centre = option.rect.top() + option.rect.height() / 2;
    drawArrowLine(painter, QPointF(kRowInset, centre), QPointF(option.rect.right() - kRowInset, centre),
                  index.data(Qt::UserRole).toInt(), pen);
    endRow(painter, option);
}

void QLinkTypeDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QPen pen = beginRow(painter, option, Qt::SolidLine);
    const int centre = option.rect.top() + option.rect.height() / 2;
    drawMagnifierLinkType(painter, QPointF(kRowInset, centre), QPointF(option.rect.right() - kRowInset, centre),
                          index.data(Qt::UserRole).toInt(), pen);
    endRow(painter, option);
}

QPenStyleCombobox::QPenStyleCombobox(QWidget *parent, bool offerFilling)
    : ZorComboBox(parent, kComboOptions, false)
{
    setItemDelegate(new QPenStyleDelegate(this));
    addItem(tr("Solid Line"), int(Qt::SolidLine));
    addItem(tr("Dash Line"), int(Qt::DashLine));
    addItem(tr("Dot Line"), int(Qt::DotLine));
    addItem(tr("Dash Dot"), int(Qt::DashDotLine));
    addItem(tr("Dash Dot Dot"), int(Qt::DashDotDotLine));
    if (offerFilling)
        addItem(tr("Filling"), kPenStyleFilling);
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &QPenStyleCombobox::onCurrentIndexChanged);
}

void QPenStyleCombobox::setPenStyle(int penStyle)
{
    setCurrentIndex(findData(penStyle));
}

void QPenStyleCombobox::onCurrentIndexChanged(int index)
{
    if (index < 0)
        return;
    emit sigPenStyleChanged(itemData(index).toInt());
}

void QPenStyleCombobox::paintEvent(QPaintEvent *event)
{
    const int value = currentData().toInt();
    if (value == kPenStyleFilling) {
        ZorComboBox::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    const QRect field = paintEmptyFace(this, painter);
    QPen pen = facePen(this);
    pen.setStyle(currentIndex() < 0 ? Qt::SolidLine : static_cast<Qt::PenStyle>(value));
    painter.setPen(pen);
    const int centre = (field.top() + field.bottom()) / 2;
    painter.drawLine(field.left(), centre, field.right(), centre);
}

QLineShapeComboBox::QLineShapeComboBox(QWidget *parent)
    : ZorComboBox(parent, kComboOptions, false)
{
    setItemDelegate(new QLineShapeDelegate(this));
    addItem(tr("Straight Arrow"), int(StraightArrow));
    addItem(tr("Straight Bilateral Arrow"), int(StraightBilateralArrow));
    addItem(tr("Line Arrow"), int(LineArrow));
    addItem(tr("Line Bilateral Arrow"), int(LineBilateralArrow));
    addItem(tr("Arrow Outline"), int(ArrowOutline));
    addItem(tr("Arrow Fill"), int(ArrowFill));
    addItem(tr("Dimension Line"), int(DimensionLine));
    addItem(tr("Solid Arrow"), int(SolidArrow));
    addItem(tr("Solid Bilateral Arrow"), int(SolidBilateralArrow));
    addItem(tr("Dimension Arrow"), int(DimensionArrow));
    connect(
        this, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        [this](int index) {
            if (index < 0)
                return;
            mLineShape = itemData(index).toInt();
            emit sigLineShapeChanged(mLineShape);
        },
        Qt::DirectConnection);
    ComboBoxWheelSwitcher::Install(this, kWheelGapMs);
}

void QLineShapeComboBox::setLineShape(int lineShape)
{
    mLineShape = lineShape;
    setCurrentIndex(findData(lineShape));
    update();
}

void QLineShapeComboBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    const QRect field = paintEmptyFace(this, painter);
    const int centre = (field.top() + field.bottom()) / 2;
    drawArrowLine(&painter, QPointF(field.left(), centre), QPointF(field.right(), centre), mLineShape,
                  facePen(this));
}

QLinkTypeComboBox::QLinkTypeComboBox(QWidget *parent)
    : ZorComboBox(parent, kComboOptions, false)
{
    ComboBoxWheelSwitcher::Install(this, kWheelGapMs);
    setLinkType(0);
    setItemDelegate(new QLinkTypeDelegate(this));
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        if (index < 0)
            return;
        mLinkType = itemData(index).toInt();
        emit sigLinkTypeChanged(mLinkType);
    });
}

void QLinkTypeComboBox::setLinkType(int linkType)
{
    mLinkType = linkType;
    const int index = findData(linkType);
    if (index >= 0)
        setCurrentIndex(index);
    update();
}

void QLinkTypeComboBox::showPopup()
{
    emit sigPopupOpened();
    QComboBox::showPopup();
}

void QLinkTypeComboBox::hidePopup()
{
    QComboBox::hidePopup();
    emit sigPopupClosed();
}

void QLinkTypeComboBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    const QRect field = paintEmptyFace(this, painter);
    const int centre = (field.top() + field.bottom()) / 2;
    const int centreX = (field.left() + field.right()) / 2;
    const double half = 0.6 * 0.5 * field.width();
    drawMagnifierLinkType(&painter, QPointF(centreX - half, centre), QPointF(centreX + half, centre), mLinkType,
                          facePen(this));
}
