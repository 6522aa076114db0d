#include "zorarrowheadpicker.h"

#include "zorarrow.h"
#include "zorbrokenline.h"
#include "zorstyletheme.h"

#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <cmath>

namespace {

const int kPullOutPointer = 13;

// Scales the path about c so that it is at most `maxWidth` wide.
QPainterPath fitWidth(const QPainterPath &path, const QPointF &c, double maxWidth)
{
    const double w = path.boundingRect().width();
    if (w <= maxWidth)
        return path;
    const double k = maxWidth / w;
    QTransform t;
    t.translate(c.x(), c.y());
    t.scale(k, k);
    t.translate(-c.x(), -c.y());
    return t.map(path);
}

} // namespace

ArrowHeadDelegate::ArrowHeadDelegate(ArrowDirection direction, QObject *parent)
    : QAbstractItemDelegate(parent), m_direction(direction)
{
}

QPainterPath ArrowHeadDelegate::createPreviewPath(int type, ArrowDirection direction, const QPointF &start,
                                                  const QPointF &end, double size)
{
    if (type == kPullOutPointer) {
        const QPointF p = direction != End ? end : start;
        const QPointF q = direction != End ? start : end;
        const double r = 1.8 * size;
        QPainterPath dot;
        dot.addEllipse(p, r, r);
        return dot.united(GeneratePullOutTrianglePath(p, q, r / std::sqrt(2.0)));
    }
    GenerateBrokenLinePathParams params;
    params.points = {start, end};
    params.startArrowType = direction == Start ? type : 0;
    params.endArrowType = direction == End ? type : 0;
    params.penStyle = Qt::SolidLine;
    params.width = size;
    params.lineShape = 0;
    params.windingFill = false;
    params.capStyle = Qt::RoundCap;
    params.joinStyle = Qt::RoundJoin;
    return GenerateBrokenLinePath(params);
}

QSize ArrowHeadDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return QSize(70, 30);
}

void ArrowHeadDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const int type = index.model() ? index.data(Qt::UserRole).toInt() : 0;
    QColor colour = option.palette.color(QPalette::Text);
    if (option.state & QStyle::State_Selected) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(ZorStyleTheme::instance()->color("ColorMain"));
        painter->drawRoundedRect(option.rect, 6, 6);
        colour = option.palette.color(QPalette::HighlightedText);
    }
    const QPointF c = option.rect.center();
    const QPainterPath path = createPreviewPath(type, m_direction, c - QPointF(10, 0), c + QPointF(10, 0), 2.6);
    painter->fillPath(fitWidth(path, c, 30), colour);
    painter->restore();
}

ArrowHeadComboBox::ArrowHeadComboBox(ArrowDirection direction, QWidget *parent, ArrowTypeUsage usage)
    : ZorComboBox(parent, 1), m_direction(direction), m_usage(usage)
{
    setItemDelegate(new ArrowHeadDelegate(direction, this));
    ComboBoxWheelSwitcher::Install(this, 40);
    populateArrowTypes();
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ArrowHeadComboBox::onCurrentIndexChanged);
}

void ArrowHeadComboBox::populateArrowTypes()
{
    QList<int> types = {0, 12};
    if (m_usage == WithPullOut)
        types << kPullOutPointer;
    types << 1 << 2 << 3 << 4 << 5 << 6 << 7 << 8 << 9;
    for (int type : qAsConst(types))
        addItem(QString(), type);
}

void ArrowHeadComboBox::setArrowType(int type)
{
    m_arrowType = type;
    const int index = findData(type, Qt::UserRole, Qt::MatchExactly);
    if (index >= 0)
        setCurrentIndex(index);
}

void ArrowHeadComboBox::setArrowDirection(ArrowDirection direction)
{
    if (direction == m_direction)
        return;
    m_direction = direction;
    setItemDelegate(new ArrowHeadDelegate(direction, this));
    update();
}

void ArrowHeadComboBox::onCurrentIndexChanged(int index)
{
    if (index < 0)
        return;
    m_arrowType = itemData(index, Qt::UserRole).toInt();
    emit arrowTypeChanged(m_arrowType);
    update();
}

void ArrowHeadComboBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    painter.setClipRect(field);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF c = field.center();
    const QPainterPath path =
        ArrowHeadDelegate::createPreviewPath(m_arrowType, m_direction, c - QPointF(10, 0), c + QPointF(10, 0), 2.6);
    painter.fillPath(fitWidth(path, c, 20), palette().color(QPalette::Text));
}
