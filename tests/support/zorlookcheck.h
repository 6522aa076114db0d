#pragma once

// What a look test measures on a rendered window: the WCAG contrast of two
// colours, the colour of a picture that stands out most from its
// background (a text's own colour where it is drawn fully), and the icons
// drawn in a font that lacks their glyph.

#include <QAbstractButton>
#include <QColor>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QRawFont>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace ZorLookCheck {

inline double relativeLuminance(const QColor &c)
{
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

inline double contrast(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The pixel of `area` (all of the picture when empty) that stands out most
// from `background`.
inline QColor mostDistinct(const QImage &picture, const QColor &background, QRect area = QRect())
{
    area = area.isEmpty() ? picture.rect() : area.intersected(picture.rect());
    QColor best = background;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            if (contrast(c, background) > contrast(best, background))
                best = c;
        }
    }
    return best;
}

// The labels and buttons under `root` that show one icon-font (private-use)
// code point in the font they really draw in (a family the system lacks
// falls back to another) without a glyph for it, each described.
inline QStringList iconsWithoutGlyph(QWidget *root)
{
    QStringList missing;
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        QString text;
        if (auto *label = qobject_cast<QLabel *>(widget))
            text = label->text();
        else if (auto *button = qobject_cast<QAbstractButton *>(widget))
            text = button->text();
        if (text.size() != 1 || text.at(0).unicode() < 0xE000 || text.at(0).unicode() > 0xF8FF)
            continue;
        widget->ensurePolished();
        if (!QRawFont::fromFont(widget->font()).supportsCharacter(text.at(0)))
            missing << QStringLiteral("%1 U+%2 in \"%3\"")
                           .arg(QString::fromLatin1(widget->metaObject()->className()))
                           .arg(text.at(0).unicode(), 4, 16, QLatin1Char('0'))
                           .arg(QFontInfo(widget->font()).family());
    }
    return missing;
}

} // namespace ZorLookCheck
