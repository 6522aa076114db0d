#include "artwork.h"

#include <QFontMetricsF>

#include <algorithm>

SvgArtwork::SvgArtwork(const QString &resource, const QSizeF &logical, QWidget *parent)
    : SceneGraphic(parent)
    , path(resource)
    , size(logical)
{
}

void SvgArtwork::setViewBox(const QRectF &box)
{
    viewBox = box;
    invalidateGraphic();
}

void SvgArtwork::onThemeChanged()
{
    renderer.load(QByteArray());
    SceneGraphic::onThemeChanged();
}

void SvgArtwork::paintGraphic(QPainter &painter)
{
    if (!renderer.isValid())
        renderer.load(TutorialArtwork::ThemedSvg(path, ColorTheme()));
    if (viewBox.width() > 0 && viewBox.height() > 0)
        renderer.setViewBox(viewBox);
    if (renderer.isValid())
        renderer.render(&painter, QRectF(QPointF(0, 0), size));
}

PhraseImage::PhraseImage(QWidget *parent)
    : SceneGraphic(parent)
{
}

void PhraseImage::setPhrase(const QString &phrase)
{
    if (phrase == text)
        return;
    text = phrase;
    forgetSize();
    invalidateGraphic();
    updateGeometry();
    Q_EMIT sigSizeHintChanged();
}

QSizeF PhraseImage::textSize() const
{
    return rememberedSize([this] {
        const QFontMetricsF metrics(phraseFont());
        const QStringList lines = text.split(QLatin1Char('\n'));
        return QSizeF(widestLine(metrics, lines), lines.size() * std::max(metrics.height(), 26.0));
    });
}

QSizeF PhraseImage::logicalSize() const
{
    const QSizeF textBlock = textSize();
    return QSizeF(std::max(368.0, textBlock.width() + 104), std::max(222.0, textBlock.height() + 144));
}

void PhraseImage::paintGraphic(QPainter &painter)
{
    const ZorWidget2::SemanticTheme &theme = ColorTheme();
    const QSizeF logical = logicalSize();
    const double w = logical.width();
    const double h = logical.height();
    painter.setPen(Qt::NoPen);
    painter.fillRect(QRectF(0, 0, w, h), theme.surfaceSecondary);
    painter.fillRect(QRectF(0, h / 2, w, h / 2), theme.surfaceTertiary);
    painter.setBrush(theme.accentSoft);
    painter.drawRoundedRect(QRectF(24, 24, 104, 70), 14, 14);
    painter.setBrush(theme.successSoft);
    painter.drawEllipse(QRectF(w - 90, 28, 66, 66));
    painter.setBrush(theme.surfaceQuaternary);
    painter.drawRoundedRect(QRectF(28, h - 78, 136, 14), 7, 7);
    painter.drawRoundedRect(QRectF(w - 172, h - 66, 116, 14), 7, 7);
    painter.drawRoundedRect(QRectF((w - 180) / 2, h - 38, 180, 10), 5, 5);
    const QSizeF textBlock = textSize();
    const QRectF plate((w - textBlock.width() - 40) / 2, 72, textBlock.width() + 40, textBlock.height() + 28);
    painter.setBrush(theme.surface);
    painter.drawRoundedRect(plate, 10, 10);
    painter.setFont(phraseFont());
    painter.setPen(theme.foreground);
    painter.drawText(plate, Qt::AlignCenter, text);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(theme.accent, 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawRect(QRectF(1.5, 1.5, w - 3, h - 3));
}
