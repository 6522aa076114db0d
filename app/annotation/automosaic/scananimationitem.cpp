#include "scananimationitem.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

QColor alpha(QColor color, int value)
{
    color.setAlpha(value);
    return color;
}

} // namespace

ScanAnimationItem::ScanAnimationItem(const Params &params, QGraphicsItem *parent)
    : QGraphicsItem(parent), mParams(params)
{
    generateStars();
    startAnimation();
}

ScanAnimationItem::~ScanAnimationItem() { stopAnimation(); }

void ScanAnimationItem::startAnimation()
{
    if (!mTimer) {
        mTimer = new QTimer;
        mTimer->setTimerType(Qt::PreciseTimer);
        QObject::connect(mTimer, &QTimer::timeout, [this] { tick(); });
    }
    mTimer->setInterval(kTickMs);
    mTimer->start();
}

void ScanAnimationItem::stopAnimation()
{
    if (!mTimer)
        return;
    mTimer->stop();
    delete mTimer;
    mTimer = nullptr;
}

bool ScanAnimationItem::isAnimating() const { return mTimer && mTimer->isActive(); }

int ScanAnimationItem::calculateStarCount() const
{
    const double s = std::max(mParams.pixelRatio, 1.0);
    const double a = std::max(mParams.rect.width() / s, 1.0);
    const double b = std::max(0.6 * mParams.rect.height() / s, 1.0);
    const int n = int(std::floor(a * b / 8000.0 + 0.5));
    if (n < 5)
        return 4;
    return std::min(n, 80);
}

void ScanAnimationItem::generateStars()
{
    mStars.clear();
    const int count = calculateStarCount();
    QRandomGenerator *random = QRandomGenerator::global();
    for (int i = 0; i < count; ++i) {
        Star star;
        star.x = random->generateDouble();
        star.y = 0.2 + 0.6 * random->generateDouble();
        star.size = (3 + 5 * random->generateDouble()) * mParams.pixelRatio;
        star.rotation = kPi * random->generateDouble();
        mStars.append(star);
    }
    rebuildStarsLayerCache();
}

void ScanAnimationItem::rebuildStarsLayerCache()
{
    const double w = mParams.rect.width();
    const double h = mParams.rect.height();
    mStarsLayer = QPixmap(std::max(1, int(std::ceil(w))), std::max(1, int(std::ceil(h))));
    mStarsLayer.fill(Qt::transparent);
    QPainter painter(&mStarsLayer);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const Star &star : mStars)
        drawFourPointedStar(&painter, QPointF(w * star.x, h * star.y), star.size, star.rotation, 0.9);
}

void ScanAnimationItem::drawFourPointedStar(QPainter *painter, const QPointF &centre, double size, double rotation,
                                            double opacity)
{
    QPainterPath path;
    for (int k = 0; k < 8; ++k) {
        const double angle = rotation + k * kPi / 4;
        const double distance = k % 2 == 0 ? size : 0.3 * size;
        const QPointF point = centre + QPointF(std::cos(angle), std::sin(angle)) * distance;
        if (k == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    painter->fillPath(path, QColor(255, 255, 255, std::clamp(int(std::lround(opacity * 255)), 0, 255)));
}

double ScanAnimationItem::textAdvance() const
{
    QFont font;
    font.setPixelSize(std::max(1, int(std::lround(14 * mParams.pixelRatio))));
    return QFontMetricsF(font).horizontalAdvance(mParams.text);
}

QRectF ScanAnimationItem::statusIndicatorRect() const
{
    const double r = mParams.pixelRatio;
    const QRectF &rect = mParams.rect;
    const double t = textAdvance();
    const double gx = rect.x() + rect.width() / 2 - (28 * r + t) / 2;
    const double gy = rect.y() + rect.height() - 44 * r;
    return QRectF(gx - 2.5 * r, gy - 2.5 * r, 28 * r + t + 5 * r, 25 * r);
}

QRectF ScanAnimationItem::sweepDirtyRect(double a, double b) const
{
    const double r = mParams.pixelRatio;
    const QRectF &rect = mParams.rect;
    const double lo = std::max(std::min(a, b) - 0.05, 0.0);
    const double hi = std::min(std::max(a, b) + 0.05, 1.0);
    return QRectF(rect.x() + rect.width() * lo - 6 * r, rect.y(), std::max(rect.width() * (hi - lo), 1.0) + 12 * r,
                  rect.height());
}

void ScanAnimationItem::tick()
{
    const double old = mProgress;
    mProgress += 400.0 * std::max(mParams.pixelRatio, 1.0) / std::max(mParams.rect.width(), 1.0) / 120.0;
    mSpinnerAngle += 3;
    if (mProgress >= 1)
        mProgress -= 1;
    if (mSpinnerAngle >= 360)
        mSpinnerAngle -= 360;
    if (mProgress < old)
        update();
    else
        update(sweepDirtyRect(old, mProgress).united(statusIndicatorRect()));
}

QVariant ScanAnimationItem::itemChange(GraphicsItemChange change, const QVariant &value)
{
    // Without a GPU an 8 ms repaint costs real CPU: no ticking while hidden.
    if (change == ItemVisibleHasChanged) {
        if (value.toBool())
            startAnimation();
        else
            stopAnimation();
    }
    return QGraphicsItem::itemChange(change, value);
}

void ScanAnimationItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const double r = mParams.pixelRatio;
    const QRectF &rect = mParams.rect;
    const double x = rect.x();
    const double y = rect.y();
    const double w = rect.width();
    const double h = rect.height();
    const double p = mProgress;
    painter->setRenderHint(QPainter::Antialiasing);
    if (p > 0) {
        painter->save();
        painter->setClipRect(QRectF(x, y, w * p, h));
        painter->translate(rect.center());
        const double rx = std::max(w / 2, 1.0);
        const double ry = std::max(0.4 * h, 1.0);
        const double radius = std::max(rx, ry);
        painter->scale(rx / radius, ry / radius);
        QRadialGradient glow(QPointF(0, 0), radius);
        glow.setColorAt(0, alpha(mParams.color, 170));
        glow.setColorAt(0.4, alpha(mParams.color, 110));
        glow.setColorAt(0.75, alpha(mParams.color, 35));
        glow.setColorAt(1, alpha(mParams.color, 0));
        painter->setPen(Qt::NoPen);
        painter->setBrush(glow);
        painter->drawEllipse(QPointF(0, 0), radius, radius);
        painter->restore();
    }
    if (p > 0 && p < 1) {
        QLinearGradient line(QPointF(0, y), QPointF(0, y + h));
        line.setColorAt(0, alpha(mParams.color, 0));
        line.setColorAt(0.15, alpha(mParams.color, 220));
        line.setColorAt(0.5, alpha(mParams.color, 255));
        line.setColorAt(0.85, alpha(mParams.color, 220));
        line.setColorAt(1, alpha(mParams.color, 0));
        painter->fillRect(QRectF(x + w * p - 1.5 * r, y, 3 * r, h), line);
    }
    if (p > 0) {
        const double q = std::max(p - 0.05, 0.0);
        if (q > 0 && !mStarsLayer.isNull()) {
            painter->save();
            painter->setClipRect(QRectF(x, y, w * q, h));
            painter->drawPixmap(rect.toAlignedRect(), mStarsLayer);
            painter->restore();
        }
        for (const Star &star : mStars) {
            if (!(q < star.x && star.x <= p))
                continue;
            const double opacity = std::min((p - star.x) / 0.05, 1.0) * 0.9;
            if (opacity > 0.05)
                drawFourPointedStar(painter, QPointF(x + w * star.x, y + h * star.y), star.size, star.rotation, opacity);
        }
    }
    const double t = textAdvance();
    const double gx = x + w / 2 - (28 * r + t) / 2;
    const double gy = y + h - 44 * r;
    const QRectF ring(gx + 1.25 * r, gy + 1.25 * r, 17.5 * r, 17.5 * r);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(mParams.trackColor, 2.5 * r, Qt::SolidLine, Qt::RoundCap));
    painter->drawEllipse(ring);
    painter->setPen(QPen(mParams.color, 2.5 * r, Qt::SolidLine, Qt::RoundCap));
    painter->drawArc(ring, int((-90 - mSpinnerAngle) * 16), -90 * 16);
    QFont font = painter->font();
    font.setPixelSize(std::max(1, int(std::lround(14 * r))));
    painter->setFont(font);
    painter->setPen(mParams.color);
    painter->drawText(QRectF(gx + 28 * r, gy, t, 20 * r), Qt::AlignLeft | Qt::AlignVCenter, mParams.text);
}
