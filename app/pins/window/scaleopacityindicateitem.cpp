#include "scaleopacityindicateitem.h"

#include "sceneexport.h"
#include "zorfontfamilies.h"

#include <QFontMetrics>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>

#include <algorithm>
#include <cmath>

ScaleOpacityIndicateItem::ScaleOpacityIndicateItem(QGraphicsItem *parent)
    : QGraphicsItem(parent)
{
    setFlag(QGraphicsItem::ItemIgnoresTransformations);
    setZValue(kZValue);
    m_hideTimer.setSingleShot(true);
    connect(&m_hideTimer, &QTimer::timeout, this, &ScaleOpacityIndicateItem::onFrameRefresh);
    hide();
}

QString ScaleOpacityIndicateItem::percentText(double value)
{
    value = std::min(value, 99.99);
    const double percent = value > 0 ? 100.0 * value : 0.0;
    const long rounded = std::lround(std::floor(percent + 0.5));
    return rounded < 9999 ? QString::number(rounded) : QStringLiteral(">9999");
}

QString ScaleOpacityIndicateItem::scaleText(double scale)
{
    return tr("Scale: %1%").arg(percentText(scale));
}

QString ScaleOpacityIndicateItem::opacityText(double opacity)
{
    return tr("Opacity: %1%").arg(percentText(opacity));
}

void ScaleOpacityIndicateItem::setScaleVal(double scale)
{
    showTips(scaleText(scale), kShowMs);
}

void ScaleOpacityIndicateItem::setOpacityVal(double opacity)
{
    showTips(opacityText(opacity), kShowMs);
}

void ScaleOpacityIndicateItem::setOpacityAndsetScaleVal(double opacity, double scale)
{
    showTips(scaleText(scale) + QLatin1Char('\n') + opacityText(opacity), kShowMs);
}

void ScaleOpacityIndicateItem::showTips(const QString &text, int ms)
{
    m_tip = text;
    genText();
    show();
    update();
    m_hideTimer.start(ms);
}

void ScaleOpacityIndicateItem::clearTips()
{
    m_hideTimer.stop();
    hide();
    m_tip.clear();
    m_text.clear();
}

void ScaleOpacityIndicateItem::onFrameRefresh()
{
    clearTips();
}

void ScaleOpacityIndicateItem::setPixelRatio(double ratio)
{
    ratio = std::clamp(ratio, 0.5, 4.0);
    if (std::fabs(ratio - m_pixelRatio) <= 0.01)
        return;
    m_pixelRatio = ratio;
    clearTips();
}

void ScaleOpacityIndicateItem::genText()
{
    prepareGeometryChange();
    m_font.setFamily(GetDefaultFontFamily());
    m_font.setPixelSize(int(std::lround(13 * m_pixelRatio)));
    m_text = m_tip;
    const int pad = int(std::lround(m_padding * m_pixelRatio));
    const QFontMetrics metrics(m_font);
    const QStringList lines = m_text.split(QLatin1Char('\n'));
    int widest = 0;
    for (const QString &line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    m_box = QRectF(0, 0, widest + 4 * pad, metrics.height() * lines.size() + 2 * pad);
}

QRectF ScaleOpacityIndicateItem::boundingRect() const
{
    return m_box;
}

void ScaleOpacityIndicateItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (m_tip.isEmpty() || !scene() || (QPainterFlag::getPaintFlags(scene()) & QPainterFlag::NoOverlayItems))
        return;
    const QList<QGraphicsView *> views = scene()->views();
    if (!views.isEmpty()) {
        const QPointF corner = views.first()->mapToScene(QPoint(0, 0));
        if (corner != pos())
            setPos(corner);
    }
    QPen pen(Qt::white, std::max(m_pixelRatio, 1.0), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter->setPen(pen);
    painter->setBrush(QColor(0, 0, 0, 180));
    painter->drawRect(m_box);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setFont(m_font);
    painter->drawText(m_box, Qt::AlignCenter, m_text);
}
