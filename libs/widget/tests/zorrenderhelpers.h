#pragma once

// Shared pieces of the render tests: the two themes, the run's ratio, and
// images composed over a desktop colour and saved as named artifacts.

#include "zorpixelratio.h"
#include "zorstyletheme.h"
#include "zorwidgettest.h"

#include <QPainter>

namespace zorrender {

struct Theme
{
    ZorStyleTheme::ThemeMode mode;
    const char *name;
    QColor backdrop;
};

inline const Theme kThemes[] = {{ZorStyleTheme::Light, "light", QColor(200, 204, 210)},
                         {ZorStyleTheme::Dark, "dark", QColor(48, 50, 56)}};

inline double ratio()
{
    return getPixelRatio(QPoint(0, 0));
}

inline const char *gPrefix = "widget-core";

inline QString fileName(const QString &widget, const Theme &theme)
{
    return zorArtifactPath(QString("%4-%1-%2-r%3.png").arg(widget, theme.name).arg(qRound(ratio())).arg(QLatin1String(gPrefix)));
}

// Images laid out top to bottom over the theme's desktop colour.
inline QImage compose(const QList<QImage> &images, const QColor &backdrop, int gap)
{
    int w = 0;
    int h = gap;
    for (const QImage &image : images) {
        w = std::max(w, image.width());
        h += image.height() + gap;
    }
    QImage out(w + 2 * gap, h, QImage::Format_ARGB32_Premultiplied);
    out.fill(backdrop);
    QPainter painter(&out);
    int y = gap;
    for (const QImage &image : images) {
        painter.drawImage(gap, y, image);
        y += image.height() + gap;
    }
    return out;
}

inline void save(const QImage &image, const QString &widget, const Theme &theme)
{
    QVERIFY(!image.isNull());
    QVERIFY(image.save(fileName(widget, theme)));
}

// A plain surface styled with the theme's window sheet and the given ones.
inline void styleSurface(QWidget &surface, const QStringList &sheets)
{
    AppleStyleParams params;
    params.qssFiles = sheets;
    params.pixelRatio = ratio();
    params.addCommonQss = true;
    ZorStyleTheme::instance()->appleStyleTo(&surface, params);
    surface.setAttribute(Qt::WA_StyledBackground);
}

inline int sca(int n)
{
    return qRound(n * ratio());
}

} // namespace zorrender
