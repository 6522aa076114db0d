#include "captureprops.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// The ellipsis glyph, standing for the toolbar's other buttons.
constexpr ushort kMoreGlyph = 0xE65C;

} // namespace

CaptureSelectionOverlay::CaptureSelectionOverlay(QWidget *parent)
    : ZorWidget2::BaseWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QColor CaptureSelectionOverlay::recognitionColor()
{
    return QColor(0x33, 0x88, 0xFF);
}

void CaptureSelectionOverlay::setDimensionsVisible(bool visible)
{
    dimensionsVisible = visible;
    update();
}

void CaptureSelectionOverlay::setSelectionStyle(double borderWidth, bool accentBorder)
{
    border = std::isnan(borderWidth) || borderWidth < 0 ? 0.0 : borderWidth;
    accent = accentBorder;
    update();
}

void CaptureSelectionOverlay::setFrame(const QRectF &rect, double maskOpacity, double selectionOpacity)
{
    const double mask = std::clamp(maskOpacity, 0.0, 1.0);
    const double shown = std::clamp(selectionOpacity, 0.0, 1.0);
    if (rect == selectionRect && mask == maskAlpha && shown == selectionAlpha)
        return;
    selectionRect = rect;
    maskAlpha = mask;
    selectionAlpha = shown;
    update();
}

void CaptureSelectionOverlay::paintEvent(QPaintEvent *)
{
    if (maskAlpha == 0 && selectionAlpha == 0)
        return;
    const double r = PixelRatio();
    const QRectF area(0, 0, width(), height());
    QPainter painter(this);
    QPainterPath clip;
    clip.addRoundedRect(area, 12 * r, 12 * r);
    painter.setClipPath(clip);

    const QRectF scaled(selectionRect.x() * r, selectionRect.y() * r, selectionRect.width() * r,
                        selectionRect.height() * r);
    QRectF inside = scaled.intersected(area);
    if (inside.isEmpty())
        inside = QRectF();
    const QColor maskColour(0, 0, 0, 120);
    painter.setOpacity(maskAlpha * sceneEnabledFactor(this));
    painter.fillRect(QRectF(0, 0, area.width(), inside.top()), maskColour);
    painter.fillRect(QRectF(0, inside.top(), inside.left(), inside.height()), maskColour);
    painter.fillRect(QRectF(inside.right(), inside.top(), area.width() - inside.right(), inside.height()), maskColour);
    painter.fillRect(QRectF(0, inside.bottom(), area.width(), area.height() - inside.bottom()), maskColour);

    if (selectionAlpha == 0)
        return;
    painter.setOpacity(selectionAlpha * sceneEnabledFactor(this));
    const double penWidth = border * r;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(accent ? ColorTheme().accent : recognitionColor(), penWidth, Qt::SolidLine, Qt::SquareCap,
                        Qt::MiterJoin));
    if (penWidth > 0)
        painter.drawRect(scaled.adjusted(penWidth / 2, penWidth / 2, -penWidth / 2, -penWidth / 2));
    if (dimensionsVisible)
        paintSizeLabel(painter, scaled, r);
}

void CaptureSelectionOverlay::paintSizeLabel(QPainter &painter, const QRectF &scaled, double r)
{
    QFont labelFont = font();
    labelFont.setPixelSize(std::max(1, sceneRound(11 * r)));
    labelFont.setWeight(QFont::Medium);
    const QString text = tr("%1 x %2")
                             .arg(sceneRound(selectionRect.width()))
                             .arg(sceneRound(selectionRect.height()));
    const QFontMetricsF metrics(labelFont, this);
    const double labelWidth = metrics.horizontalAdvance(text) + 20 * r;
    const double labelHeight = std::max(metrics.height() + 8 * r, 24 * r);
    const double x = std::max(0.0, std::min(scaled.left(), width() - labelWidth));
    const double y = std::max(0.0, scaled.top() - labelHeight - 6 * r);
    const QRectF label(x, y, labelWidth, labelHeight);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(recognitionColor());
    painter.drawRoundedRect(label, 4 * r, 4 * r);
    painter.setFont(labelFont);
    painter.setPen(Qt::white);
    painter.drawText(label, Qt::AlignCenter, text);
}

void CaptureSelectionOverlay::changeEvent(QEvent *event)
{
    ZorWidget2::BaseWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LanguageChange)
        update();
}

SelectionToolbar::SelectionToolbar(QChar action, QWidget *parent)
    : SceneGraphic(parent)
    , actionGlyph(action)
{
}

void SelectionToolbar::setAction(QChar action)
{
    if (action == actionGlyph)
        return;
    actionGlyph = action;
    invalidateGraphic();
}

void SelectionToolbar::setLabel(const QString &label)
{
    if (label == labelText)
        return;
    labelText = label;
    invalidateGraphic();
    updateGeometry();
    Q_EMIT sigSizeHintChanged();
}

void SelectionToolbar::setCompact(bool isCompact)
{
    if (isCompact == compact)
        return;
    compact = isCompact;
    invalidateGraphic();
    Q_EMIT sigSizeHintChanged();
}

void SelectionToolbar::setPressed(double pressed)
{
    if (pressed == pressedValue)
        return;
    pressedValue = pressed;
    invalidateGraphic();
}

QPointF SelectionToolbar::actionCenter() const
{
    const QSizeF size = logicalSize();
    return QPointF(labelText.isEmpty() ? size.width() / 2 : size.width() - 26, size.height() / 2);
}

QSizeF SelectionToolbar::logicalSize() const
{
    const QFontMetricsF metrics(labelFont());
    const double width = labelText.isEmpty() ? (compact ? 132.0 : 156.0)
                                             : std::max(156.0, metrics.horizontalAdvance(labelText) + 68);
    return QSizeF(width, std::max(40.0, metrics.height() + 16));
}

void SelectionToolbar::paintGraphic(QPainter &painter)
{
    const ZorWidget2::SemanticTheme &theme = ColorTheme();
    const QSizeF size = logicalSize();
    const QPointF centre = actionCenter();
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.surface);
    painter.drawRoundedRect(QRectF(QPointF(0, 0), size), 8, 8);
    const QRectF button(centre.x() - 20, centre.y() - 16, 40, 32);
    painter.setBrush(theme.accentSoft);
    painter.drawRoundedRect(button, 6, 6);
    if (pressedValue > 0) {
        painter.save();
        painter.setOpacity(pressedValue * 0.15);
        painter.setBrush(theme.accent);
        painter.drawRoundedRect(button, 6, 6);
        painter.restore();
    }
    drawIcon(painter, QRectF(centre.x() - 12, centre.y() - 12, 24, 24), actionGlyph, theme.foreground);
    if (!labelText.isEmpty()) {
        painter.setFont(labelFont());
        painter.setPen(theme.foreground);
        painter.drawText(QRectF(12, 0, size.width() - 64, size.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         labelText);
        return;
    }
    drawIcon(painter, QRectF(10, centre.y() - 10, 20, 20), QChar(kMoreGlyph), theme.muted);
    drawIcon(painter, QRectF(size.width() - 30, centre.y() - 10, 20, 20), QChar(kMoreGlyph), theme.muted);
}
