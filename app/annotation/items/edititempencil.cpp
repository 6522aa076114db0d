#include "edititempencil.h"

#include "edititemmeta.h"
#include "marklineconfigs.h"
#include "trigeredititemunredo.h"
#include "trigergraphiceditmanage.h"
#include "zorsettings.h"

#include <QGraphicsSceneWheelEvent>
#include <QPainter>
#include <QPixmap>

#include <cmath>

namespace {
const QString kPencil = QStringLiteral("Pencil");
constexpr int kCursorMargin = 22;
constexpr int kTickLength = 6;
}

EditItemPencil::EditItemPencil(const QPointF &point, TrigerGraphicEditManage *manager)
    : EditItemCustom(point, kPencil, manager)
{
    onConfigUpdate();
}

EditItemPencil::EditItemPencil(QMap<QString, QVariant> &params, TrigerGraphicEditManage *manager)
    : EditItemCustom(params, manager)
{
}

void EditItemPencil::onConfigUpdate()
{
    const MarkPencilConfig &config = MarkPencilConfigApp;
    const double width = qMin(config.penWidth, double(gSet.markMaxPencilWidth));
    setParamsPen(QPen(QBrush(config.color()), width, Qt::PenStyle(config.penStyle), Qt::RoundCap, Qt::RoundJoin));
    if (!pathIsEmpty())
        update();
    else
        update(dirtyRect().adjusted(-width, -width, width, width));
}

void EditItemPencil::coverConfig()
{
    MarkPencilConfig &config = MarkPencilConfigApp;
    const QPen pen = getParamsPen();
    config.setPenWidth(pen.widthF());
    config.setColor(pen.color());
    config.setPenStyle(int(pen.style()));
}

void EditItemPencil::onCtrlWheelEvent(QGraphicsSceneWheelEvent *event)
{
    stepPenOpacityByWheel(event, getParamsPen(), [this](const QPen &pen) { setParamsPen(pen); });
}

void EditItemPencil::fillEditItemMeta(EditItemMeta *meta)
{
    meta->create = [](TrigerGraphicEditManage *session, const QPointF &pos) -> EditItem * {
        return new EditItemPencil(pos, session);
    };
    meta->createByData = [](QMap<QString, QVariant> &params, TrigerGraphicEditManage *session) -> EditItem * {
        return new EditItemPencil(params, session);
    };
}

void PencilCursor::refreshCursor(double width, const QColor &color)
{
    if (width == mWidth && color == mColor)
        return;
    mWidth = width;
    mColor = color;
    const QPixmap pixmap = buildPixmap(width, color, gSet.markPencilCursorType);
    mCursor = QCursor(pixmap, pixmap.width() / 2, pixmap.height() / 2);
    ++mBuildCount;
}

QPixmap PencilCursor::buildPixmap(double width, const QColor &color, int cursorType)
{
    const int side = int(std::lround(width + kCursorMargin));
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Light pens get a dark outline so that the cursor stays visible.
    const QColor outline = color.lightnessF() > 0.75 ? QColor(30, 30, 30, 128) : QColor(255, 255, 255, 128);
    painter.setBrush(color);
    painter.setPen(QPen(outline, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    const QPointF m(side / 2.0, side / 2.0);
    if (cursorType & 2)
        painter.drawEllipse(m, width / 2, width / 2);
    if (cursorType & 1) {
        const QLineF ticks[] = {{m.x(), 0, m.x(), double(kTickLength)},
                                {0, m.y(), double(kTickLength), m.y()},
                                {m.x(), double(side - kTickLength), m.x(), double(side)},
                                {double(side - kTickLength), m.y(), double(side), m.y()}};
        painter.setPen(QPen(outline, 5, Qt::SolidLine, Qt::RoundCap));
        painter.drawLines(ticks, 4);
        painter.setPen(QPen(color, 3, Qt::SolidLine, Qt::RoundCap));
        painter.drawLines(ticks, 4);
    }
    return pixmap;
}
