#include "zorcolorblock.h"

#include "zorcolorpalette_p.h"

#include <QConicalGradient>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <cmath>

using namespace ZorColorPaletteDetail;

QColor clacBorderColorAuto(const QColor &color)
{
    int h = 0;
    int s = 0;
    int v = 0;
    int a = 0;
    color.getHsv(&h, &s, &v, &a);
    v = v <= 128 ? v + 50 : v - 50;
    return QColor::fromHsv(h, s, v, a).toRgb();
}

namespace {

QPoint roundedPos(const QMouseEvent *event)
{
    return QPoint(qRound(event->localPos().x()), qRound(event->localPos().y()));
}

QPixmap swatchPixmap(ZorColorPaletteShape shape, const QColor &color, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    ZorColorBlock::paintTo(shape, color, size, false, &painter, false);
    return pixmap;
}

// Runs a move drag once the pointer has left the press point by more than
// `threshold` with only the left button held; true when a drag ran.
template <class MakeMime, class MakeImage>
bool dragWhenMoved(QWidget *source, QMouseEvent *event, const QPoint &pressPos, double threshold, MakeMime mime,
                   MakeImage image)
{
    if (event->buttons() != Qt::LeftButton || (roundedPos(event) - pressPos).manhattanLength() <= threshold)
        return false;
    auto *drag = new QDrag(source);
    drag->setMimeData(mime());
    drag->setPixmap(image());
    drag->exec(Qt::MoveAction);
    return true;
}

void fillShape(QPainter *painter, ZorColorPaletteShape shape, const QRectF &rect, double radius)
{
    if (shape == ZorColorPaletteCircle)
        painter->drawEllipse(rect);
    else
        painter->drawRoundedRect(rect, radius, radius);
}

} // namespace

void ZorColorBlock::paintTo(ZorColorPaletteShape shape, const QColor &color, int size, bool hovered,
                            QPainter *painter, bool noMargin)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QColor border = clacBorderColorAuto(color);
    const double m = noMargin ? 0 : std::round(size * (hovered ? 0.03 : 0.11));
    const double e = hovered ? 2 : 1;
    const QRectF outer(m, m, size - 2 * m, size - 2 * m);
    const double r = size * 0.25;
    painter->setPen(Qt::NoPen);
    painter->setBrush(border);
    fillShape(painter, shape, outer, r);

    const QRectF inner = outer.adjusted(e, e, -e, -e);
    const double innerRadius = outer.width() > 0 ? inner.width() / outer.width() * r : 0;
    if (color.alpha() == 255) {
        painter->setBrush(color);
        fillShape(painter, shape, inner, innerRadius);
        painter->restore();
        return;
    }
    const double mid = inner.left() + inner.width() * 0.5;
    QColor opaque = color;
    opaque.setAlpha(255);
    QPainterPath left;
    QPainterPath right;
    if (shape == ZorColorPaletteCircle) {
        left.moveTo(mid, inner.top());
        left.arcTo(inner, 90, 180);
        left.closeSubpath();
        right.moveTo(mid, inner.top());
        right.arcTo(inner, 90, -180);
        right.closeSubpath();
    } else {
        QPainterPath rounded;
        rounded.addRoundedRect(inner, innerRadius, innerRadius);
        QPainterPath leftRect;
        leftRect.addRect(QRectF(inner.left(), inner.top(), mid - inner.left(), inner.height()));
        QPainterPath rightRect;
        rightRect.addRect(QRectF(mid, inner.top(), inner.right() - mid, inner.height()));
        left = rounded.intersected(leftRect);
        right = rounded.intersected(rightRect);
    }
    painter->fillPath(left, opaque);
    painter->setClipPath(right);
    painter->fillPath(right, ZorColorPalette::getTranstiledBrush(int(size * 0.25)));
    painter->fillPath(right, color);
    painter->restore();
}

ZorColorBlock::ZorColorBlock(int index, const QColor &color, ZorColorPaletteShape shape, QWidget *parent)
    : QWidget(parent)
    , m_color(color)
    , m_index(index)
    , m_palette(parent ? qobject_cast<ZorColorPalette *>(parent->parentWidget()) : nullptr)
    , m_shape(shape)
{
    setFixedSize(22, 22);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAcceptDrops(true);
}

void ZorColorBlock::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void ZorColorBlock::setBlockWidth(int width)
{
    m_width = width;
    setFixedSize(width, width);
}

QMimeData *ZorColorBlock::createMimeData() const
{
    auto *mime = new QMimeData;
    mime->setText(m_color.name(QColor::HexArgb));
    mime->setData(kIndexFormat, QByteArray(1, char(qint8(m_index))));
    if (m_palette)
        mime->setData(kPaletteFormat, QByteArray::number(m_palette->dragId()));
    return mime;
}

void ZorColorBlock::mousePressEvent(QMouseEvent *event)
{
    m_pressPos = roundedPos(event);
    m_dragged = false;
}

void ZorColorBlock::mouseMoveEvent(QMouseEvent *event)
{
    if (dragWhenMoved(this, event, m_pressPos, m_width * 0.3, [this] { return createMimeData(); },
                      [this] { return swatchPixmap(m_shape, m_color, m_width); }))
        m_dragged = true;
}

void ZorColorBlock::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_palette)
        return;
    const QString title = tr("Choose Color");
    if (m_palette->mode() == 1) {
        bool cancelled = true;
        const QColor chosen =
            getColorByDialog(m_color, this, title, {}, QColorDialog::ShowAlphaChannel, &cancelled);
        if (!cancelled)
            m_palette->setWaitingColor(m_index, chosen);
        return;
    }
    if (m_dragged || event->button() != Qt::LeftButton)
        return;
    if (event->modifiers() == Qt::ControlModifier) {
        const int index = m_index;
        ZorColorPalette *palette = m_palette;
        const QColor chosen = getColorByDialog(
            m_color, this, title,
            [palette, index, this](const QColor &color) {
                palette->setWaitingColor(index, color);
                palette->setMainColor(m_color, true);
            },
            QColorDialog::ShowAlphaChannel, nullptr);
        m_palette->setWaitingColor(m_index, chosen);
        m_palette->setMainColor(m_color, true);
        return;
    }
    if (event->modifiers() == Qt::NoModifier)
        m_palette->setMainColor(m_color, true);
}

void ZorColorBlock::enterEvent(QEvent *)
{
    m_hovered = true;
    update();
}

void ZorColorBlock::leaveEvent(QEvent *)
{
    m_hovered = false;
    update();
}

void ZorColorBlock::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintTo(m_shape, m_color, m_width, m_hovered, &painter, false);
}

void ZorColorBlock::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *mime = event->mimeData();
    int index = -1;
    const IndexDrag kind = indexDragFrom(mime, m_palette, &index);
    const bool acceptable = droppedColor(mime).isValid()
                            && (kind == IndexDrag::None || (kind == IndexDrag::Valid && index != m_index));
    if (!acceptable) {
        event->ignore();
        return;
    }
    m_hovered = true;
    update();
    event->acceptProposedAction();
}

void ZorColorBlock::dragLeaveEvent(QDragLeaveEvent *)
{
    m_hovered = false;
    update();
}

void ZorColorBlock::dropEvent(QDropEvent *event)
{
    const QMimeData *mime = event->mimeData();
    const QColor color = droppedColor(mime);
    if (!color.isValid() || !m_palette) {
        event->ignore();
        return;
    }
    int index = -1;
    switch (indexDragFrom(mime, m_palette, &index)) {
    case IndexDrag::Valid:
        m_palette->exchangeColor(m_index, index);
        event->acceptProposedAction();
        return;
    case IndexDrag::Malformed:
        event->ignore();
        return;
    case IndexDrag::None:
        m_palette->setWaitingColor(m_index, color);
        event->acceptProposedAction();
        return;
    }
}

ZorColorBlockMain::ZorColorBlockMain(ZorColorPaletteShape shape, const QColor &color, int size,
                                     ZorColorPalette *palette)
    : QWidget(palette)
    , m_color(color)
    , m_size(size)
    , m_palette(palette)
    , m_shape(shape)
{
    setFixedSize(size, size);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAcceptDrops(true);
    setToolTip(tr("Click to set color, wheel to adjust opacity, Ctrl+wheel to adjust brightness"));
}

void ZorColorBlockMain::setColor(const QColor &color)
{
    m_color = color;
    update();
}

QMimeData *ZorColorBlockMain::createMimeData() const
{
    auto *mime = new QMimeData;
    mime->setText(m_color.name(QColor::HexArgb));
    mime->setData(kMainFormat, m_color.name(QColor::HexRgb).toUtf8());
    return mime;
}

void ZorColorBlockMain::mousePressEvent(QMouseEvent *event)
{
    m_dragged = false;
    m_pressPos = roundedPos(event);
}

void ZorColorBlockMain::mouseMoveEvent(QMouseEvent *event)
{
    if (dragWhenMoved(this, event, m_pressPos, m_size * 0.3, [this] { return createMimeData(); },
                      [this] { return swatchPixmap(m_shape, m_color, m_size); }))
        m_dragged = true;
}

void ZorColorBlockMain::mouseReleaseEvent(QMouseEvent *)
{
    if (m_dragged)
        return;
    ZorColorPalette *palette = m_palette;
    const QColor chosen = getColorByDialog(
        m_color, this, tr("Choose Color"), [palette](const QColor &color) { palette->setMainColor(color, true); },
        QColorDialog::ShowAlphaChannel, nullptr);
    if (chosen.isValid())
        m_palette->setMainColor(chosen, true);
}

void ZorColorBlockMain::wheelEvent(QWheelEvent *event)
{
    event->accept();
    const bool up = event->angleDelta().y() > 0;
    QColor color = m_color;
    if (event->modifiers() == Qt::NoModifier) {
        if (up && color.alphaF() <= 0.95)
            color.setAlphaF(color.alphaF() + 0.05);
        else if (!up && color.alphaF() >= 0.1)
            color.setAlphaF(color.alphaF() - 0.05);
    } else if (event->modifiers() == Qt::ControlModifier) {
        double h = 0;
        double s = 0;
        double l = 0;
        double a = 0;
        color.getHslF(&h, &s, &l, &a);
        if (up && l <= 0.95)
            l += 0.05;
        else if (!up && l >= 0.1)
            l -= 0.05;
        color = QColor::fromHslF(h, s, l, a).toRgb();
    } else {
        return;
    }
    m_palette->setMainColor(color, true);
}

void ZorColorBlockMain::enterEvent(QEvent *)
{
    m_hovered = true;
    update();
}

void ZorColorBlockMain::leaveEvent(QEvent *)
{
    m_hovered = false;
    update();
}

void ZorColorBlockMain::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const int ring = qRound(m_size * 0.06);
    const int gap = qRound(m_size * 0.05);
    if (m_ring.isNull() || m_ring.size() != QSize(m_size, m_size) || ring != m_ringWidth || gap != m_ringGap) {
        m_ring = QPixmap(m_size, m_size);
        m_ring.fill(Qt::transparent);
        QPainter ringPainter(&m_ring);
        ringPainter.setRenderHint(QPainter::Antialiasing);
        QConicalGradient gradient(m_size / 2.0, m_size / 2.0, 0);
        const double stops[] = {0, 0.166, 0.333, 0.5, 0.666, 0.833, 1};
        const int hues[] = {0, 60, 120, 180, 240, 300, 0};
        for (int i = 0; i < 7; ++i)
            gradient.setColorAt(stops[i], QColor::fromHsv(hues[i], 200, 255));
        ringPainter.setPen(Qt::NoPen);
        ringPainter.setBrush(gradient);
        fillShape(&ringPainter, m_shape, QRectF(0, 0, m_size, m_size), m_size * 0.25);
        ringPainter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        ringPainter.setBrush(Qt::black);
        const QRectF inner(ring, ring, m_size - 2 * ring, m_size - 2 * ring);
        fillShape(&ringPainter, m_shape, inner, inner.width() / 4);
        m_ringWidth = ring;
        m_ringGap = gap;
    }
    painter.drawPixmap(0, 0, m_ring);
    const int offset = ring + gap;
    painter.translate(offset, offset);
    ZorColorBlock::paintTo(m_shape, m_color, m_size - 2 * offset, m_hovered, &painter, true);
}

void ZorColorBlockMain::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *mime = event->mimeData();
    if (!droppedColor(mime).isValid() || mime->hasFormat(kMainFormat)) {
        event->ignore();
        return;
    }
    m_hovered = true;
    update();
    event->acceptProposedAction();
}

void ZorColorBlockMain::dragLeaveEvent(QDragLeaveEvent *event)
{
    event->ignore();
    m_hovered = false;
    update();
}

void ZorColorBlockMain::dropEvent(QDropEvent *event)
{
    const QMimeData *mime = event->mimeData();
    const QColor color = droppedColor(mime);
    if (!color.isValid() || mime->hasFormat(kMainFormat)) {
        event->ignore();
        return;
    }
    m_palette->setMainColor(color, true);
    event->acceptProposedAction();
}
