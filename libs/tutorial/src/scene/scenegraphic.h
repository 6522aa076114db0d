#pragma once

// A painted prop of a lesson demonstration. It draws itself in logical units
// once into a pixmap at the screen's resolution; moving, fading and blending
// it afterwards only blits that pixmap.

#include "measuredfont.h"
#include "zorbeltutorial_export.h"
#include "zw2basewidget.h"

#include <QByteArray>
#include <QDomElement>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QStringList>

#include <algorithm>
#include <cmath>

class ZORBELTUTORIAL_TESTS_EXPORT SceneGraphic : public ZorWidget2::BaseWidget
{
    Q_OBJECT
public:
    explicit SceneGraphic(QWidget *parent = nullptr);
    ~SceneGraphic() override;

    double opacity() const { return opacityValue; }
    void setOpacity(double opacity);
    QPainter::CompositionMode compositionMode() const { return mode; }
    void setCompositionMode(QPainter::CompositionMode compositionMode);

    QSize sizeHint() const override;
    QFont sceneFont(double pixelSize, int weight) const;
    // Fills the glyph's outline, centred in the rectangle.
    void drawIcon(QPainter &painter, const QRectF &rect, QChar glyph, const QColor &color) const;
    void invalidateGraphic();
    // The prop's size in logical units; the stages lay their scenes out by it.
    virtual QSizeF logicalSize() const = 0;

Q_SIGNALS:
    void sigSizeHintChanged();
    void sigArtworkChanged();

protected:
    void onPixelRatioChanged() override;
    void onThemeChanged() override;
    // Draws in logical units onto a cleared, antialiased painter.
    virtual void paintGraphic(QPainter &painter) = 0;

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

    // For props whose size measures text, asked for many times per layout
    // pass and per frame: the measured size is kept until the font, the
    // language or the scale changes, or the prop forgets it on a change of
    // its own.
    template <class Measure>
    QSizeF rememberedSize(Measure measure) const
    {
        if (!sizeRemembered) {
            rememberedValue = measure();
            sizeRemembered = true;
        }
        return rememberedValue;
    }
    void forgetSize() { sizeRemembered = false; }

private:
    void invalidateGeometry();

    MeasuredFont measuredFont;
    mutable QSizeF rememberedValue;
    mutable bool sizeRemembered = false;
    QPixmap cache;
    bool dirty = true;
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    double opacityValue = 1.0;
};

namespace TutorialArtwork {

// The SVG file recoloured from the light palette to the theme's colours,
// without filters; empty when the file cannot be read.
ZORBELTUTORIAL_TESTS_EXPORT QByteArray ThemedSvg(const QString &path, const ZorWidget2::SemanticTheme &theme);

// Replaces the fill and stroke colours the table names (keys compared as
// they stand, or upper-cased) by the table's colours.
void recolourElement(QDomElement &element, const QHash<QString, QColor> &colours, bool upperCaseKeys);

} // namespace TutorialArtwork

// Shared by the props that paint in widget pixels: halves away from zero.
inline int sceneRound(double value)
{
    return int(std::lround(value));
}

// The advance of the widest of the lines.
inline double widestLine(const QFontMetricsF &metrics, const QStringList &lines)
{
    double widest = 0;
    for (const QString &line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// Disabled props are drawn faded, like the scene graphic's blit.
inline double sceneEnabledFactor(const QWidget *widget)
{
    return widget->isEnabled() ? 1.0 : 0.45;
}

// A square of that many logical units at the widget's scale.
inline QSize sceneSquare(const ZorWidget2::BaseWidget *widget, double logicalSide)
{
    const int side = sceneRound(logicalSide * widget->PixelRatio());
    return QSize(side, side);
}
