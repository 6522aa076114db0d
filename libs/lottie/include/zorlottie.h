#pragma once

// A Lottie animation loaded from a file or a Qt resource, drawn frame by
// frame with a QPainter.

#include "zorlottie_export.h"

#include <QImage>
#include <QRectF>
#include <QString>

#include <memory>

class QPainter;

class ZORLOTTIE_EXPORT ZorLottie
{
public:
    explicit ZorLottie(const QString &path);
    ~ZorLottie();
    ZorLottie(const ZorLottie &) = delete;
    ZorLottie &operator=(const ZorLottie &) = delete;

    bool isValid() const;
    double frameRate() const; // > 0 for a valid animation
    quint64 totalFrame() const;
    QSize size() const;
    // The animation at `frame` (clamped to the last) in an ARGB32
    // premultiplied image of the given size.
    QImage render(float frame, const QSize &size) const;
    // Scaled into target and turned by angle degrees about its centre.
    void paint(QPainter *painter, float frame, const QRectF &target, double angle) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
