#pragma once

// Paints a background described by a text (a plain colour, or CSS
// declarations with gradient layers) into a rectangle of any painter, leaving
// out an optional excluded rectangle. Parsed texts and rendered images are
// cached; one painter object may be shared by painting threads.

#include "zorstyle_export.h"

#include <QColor>
#include <QLatin1String>
#include <QRect>
#include <QString>

#include <memory>

class QPainter;

namespace ZorStyle {

class BackgroundPainterPrivate;

class ZORSTYLE_EXPORT BackgroundPainter
{
public:
    BackgroundPainter();
    ~BackgroundPainter();
    BackgroundPainter(const BackgroundPainter &) = delete;
    BackgroundPainter &operator=(const BackgroundPainter &) = delete;

    // True for a colour or valid declarations; the parser's message otherwise.
    bool validateBackground(const QString &text, QString *error = nullptr);

    void paintBackground(QPainter *painter, const QRect &rect, const QColor &color, const QRect &excluded = QRect());
    void paintBackground(QPainter *painter, const QRect &rect, const QString &text, const QRect &excluded = QRect());
    void paintBackground(QPainter *painter, const QRect &rect, QLatin1String text, const QRect &excluded = QRect());
    void paintBackground(QPainter *painter, const QRect &rect, const char *text, const QRect &excluded = QRect());

    // Cache contents, for tests.
    int cachedImageCount() const;
    bool hasLargeImage() const;

private:
    std::unique_ptr<BackgroundPainterPrivate> d;
};

} // namespace ZorStyle
