#include "pinprops.h"

#include <QFontMetricsF>
#include <QSvgRenderer>

#include <algorithm>

namespace {

constexpr ushort kCopyGlyph = 0xE607;
constexpr ushort kImageGlyph = 0xE635;
constexpr ushort kFileGlyph = 0xE682;
constexpr ushort kTextGlyph = 0xF307;

const QString kAppWindow = QStringLiteral(":/ZorbelTutorial/Animation/app_window.svg");
const QString kClipboardImage = QStringLiteral(":/ZorbelTutorial/Animation/clipboard_image.svg");

QPen outlinePen(const QColor &colour, double width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

} // namespace

PinnedSurface::PinnedSurface(QWidget *parent)
    : SceneGraphic(parent)
{
}

void PinnedSurface::setGlow(double glow)
{
    if (glow == glowValue)
        return;
    glowValue = glow;
    invalidateGraphic();
}

void PinnedSurface::onPixelRatioChanged()
{
    artwork = QPixmap();
    SceneGraphic::onPixelRatioChanged();
}

void PinnedSurface::onThemeChanged()
{
    artwork = QPixmap();
    SceneGraphic::onThemeChanged();
}

void PinnedSurface::paintGraphic(QPainter &painter)
{
    const QRectF image(20, 20, 200, 120);
    // The artwork is drawn once per resolution and theme; a glow change
    // only blends these ready parts again.
    const double s = PixelRatio() * devicePixelRatioF();
    const QSize pixels(sceneRound(200 * s), sceneRound(120 * s));
    if (artwork.isNull() || artwork.size() != pixels) {
        artwork = QPixmap(pixels);
        artwork.fill(Qt::transparent);
        QSvgRenderer renderer(TutorialArtwork::ThemedSvg(kAppWindow, ColorTheme()));
        if (renderer.isValid()) {
            renderer.setViewBox(QRectF(76, 84, 200, 120));
            QPainter artworkPainter(&artwork);
            renderer.render(&artworkPainter, QRectF(QPointF(0, 0), QSizeF(pixels)));
        }
    }
    QColor halo = ColorTheme().accent;
    halo.setAlpha(100);
    painter.save();
    painter.setOpacity(glowValue);
    DrawRoundedRectShadow(&painter, shadowCache, image, 0, 14, halo, 0);
    painter.restore();
    painter.drawPixmap(image, artwork, QRectF(artwork.rect()));
    painter.save();
    painter.setOpacity(glowValue);
    painter.setPen(outlinePen(ColorTheme().accent, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(21, 21, 198, 118));
    painter.restore();
}

ClipboardTypes::ClipboardTypes(bool isPanel, QWidget *parent)
    : SceneGraphic(parent)
    , panel(isPanel)
{
}

void ClipboardTypes::setSelected(int index)
{
    if (index == selectedIndex)
        return;
    selectedIndex = index;
    invalidateGraphic();
}

QStringList ClipboardTypes::labels() const
{
    return {tr("Image"), tr("Color"), tr("File"), tr("Text")};
}

double ClipboardTypes::itemWidth() const
{
    const QFontMetricsF metrics(labelFont());
    double width = 60;
    for (const QString &label : labels())
        width = std::max(width, metrics.horizontalAdvance(label) + 20);
    if (panel)
        width = std::max(width, (QFontMetricsF(titleFont()).horizontalAdvance(tr("Clipboard content")) + 64) / 4);
    return width;
}

QSizeF ClipboardTypes::logicalSize() const
{
    const double extra = std::max(QFontMetricsF(titleFont()).height() - 18, 0.0);
    const double items = 4 * itemWidth();
    return panel ? QSizeF(items + 40, 148 + extra) : QSizeF(items + 24, 34 + extra);
}

void ClipboardTypes::paintGraphic(QPainter &painter)
{
    const ZorWidget2::SemanticTheme &theme = ColorTheme();
    const QSizeF size = logicalSize();
    const double w = size.width();
    const double h = size.height();
    const double iw = itemWidth();
    painter.setPen(outlinePen(theme.divider, 1));
    painter.setBrush(theme.surface);
    painter.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 6, 6);
    if (panel) {
        drawIcon(painter, QRectF(14, 12, 24, 24), QChar(kCopyGlyph), theme.accent);
        painter.setFont(titleFont());
        painter.setPen(theme.foreground);
        painter.drawText(QRectF(48, 10, w - 60, 24), Qt::AlignLeft | Qt::AlignVCenter, tr("Clipboard content"));
        painter.setFont(sceneFont(11, QFont::Normal));
        painter.setPen(theme.muted);
        painter.drawText(QRectF(48, 34, w - 60, 20), Qt::AlignLeft | Qt::AlignVCenter, tr("Ready to pin"));
    }
    const QStringList names = labels();
    const double x0 = panel ? 12 : 4;
    const QChar glyphs[] = {QChar(kImageGlyph), QChar(), QChar(kFileGlyph), QChar(kTextGlyph)};
    for (int i = 0; i < 4; ++i) {
        const double x = x0 + i * (iw + 4);
        const bool chosen = !panel && i == selectedIndex;
        painter.setPen(Qt::NoPen);
        painter.setBrush(chosen ? theme.accentSoft : theme.surfaceSecondary);
        painter.drawRoundedRect(panel ? QRectF(x, 66, iw, h - 84) : QRectF(x, 4, iw, h - 8), 4, 4);
        QRectF labelRect(x, 4, iw, h - 8);
        if (panel) {
            const QRectF icon(x + iw / 2 - 12, 75, 24, 24);
            if (i == 1)
                painter.fillRect(icon, theme.accent);
            else
                drawIcon(painter, icon, glyphs[i], theme.muted);
            labelRect = QRectF(x, 106, iw, h - 124);
        }
        painter.setFont(labelFont());
        painter.setPen(chosen ? theme.accent : theme.muted);
        painter.drawText(labelRect, Qt::AlignCenter, names.at(i));
    }
}

ClipboardPinContent::ClipboardPinContent(QWidget *parent)
    : SceneGraphic(parent)
{
}

void ClipboardPinContent::setType(int type)
{
    const int clamped = std::clamp(type, 0, 3);
    if (clamped == contentType)
        return;
    contentType = clamped;
    invalidateGraphic();
}

QSizeF ClipboardPinContent::logicalSize() const
{
    const QFontMetricsF text(textFont());
    const double width = std::max({text.horizontalAdvance(tr("Keep what matters close at hand.")) + 56, 300.0,
                                   QFontMetricsF(nameFont()).horizontalAdvance(tr("document.pdf")) + 104});
    return QSizeF(width, std::max(6 * text.height() + 60, 180.0));
}

QSizeF ClipboardPinContent::boxSize() const
{
    const double w = logicalSize().width();
    switch (contentType) {
    case 0:
        return QSizeF(176, 132);
    case 1:
        return QSizeF(202, std::max(5 * QFontMetricsF(detailFont()).height() + 42, 144.0));
    case 2:
        return QSizeF(w - 40, 76);
    default:
        return QSizeF(w - 34, std::max(QFontMetricsF(textFont()).height() + 40, 72.0));
    }
}

void ClipboardPinContent::paintGraphic(QPainter &painter)
{
    const ZorWidget2::SemanticTheme &theme = ColorTheme();
    const QSizeF size = logicalSize();
    const QSizeF box = boxSize();
    const double d = box.width();
    const double f = box.height();
    const QPointF origin((size.width() - d) / 2, (size.height() - f) / 2);
    // Two overlapping tints: the halo darkens towards the box.
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.accentSoft);
    painter.drawRoundedRect(QRectF(origin - QPointF(6, 6), box + QSizeF(12, 12)), 6, 6);
    painter.drawRoundedRect(QRectF(origin - QPointF(3, 3), box + QSizeF(6, 6)), 4, 4);
    painter.setPen(outlinePen(theme.accent, 2));
    painter.setBrush(theme.surface);
    painter.drawRoundedRect(QRectF(origin, box), 2, 2);

    painter.save();
    painter.translate(origin);
    const auto left = Qt::AlignLeft | Qt::AlignVCenter;
    switch (contentType) {
    case 0: {
        painter.setClipRect(QRectF(0, 0, d, f));
        QSvgRenderer renderer(TutorialArtwork::ThemedSvg(kClipboardImage, theme));
        if (renderer.isValid())
            renderer.render(&painter, QRectF(0, 0, d, f));
        break;
    }
    case 1: {
        const QColor sample(0x33, 0x88, 0xFF);
        painter.fillRect(QRectF(1, 1, d - 2, 30), sample);
        painter.setPen(theme.foreground);
        painter.setFont(nameFont());
        painter.drawText(QRectF(8, 32, d - 16, 25), Qt::AlignCenter, QStringLiteral("#3388FF"));
        painter.setFont(detailFont());
        const double lh = (f - 60) / 4;
        const QStringList lines{QStringLiteral("RGB: 51, 136, 255"), QStringLiteral("HSV: 215, 80, 100"),
                                QStringLiteral("HSL: 215, 100, 60"), QStringLiteral("HEX: 3388FF")};
        for (int k = 0; k < lines.size(); ++k)
            painter.drawText(QRectF(16, 58 + k * lh, d - 32, lh), left, lines.at(k));
        break;
    }
    case 2:
        painter.setPen(outlinePen(theme.divider, 1));
        painter.setBrush(theme.surfaceSecondary);
        painter.drawRect(QRectF(14, 12, 38, 48));
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme.danger);
        painter.drawRoundedRect(QRectF(23, 31, 24, 20), 4, 4);
        painter.setFont(sceneFont(8, QFont::DemiBold));
        painter.setPen(theme.accentForeground);
        painter.drawText(QRectF(23, 31, 24, 20), Qt::AlignCenter, QStringLiteral("PDF"));
        painter.setFont(nameFont());
        painter.setPen(theme.foreground);
        painter.drawText(QRectF(64, 12, d - 76, 26), left, tr("document.pdf"));
        painter.setFont(detailFont());
        painter.setPen(theme.muted);
        painter.drawText(QRectF(64, 38, d - 76, 24), left, tr("98.97 KB"));
        break;
    default:
        painter.setFont(textFont());
        painter.setPen(theme.foreground);
        painter.drawText(QRectF(0, 0, d, f), Qt::AlignCenter, tr("Keep what matters close at hand."));
        break;
    }
    painter.restore();
}
