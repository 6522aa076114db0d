#include "recognitiongraphics.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr ushort kCopyGlyph = 0xE607;
constexpr ushort kExchangeGlyph = 0xE6E7;

int roundedCount(double value)
{
    return int(std::lround(value));
}

} // namespace

RecognizedText::RecognizedText(QWidget *parent)
    : SceneGraphic(parent)
{
}

void RecognizedText::setText(const QString &text)
{
    if (text == content)
        return;
    content = text;
    forgetSize();
    invalidateGraphic();
    updateGeometry();
    Q_EMIT sigSizeHintChanged();
}

void RecognizedText::setSelection(double fraction, double caretOpacity)
{
    if (fraction == selected && caretOpacity == caret)
        return;
    selected = fraction;
    caret = caretOpacity;
    invalidateGraphic();
}

double RecognizedText::lineHeight() const
{
    return std::max(QFontMetricsF(textFont()).height(), 30.0);
}

QPointF RecognizedText::selectionEnd(double fraction) const
{
    const QFontMetricsF metrics(textFont());
    const double lh = lineHeight();
    const QStringList lines = content.split(QLatin1Char('\n'));
    double c = content.size() * std::clamp(fraction, 0.0, 1.0);
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        const int n = line.size();
        if (c <= n || i == lines.size() - 1) {
            const int k = std::max(0, std::min(n, roundedCount(c)));
            return QPointF(18 + metrics.horizontalAdvance(line.left(k)), 22 + i * lh);
        }
        c -= n + 1;
    }
    return QPointF(18, 22);
}

QPointF RecognizedText::selectionHandle(double fraction) const
{
    return selectionEnd(fraction) + QPointF(4, (lineHeight() - 3) / 2);
}

QSizeF RecognizedText::logicalSize() const
{
    return rememberedSize([this] {
        const QFontMetricsF metrics(textFont());
        const QStringList lines = content.split(QLatin1Char('\n'));
        return QSizeF(std::max(widestLine(metrics, lines) + 36, 296.0),
                      std::max(lineHeight() * lines.size() + 44, 210.0));
    });
}

void RecognizedText::paintGraphic(QPainter &painter)
{
    const ZorWidget2::SemanticTheme &theme = ColorTheme();
    const QSizeF size = logicalSize();
    const QFontMetricsF metrics(textFont());
    const double lh = lineHeight();
    painter.setPen(QPen(theme.divider, 1));
    painter.setBrush(theme.surfaceSecondary);
    painter.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 8, 8);

    painter.setFont(textFont());
    const QStringList lines = content.split(QLatin1Char('\n'));
    double budget = content.size() * selected;
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        const int k = std::max(0, std::min(int(line.size()), roundedCount(budget)));
        const double top = 22 + i * lh;
        if (k > 0) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(theme.accentSoft);
            painter.drawRoundedRect(QRectF(14, top, metrics.horizontalAdvance(line.left(k)) + 8, lh - 3), 3, 3);
        }
        painter.setPen(theme.foreground);
        painter.drawText(QPointF(18, top + metrics.ascent()), line);
        budget -= line.size() + 1;
    }
    if (caret > 0) {
        const QPointF end = selectionEnd(selected);
        painter.setOpacity(caret);
        painter.fillRect(QRectF(end.x() + 1, end.y() + 1, 2, lh - 6), theme.accent);
    }
}

RecognitionTable::RecognitionTable(bool source, QWidget *parent)
    : SceneGraphic(parent)
    , sourceVariant(source)
{
}

void RecognitionTable::setRange(double newColumns, double newRows, double newOpacity)
{
    if (newColumns == columns && newRows == rows && newOpacity == opacity)
        return;
    columns = newColumns;
    rows = newRows;
    opacity = newOpacity;
    invalidateGraphic();
}

double RecognitionTable::columnWidth() const
{
    const QFontMetricsF metrics(sceneFont(10, QFont::Medium));
    return std::max(metrics.horizontalAdvance(QStringLiteral("A")) + 20, sourceVariant ? 56.0 : 68.0);
}

double RecognitionTable::rowHeight() const
{
    return std::max(QFontMetricsF(sceneFont(9, QFont::Medium)).height() + 12, sourceVariant ? 32.0 : 31.0);
}

QRectF RecognitionTable::selectionBounds(double columnCount, double rowCount) const
{
    const QPointF origin = sourceVariant ? QPointF(33, 29) : QPointF(25, 25);
    return QRectF(origin, QSizeF(columnCount * columnWidth() - 2, rowCount * rowHeight() - 2));
}

QSizeF RecognitionTable::logicalSize() const
{
    return rememberedSize([this] {
        return QSizeF(columnCount() * columnWidth() + numberColumnWidth(), 6 * rowHeight() + (sourceVariant ? 30 : 24));
    });
}

void RecognitionTable::paintGraphic(QPainter &painter)
{
    const ZorWidget2::SemanticTheme &theme = ColorTheme();
    const QSizeF size = logicalSize();
    const double cw = columnWidth();
    const double rh = rowHeight();
    const double hh = headerHeight();
    const double rw = numberColumnWidth();
    const int count = columnCount();
    painter.fillRect(QRectF(QPointF(0, 0), size), theme.surface);
    painter.fillRect(QRectF(0, 0, size.width(), hh), theme.surfaceSecondary);
    painter.fillRect(QRectF(0, hh, rw, 6 * rh), theme.surfaceTertiary);

    painter.setPen(QPen(theme.divider, 1));
    for (int k = 0; k <= count; ++k)
        painter.drawLine(QPointF(rw + k * cw, 0), QPointF(rw + k * cw, size.height()));
    for (int j = 0; j <= 6; ++j)
        painter.drawLine(QPointF(0, hh + j * rh), QPointF(size.width(), hh + j * rh));

    // Bars of varied widths stand for the cells' contents.
    const int step = sourceVariant ? 11 : 13;
    const int modulus = sourceVariant ? 25 : 30;
    const int rowOffset = sourceVariant ? 7 : 9;
    const int extra = sourceVariant ? 0 : 4;
    for (int i = 0; i < count; ++i) {
        const double x0 = rw + i * cw;
        if (sourceVariant) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(i == 1 ? theme.accentSoft : theme.surfaceQuaternary);
            painter.drawRoundedRect(QRectF(x0 + 8, 10, i % 2 == 0 ? 30 : 38, 7), 3, 3);
        } else {
            painter.setFont(sceneFont(10, QFont::Medium));
            painter.setPen(theme.foreground);
            painter.drawText(QRectF(x0, 0, cw, hh), Qt::AlignCenter, QString(QChar('A' + i)));
        }
        painter.setPen(Qt::NoPen);
        for (int j = 0; j < 6; ++j) {
            const double width = (i * step + j * rowOffset) % modulus + 18 + extra;
            painter.setBrush(i == 1 && j == 1 ? theme.accentSoft : theme.surfaceTertiary);
            painter.drawRoundedRect(QRectF(x0 + 9, hh + j * rh + 12, width, 6), 3, 3);
        }
    }
    if (!sourceVariant) {
        painter.setFont(sceneFont(9, QFont::Medium));
        painter.setPen(theme.foreground);
        for (int j = 0; j < 6; ++j)
            painter.drawText(QRectF(0, hh + j * rh, rw, rh), Qt::AlignCenter, tr("%1").arg(j + 1));
        painter.save();
        painter.setOpacity(opacity);
        painter.setPen(QPen(theme.accent, 2));
        painter.setBrush(theme.accentSoft);
        painter.drawRect(selectionBounds());
        painter.restore();
    }
    const double inset = sourceVariant ? 1.5 : 0.5;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(sourceVariant ? theme.accent : theme.divider, sourceVariant ? 3 : 1));
    painter.drawRect(QRectF(inset, inset, size.width() - 2 * inset, size.height() - 2 * inset));
}

FormulaPreview::FormulaPreview(bool source, QWidget *parent)
    : SceneGraphic(parent)
    , sourceVariant(source)
{
}

void FormulaPreview::setFormula(const QString &expression, const QString &latex)
{
    if (expression == expressionText && latex == latexText)
        return;
    expressionText = expression;
    latexText = latex;
    forgetSize();
    invalidateGraphic();
    updateGeometry();
    Q_EMIT sigSizeHintChanged();
}

void FormulaPreview::setHighlight(double highlight)
{
    if (highlight == highlightValue)
        return;
    highlightValue = highlight;
    invalidateGraphic();
}

QSizeF FormulaPreview::logicalSize() const
{
    return rememberedSize([this] {
        const QFontMetricsF big(sceneFont(25, QFont::DemiBold));
        const QFontMetricsF code(sceneFont(12, QFont::Medium));
        const QFontMetricsF caption(sceneFont(10, QFont::Medium));
        const double widest = std::max({big.horizontalAdvance(expressionText), code.horizontalAdvance(latexText),
                                        caption.horizontalAdvance(tr("Rendered formula")),
                                        caption.horizontalAdvance(tr("LaTeX code"))});
        return sourceVariant ? QSizeF(std::max(widest + 108, 368.0), 222)
                             : QSizeF(std::max(widest + 52, 296.0), 210);
    });
}

void FormulaPreview::paintGraphic(QPainter &painter)
{
    const ZorWidget2::SemanticTheme &theme = ColorTheme();
    const QSizeF size = logicalSize();
    const double w = size.width();
    const double h = size.height();
    painter.fillRect(QRectF(0, 0, w, h), sourceVariant ? theme.surfaceSecondary : theme.surface);
    painter.setPen(Qt::NoPen);
    if (sourceVariant) {
        // A sheet of paper with the formula on it.
        const auto box = [&painter](const QRectF &rect, const QColor &colour) {
            painter.setBrush(colour);
            painter.drawRoundedRect(rect, 6, 6);
        };
        box(QRectF(42, 22, w - 84, 178), theme.surface);
        box(QRectF(60, 42, 52, 8), theme.accentSoft);
        box(QRectF(126, 44, 108, 6), theme.surfaceTertiary);
        box(QRectF(60, 174, 92, 7), theme.surfaceQuaternary);
        box(QRectF(166, 174, 72, 7), theme.surfaceQuaternary);
        painter.setFont(sceneFont(25, QFont::DemiBold));
        painter.setPen(theme.foreground);
        painter.drawText(QRectF(54, 76, w - 108, 72), Qt::AlignCenter, expressionText);
    } else {
        const double c = w - 24;
        painter.setBrush(theme.surfaceSecondary);
        painter.drawRoundedRect(QRectF(12, 28, c, 72), 6, 6);
        painter.drawRoundedRect(QRectF(12, 136, c, 56), 6, 6);
        painter.save();
        painter.setOpacity(highlightValue);
        painter.setBrush(theme.accentSoft);
        painter.drawRoundedRect(QRectF(20, 145, c - 16, 38), 6, 6);
        painter.restore();
        painter.setPen(theme.foreground);
        painter.setFont(sceneFont(25, QFont::DemiBold));
        painter.drawText(QRectF(12, 28, c, 72), Qt::AlignCenter, expressionText);
        painter.setFont(sceneFont(12, QFont::Medium));
        painter.drawText(QRectF(26, 136, c - 28, 56), Qt::AlignLeft | Qt::AlignVCenter, latexText);
        painter.setFont(sceneFont(10, QFont::Medium));
        painter.setPen(theme.muted);
        painter.drawText(QRectF(12, 8, c, 16), Qt::AlignLeft | Qt::AlignVCenter, tr("Rendered formula"));
        painter.drawText(QRectF(12, 116, c, 16), Qt::AlignLeft | Qt::AlignVCenter, tr("LaTeX code"));
        painter.fillRect(QRectF(12, 110, c, 1), theme.divider);
    }
    painter.setBrush(Qt::NoBrush);
    if (sourceVariant) {
        painter.setPen(QPen(theme.accent, 3));
        painter.drawRect(QRectF(1.5, 1.5, w - 3, h - 3));
    } else {
        painter.setPen(QPen(theme.divider, 1));
        painter.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
    }
}

TranslatedImage::TranslatedImage(QWidget *parent)
    : SceneGraphic(parent)
{
}

QString TranslatedImage::targetLanguageName() const
{
    return languageName.isEmpty() ? tr("English") : languageName;
}

void TranslatedImage::setTargetLanguageName(const QString &name)
{
    if (name == languageName)
        return;
    languageName = name;
    forgetSize();
    invalidateGraphic();
    updateGeometry();
    Q_EMIT sigSizeHintChanged();
}

void TranslatedImage::setText(const QString &sourceText, const QString &translatedText)
{
    // Always announced: the demonstration re-lays its scene on every call.
    source = sourceText;
    translated = translatedText;
    forgetSize();
    invalidateGraphic();
    Q_EMIT sigSizeHintChanged();
}

void TranslatedImage::setStage(double stage)
{
    if (stage == stageValue)
        return;
    stageValue = stage;
    invalidateGraphic();
}

QStringList TranslatedImage::stageCaptions() const
{
    return {tr("Original image"), tr("Detecting text"), tr("Replacing text"), tr("Translated image")};
}

QString TranslatedImage::stageCaption() const
{
    return stageCaptions().at(std::clamp(roundedCount(stageValue), 0, 3));
}

double TranslatedImage::barHeight() const
{
    return std::max(QFontMetricsF(barFont()).height() + 18, 34.0);
}

double TranslatedImage::phraseHeight() const
{
    const int lines = std::max(source.count(QLatin1Char('\n')), translated.count(QLatin1Char('\n')));
    return std::max(QFontMetricsF(phraseFont()).lineSpacing() * (lines + 1) + 12, 64.0);
}

QPointF TranslatedImage::copyCenter() const
{
    const QSizeF size = logicalSize();
    return QPointF(size.width() - 24, size.height() - barHeight() / 2);
}

QSizeF TranslatedImage::logicalSize() const
{
    return rememberedSize([this] { return measureSize(); });
}

QSizeF TranslatedImage::measureSize() const
{
    const QFontMetricsF phrase(phraseFont());
    const QFontMetricsF bar(barFont());
    double width = 296;
    for (const QString &text : {source, translated}) {
        for (const QString &line : text.split(QLatin1Char('\n')))
            width = std::max(width, phrase.horizontalAdvance(line) + 60);
    }
    const double chip = std::max(bar.horizontalAdvance(targetLanguageName()) + 12,
                                 bar.horizontalAdvance(tr("Auto Detect")) + 16);
    width = std::max(width, 2 * chip + 72);
    for (const QString &caption : stageCaptions())
        width = std::max(width, bar.horizontalAdvance(caption) + 64);
    return QSizeF(width, 2 * barHeight() + phraseHeight() + 142);
}

void TranslatedImage::paintGraphic(QPainter &painter)
{
    const ZorWidget2::SemanticTheme &theme = ColorTheme();
    const QSizeF size = logicalSize();
    const double W = size.width();
    const double H = size.height();
    const double B = barHeight();
    const double P = phraseHeight();
    const double s = stageValue;
    const double half = (W - 72) / 2;
    const auto card = [&painter, &theme](const QRectF &rect, const QColor &fill) {
        painter.setPen(QPen(theme.divider, 1));
        painter.setBrush(fill);
        painter.drawRoundedRect(rect, 6, 6);
    };
    card(QRectF(0.5, 0.5, W - 1, B - 1), theme.surface);
    card(QRectF(0.5, B + 8, W - 1, P + 126), theme.surface);
    card(QRectF(6, B + 14, W - 12, P + 114), theme.surface);
    card(QRectF(0.5, H - B, W - 1, B - 1), theme.surfaceSecondary);

    painter.setFont(barFont());
    painter.setPen(QPen(theme.accent, 1));
    painter.setBrush(theme.accentSoft);
    painter.drawRoundedRect(QRectF(6, 5, half, B - 10), 5, 5);
    painter.drawText(QRectF(14, 0, half - 16, B), Qt::AlignLeft | Qt::AlignVCenter, tr("Auto Detect"));
    painter.setPen(theme.foreground);
    painter.drawText(QRectF(W - half, 0, half - 12, B), Qt::AlignLeft | Qt::AlignVCenter, targetLanguageName());
    drawIcon(painter, QRectF(W / 2 - 12, B / 2 - 12, 24, 24), QChar(kExchangeGlyph), theme.foreground);

    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.accentSoft);
    painter.drawRoundedRect(QRectF(24, B + 32, 52, 8), 4, 4);
    painter.setBrush(theme.divider);
    for (const QRectF &bar : {QRectF(90, B + 34, W - 188, 6), QRectF(W - 72, B + 34, 48, 6),
                              QRectF(50, B + P + 86, 92, 7), QRectF(154, B + P + 86, W - 214, 7)})
        painter.drawRoundedRect(bar, 3, 3);
    painter.fillRect(QRectF(24, B + 60, W - 48, 1), theme.divider);

    // The phrase area: source text, the eraser over it, the translation,
    // and the scanner sweeping across, each at its own opacity.
    const QRectF area(24, B + 70, W - 48, P + 10);
    const QRectF textArea = area.adjusted(6, 0, -6, 0);
    const double a = std::clamp(s - 1, 0.0, 1.0);
    const double b = std::clamp(s - 2, 0.0, 1.0);
    painter.setFont(phraseFont());
    painter.setPen(theme.foreground);
    painter.setOpacity((1 - a) * (1 - b));
    painter.drawText(textArea, Qt::AlignCenter, source);
    painter.setOpacity(a * (1 - b) * 0.94);
    painter.fillRect(area, theme.surfaceSecondary);
    painter.setOpacity(b);
    painter.drawText(textArea, Qt::AlignCenter, translated);
    painter.setOpacity((1 - b) * std::min(s, 1.0));
    painter.setPen(QPen(theme.accent, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(area, 3, 3);
    painter.fillRect(QRectF(area.x() + (area.width() - 4) * std::clamp(s / 2, 0.0, 1.0), area.y() + 2, 2,
                            area.height() - 4),
                     theme.accent);

    painter.setOpacity(1);
    painter.setFont(barFont());
    painter.setPen(theme.muted);
    painter.drawText(QRectF(12, H - B, W - 60, B), Qt::AlignLeft | Qt::AlignVCenter, stageCaption());

    painter.setOpacity(0.36 + 0.64 * b);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.accentSoft);
    painter.drawRoundedRect(QRectF(W - 40, H - B + 1, 32, B - 2), 6, 6);
    drawIcon(painter, QRectF(W - 36, H - B / 2 - 12, 24, 24), QChar(kCopyGlyph), theme.foreground);
}
