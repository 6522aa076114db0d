#include "recordingprops.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace {

constexpr ushort kCopyGlyph = 0xE607;
constexpr ushort kStopGlyph = 0xE692;
constexpr ushort kRecordGlyph = 0xE62F;
constexpr ushort kPauseGlyph = 0xE622;
constexpr ushort kPlayGlyph = 0xE624;
constexpr ushort kCloseGlyph = 0xE62E;
constexpr ushort kLogoGlyph = 0xE6AC;

const QString kMouseBody = QStringLiteral(":/ZorbelTutorial/Animation/scroll_mouse_body.svg");
const QString kLongTable = QStringLiteral(":/ZorbelTutorial/Animation/long_shot_table.svg");

// Stored value and new value differ, NaN counting as different.
bool changed(double stored, double value)
{
    return std::isnan(stored) || std::isnan(value) || stored != value;
}

QPen framePen(const QColor &colour, double width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

} // namespace

RecordingToolbar::RecordingToolbar(bool isPlayback, QWidget *parent)
    : SceneGraphic(parent)
    , playback(isPlayback)
{
}

QString RecordingToolbar::timerText(int seconds) const
{
    // Minutes carry, so a long recording reads 02:05 rather than 00:125.
    const int clamped = std::max(0, seconds);
    const QString base = tr("%1:%2")
                             .arg(clamped / 60, 2, 10, QLatin1Char('0'))
                             .arg(clamped % 60, 2, 10, QLatin1Char('0'));
    if (!playback)
        return base;
    return tr("%1 / %2").arg(base, tr("00:03"));
}

void RecordingToolbar::setFrame(int seconds, bool isActive, double progress)
{
    if (seconds == secondsValue && isActive == active && progress == progressValue)
        return;
    secondsValue = seconds;
    active = isActive;
    progressValue = progress;
    invalidateGraphic();
}

double RecordingToolbar::knobLeft(double progress, double width)
{
    return std::max(0.0, std::min(progress * width - 4, width - 8));
}

QSizeF RecordingToolbar::logicalSize() const
{
    const QFontMetricsF metrics(timerFont());
    double widest = 0;
    for (int second = 0; second <= 3; ++second)
        widest = std::max(widest, metrics.horizontalAdvance(timerText(second)));
    const double width = playback ? std::max(widest + 108, 228.0) : std::max(widest + 76, 126.0);
    const double height = std::max(metrics.height() + 16, 40.0) + (playback ? 10 : 0);
    return QSizeF(width, height);
}

void RecordingToolbar::paintGraphic(QPainter &painter)
{
    const ZorWidget2::SemanticTheme &theme = ColorTheme();
    const QSizeF size = logicalSize();
    const double w = size.width();
    const double t = playback ? 10 : 0;
    const double b = size.height() - t;
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.surface);
    painter.drawRoundedRect(QRectF(0, t, w, b), 8, 8);
    painter.setBrush(playback ? theme.surfaceQuaternary : theme.dangerSoft);
    painter.drawRoundedRect(QRectF(w - 48, t + 4, 40, b - 8), 6, 6);
    const QRectF rightGlyph(w - 40, t + b / 2 - 12, 24, 24);
    if (playback) {
        drawIcon(painter, rightGlyph, QChar(kCopyGlyph), theme.foreground);
        painter.setBrush(theme.accentSoft);
        painter.drawRoundedRect(QRectF(8, t + 4, 40, b - 8), 6, 6);
        drawIcon(painter, QRectF(16, t + b / 2 - 12, 24, 24), QChar(active ? kPauseGlyph : kPlayGlyph), theme.danger);
        painter.setBrush(theme.surfaceQuaternary);
        painter.drawRoundedRect(QRectF(0, 1, w, 4), 2, 2);
        painter.setBrush(theme.accent);
        painter.drawRoundedRect(QRectF(0, 1, progressValue * w, 4), 2, 2);
        painter.drawRoundedRect(QRectF(knobLeft(progressValue, w), 0, 8, 8), 4, 4);
    } else {
        drawIcon(painter, rightGlyph, QChar(active ? kStopGlyph : kRecordGlyph), theme.danger);
        painter.fillRect(QRectF(w - 60, t + 10, 1, b - 20), theme.divider);
    }
    const double x0 = playback ? 54 : 10;
    painter.setFont(timerFont());
    painter.setPen(theme.foreground);
    painter.drawText(QRectF(x0, t, w - x0 - 54, b), Qt::AlignCenter, timerText(secondsValue));
}

ScrollMouse::ScrollMouse(QWidget *parent)
    : SceneGraphic(parent)
{
}

void ScrollMouse::setWheelPosition(double position)
{
    if (!changed(wheel, position))
        return;
    wheel = position;
    invalidateGraphic();
}

void ScrollMouse::onThemeChanged()
{
    renderer.load(QByteArray());
    SceneGraphic::onThemeChanged();
}

void ScrollMouse::paintGraphic(QPainter &painter)
{
    if (!renderer.isValid())
        renderer.load(TutorialArtwork::ThemedSvg(kMouseBody, ColorTheme()));
    if (renderer.isValid())
        renderer.render(&painter, QRectF(0, 0, 42, 58));
    painter.setPen(Qt::NoPen);
    painter.setBrush(ColorTheme().accent);
    painter.drawEllipse(QRectF(18.5, wheel, 5, 9));
}

ScrollingTable::ScrollingTable(bool isThumbnail, QWidget *parent)
    : SceneGraphic(parent)
    , thumbnail(isThumbnail)
{
}

void ScrollingTable::setScrollOffset(double value)
{
    if (!changed(offset, value))
        return;
    offset = value;
    invalidateGraphic();
}

QSizeF ScrollingTable::logicalSize() const
{
    return thumbnail ? QSizeF(76, 214) : QSizeF(292, 220);
}

void ScrollingTable::onPixelRatioChanged()
{
    table = QPixmap();
    SceneGraphic::onPixelRatioChanged();
}

void ScrollingTable::onThemeChanged()
{
    table = QPixmap();
    SceneGraphic::onThemeChanged();
}

void ScrollingTable::paintGraphic(QPainter &painter)
{
    const ZorWidget2::SemanticTheme &theme = ColorTheme();
    // Rasterised once per theme and resolution; scrolling only blits it.
    const double q = painter.device()->devicePixelRatioF() * PixelRatio();
    if (table.isNull() || !qFuzzyCompare(table.devicePixelRatioF(), q)) {
        table = QPixmap(sceneRound(292 * q), sceneRound(660 * q));
        table.setDevicePixelRatio(q);
        table.fill(Qt::transparent);
        QSvgRenderer renderer(TutorialArtwork::ThemedSvg(kLongTable, theme));
        if (renderer.isValid()) {
            QPainter tablePainter(&table);
            renderer.render(&tablePainter, QRectF(0, 0, 292, 660));
        }
    }
    const double w = width() / PixelRatio();
    const double h = height() / PixelRatio();
    painter.fillRect(QRectF(0, 0, w, h), theme.surface);
    if (thumbnail)
        painter.drawPixmap(QRectF(2, 2, 72, 250), table, QRectF(table.rect()));
    else
        painter.drawPixmap(QPointF(0, offset), table);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(framePen(thumbnail ? theme.success : theme.accent, 3));
    painter.drawRect(QRectF(1.5, 1.5, w - 3, h - 3));
}

FloatingBallSurface::FloatingBallSurface(Part part, QWidget *parent)
    : SceneGraphic(parent)
    , surfacePart(part)
{
}

void FloatingBallSurface::setHighlight(double x, double opacity)
{
    if (x == highlightX && opacity == highlightOpacity)
        return;
    highlightX = x;
    highlightOpacity = opacity;
    invalidateGraphic();
}

QRectF FloatingBallSurface::highlightRect() const
{
    return QRectF(highlightX + 6, 6, 32, 32);
}

QSizeF FloatingBallSurface::logicalSize() const
{
    switch (surfacePart) {
    case Ball:
        return QSizeF(52, 52);
    case Toolbar:
        return QSizeF(168, 44);
    default:
        return QSizeF(12, 12);
    }
}

void FloatingBallSurface::paintGraphic(QPainter &painter)
{
    const ZorWidget2::SemanticTheme &theme = ColorTheme();
    if (surfacePart != Ball && surfacePart != Toolbar) {
        drawIcon(painter, QRectF(0, 0, 12, 12), QChar(kCloseGlyph), theme.muted);
        return;
    }
    const QSizeF size = logicalSize();
    const double radius = surfacePart == Ball ? 12 : 8;
    painter.setPen(framePen(theme.divider, 1));
    painter.setBrush(theme.surface);
    painter.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), radius, radius);
    if (surfacePart == Ball) {
        drawIcon(painter, QRectF(8, 8, 36, 36), QChar(kLogoGlyph), theme.accent);
        return;
    }
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setOpacity(highlightOpacity);
    painter.setBrush(theme.accentSoft);
    painter.drawRoundedRect(highlightRect(), 6, 6);
    painter.restore();
    const ushort tools[] = {0xE69C, 0xE617, 0xE69E, 0xE65C};
    for (int i = 0; i < 4; ++i)
        drawIcon(painter, QRectF(10 + 40 * i, 10, 24, 24), QChar(tools[i]), theme.foreground);
}
