#include "pinwindowanimation.h"

#include "zorlinepath.h"

#include <QDebug>
#include <QMainWindow>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// Three box passes approximate a Gaussian blur of the given radius.
void blurImage(QImage &image, int radius)
{
    if (radius < 1)
        return;
    const int r = std::max(1, radius / 2);
    const int w = image.width();
    const int h = image.height();
    QVector<int> sums(4);
    for (int pass = 0; pass < 3; ++pass) {
        for (int axis = 0; axis < 2; ++axis) {
            const int lines = axis == 0 ? h : w;
            const int length = axis == 0 ? w : h;
            QVector<QRgb> line(length);
            for (int l = 0; l < lines; ++l) {
                for (int i = 0; i < length; ++i)
                    line[i] = axis == 0 ? reinterpret_cast<const QRgb *>(image.constScanLine(l))[i]
                                        : reinterpret_cast<const QRgb *>(image.constScanLine(i))[l];
                int a = 0, rr = 0, g = 0, b = 0;
                auto at = [&](int i) { return line[std::clamp(i, 0, length - 1)]; };
                for (int i = -r; i <= r; ++i) {
                    const QRgb p = at(i);
                    a += qAlpha(p), rr += qRed(p), g += qGreen(p), b += qBlue(p);
                }
                const int n = 2 * r + 1;
                for (int i = 0; i < length; ++i) {
                    const QRgb out = qRgba(rr / n, g / n, b / n, a / n);
                    if (axis == 0)
                        reinterpret_cast<QRgb *>(image.scanLine(l))[i] = out;
                    else
                        reinterpret_cast<QRgb *>(image.scanLine(i))[l] = out;
                    const QRgb drop = at(i - r);
                    const QRgb add = at(i + r + 1);
                    a += qAlpha(add) - qAlpha(drop), rr += qRed(add) - qRed(drop);
                    g += qGreen(add) - qGreen(drop), b += qBlue(add) - qBlue(drop);
                }
            }
        }
    }
}

bool usableRect(const QRectF &rect)
{
    return rect.width() > 0 && rect.height() > 0 && std::isfinite(rect.width()) && std::isfinite(rect.height())
        && rect.width() <= 32767 && rect.height() <= 32767;
}

} // namespace

BlurEffect::BlurEffect(const QColor &color, double radius, QObject *parent)
    : QGraphicsEffect(parent)
    , m_radius(radius)
    , m_color(color)
{
    rebuild();
}

QImage BlurEffect::shadowTemplate(double radius, double strength, double roundRadius, const QColor &color)
{
    const int margin = int(std::ceil(radius));
    const int body = 2 * std::max(int(std::lround(radius)), int(std::lround(roundRadius))) + 1;
    const int grow = int(std::lround(strength));
    const int side = 2 * margin + body;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF inner(margin, margin, body, body);
    QPainterPath outer;
    outer.addRoundedRect(inner.adjusted(-grow, -grow, grow, grow), roundRadius + grow, roundRadius + grow);
    painter.fillPath(outer, color);
    painter.end();
    blurImage(image, margin);
    painter.begin(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    QPainterPath content;
    content.addRoundedRect(inner, roundRadius, roundRadius);
    painter.fillPath(content, Qt::black);
    return image;
}

void BlurEffect::rebuild()
{
    m_template = m_radius > 0 ? QPixmap::fromImage(shadowTemplate(m_radius, m_strength, m_roundRadius, m_color))
                              : QPixmap();
}

void BlurEffect::setRadius(double radius)
{
    m_radius = radius;
    rebuild();
    updateBoundingRect();
    update();
}

void BlurEffect::setStrength(double strength)
{
    if (strength == m_strength)
        return;
    m_strength = strength;
    rebuild();
    updateBoundingRect();
    update();
}

void BlurEffect::setRoundRadius(double radius, const QSize &size)
{
    if (radius == m_roundRadius)
        return;
    m_roundRadius = radius;
    m_roundSize = size;
    rebuild();
    updateBoundingRect();
    update();
}

void BlurEffect::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    rebuild();
    update();
}

void BlurEffect::setDisplayMode(int mode)
{
    m_displayMode = mode;
    update();
}

void BlurEffect::setComposited(bool composited)
{
    if (composited == m_composited)
        return;
    m_composited = composited;
    update();
}

QRectF BlurEffect::boundingRectFor(const QRectF &rect) const
{
    const double grow = std::ceil(m_radius);
    return rect.adjusted(-grow, -grow, grow, grow);
}

void BlurEffect::sourceChanged(ChangeFlags)
{
    updateBoundingRect();
    update();
}

void BlurEffect::draw(QPainter *painter)
{
    if (m_radius <= 0) {
        drawSource(painter);
        return;
    }
    // Without a compositor the window draws its border line itself.
    if (!m_composited) {
        drawSource(painter);
        return;
    }
    if (m_displayMode != 0) {
        drawLine(painter);
        return;
    }
    drawBlur(painter);
}

void BlurEffect::drawBlur(QPainter *painter)
{
    const QRectF source = sourceBoundingRect(Qt::LogicalCoordinates);
    if (!usableRect(source)) {
        qWarning() << "[BlurEffect::drawBlur] Skip invalid effect source rect:" << source;
        drawSource(painter);
        return;
    }
    const int h = int(std::ceil(m_radius));
    const int cw = int(source.width());
    const int ch = int(source.height());
    const int pw = m_template.width();
    const int ph = m_template.height();
    const int cx = (pw + 1) / 2;
    const int cy = (ph + 1) / 2;
    const QPointF origin = source.topLeft();
    auto target = [&](int l, int t, int r, int b) { return QRectF(origin.x() + l, origin.y() + t, r - l + 1, b - t + 1); };
    auto from = [](int l, int t, int r, int b) { return QRectF(l, t, r - l + 1, b - t + 1); };

    painter->save();
    painter->drawPixmap(target(-h, -h, cx - h - 1, cy - h - 1), m_template, from(0, 0, cx - 1, cy - 1));
    painter->drawPixmap(target(cw + h - cx, -h, cw + h - 1, cy - h - 1), m_template, from(pw - cx, 0, pw - 1, cy - 1));
    painter->drawPixmap(target(-h, ch + h - cy, cx - h - 1, ch + h - 1), m_template, from(0, ph - cy, cx - 1, ph - 1));
    painter->drawPixmap(target(cw + h - cx, ch + h - cy, cw + h - 1, ch + h - 1), m_template,
                        from(pw - cx, ph - cy, pw - 1, ph - 1));
    if (2 * cx < cw + 2 * h) {
        painter->drawPixmap(target(cx - h, -h, cw + h - cx - 1, -1), m_template, from(pw / 2, 0, pw / 2, h - 1));
        painter->drawPixmap(target(cx - h, ch, cw + h - cx - 1, ch + h - 1), m_template,
                            from(pw / 2, ph - h, pw / 2, ph - 1));
    }
    if (2 * cy < ch + 2 * h) {
        painter->drawPixmap(target(-h, cy - h, -1, ch + h - cy - 1), m_template, from(0, ph / 2, h - 1, ph / 2));
        painter->drawPixmap(target(cw, cy - h, cw + h - 1, ch + h - cy - 1), m_template,
                            from(pw - h, ph / 2, pw - 1, ph / 2));
    }
    painter->restore();
    drawSource(painter);
}

void BlurEffect::drawLine(QPainter *painter)
{
    const QRectF source = sourceBoundingRect(Qt::LogicalCoordinates);
    drawSource(painter);
    if (!usableRect(source))
        return;
    painter->save();
    const int width = (int(std::ceil(m_radius)) / 3) | 1;
    QPen pen(m_color, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    const double grow = width / 2.0;
    painter->drawRect(source.adjusted(-grow, -grow, grow, grow));
    painter->restore();
}

PinWindowAnimation::PinWindowAnimation(const QRect &content, QMainWindow *window, QWidget *view, double startRadius,
                                       double endRadius)
    : QObject(window)
    , m_startRadius(startRadius)
    , m_endRadius(endRadius)
    , m_timer(new QTimer(this))
    , m_window(window)
    , m_view(view)
    , m_content(content)
{
    const int margin = int(std::lround(startRadius));
    window->setGeometry(content.adjusted(-margin, -margin, margin, margin));
    view->setGeometry(margin, margin, content.width(), content.height());
    view->setGraphicsEffect(new BlurEffect(m_startColor, startRadius));
    m_timer->setInterval(int(std::lround(double(kDurationMs) / kFrames)));
    connect(m_timer, &QTimer::timeout, this, &PinWindowAnimation::onAnimationTimeOut);
    m_timer->start();
}

BlurEffect *PinWindowAnimation::effect() const
{
    return qobject_cast<BlurEffect *>(m_view->graphicsEffect());
}

double PinWindowAnimation::ease() const
{
    return easeOutBounce(float(std::min(m_step, kFrames)) / kFrames);
}

QColor PinWindowAnimation::getCurColor() const
{
    if (isFinished())
        return m_targetColor;
    const double e = ease();
    auto mix = [e](int a, int b) { return int(std::lround(a + (b - a) * e)); };
    QColor color(mix(m_startColor.red(), m_targetColor.red()), mix(m_startColor.green(), m_targetColor.green()),
                 mix(m_startColor.blue(), m_targetColor.blue()));
    color.setAlpha(m_shadowEnabled ? 255 : int(std::lround(m_startColor.alpha() * (1 - e))));
    return color;
}

void PinWindowAnimation::onAnimationTimeOut()
{
    ++m_step;
    if (m_step >= kFrames) {
        m_timer->stop();
        if (!m_shadowEnabled)
            m_view->setGraphicsEffect(nullptr);
        else if (BlurEffect *blur = effect())
            blur->setColor(m_targetColor);
        return;
    }
    if (BlurEffect *blur = effect()) {
        blur->setColor(getCurColor());
        blur->setRadius(m_startRadius + ease() * (m_endRadius - m_startRadius));
    }
}

void PinWindowAnimation::finish()
{
    while (!isFinished())
        onAnimationTimeOut();
}

void PinWindowAnimation::setBoardColor(const QColor &color)
{
    m_targetColor = color;
    if (m_shadowEnabled) {
        if (BlurEffect *blur = effect())
            blur->setColor(getCurColor());
    }
}

void PinWindowAnimation::setShadeEnable(bool enable)
{
    if (enable == m_shadowEnabled)
        return;
    m_shadowEnabled = enable;
    if (!isFinished())
        return;
    if (!enable) {
        m_view->setGraphicsEffect(nullptr);
        return;
    }
    auto *blur = new BlurEffect(getCurColor(), m_endRadius);
    blur->setComposited(m_composited);
    m_view->setGraphicsEffect(blur);
}

void PinWindowAnimation::setRectRoundRadius(double radius, const QSize &size)
{
    if (BlurEffect *blur = m_shadowEnabled ? effect() : nullptr)
        blur->setRoundRadius(radius, size);
}

void PinWindowAnimation::setDisplayMode(int mode)
{
    if (BlurEffect *blur = m_shadowEnabled ? effect() : nullptr)
        blur->setDisplayMode(mode);
}

void PinWindowAnimation::setComposited(bool composited)
{
    m_composited = composited;
    if (BlurEffect *blur = effect())
        blur->setComposited(composited);
}

void PinWindowAnimation::shakeAnimation()
{
    if (m_shake)
        return;
    auto *shake = new QPropertyAnimation(m_window, "pos", this);
    const QPoint p = m_window->pos();
    shake->setDuration(200);
    shake->setLoopCount(2);
    const QList<QPair<double, QPoint>> steps = {{0, {0, 0}},     {0.09, {2, -2}},  {0.18, {4, -4}},  {0.27, {2, -6}},
                                                {0.36, {0, -8}}, {0.45, {-2, -10}}, {0.54, {-4, -8}}, {0.63, {-6, -6}},
                                                {0.72, {-8, -4}}, {0.81, {-6, -2}}, {0.90, {-4, 0}},  {0.99, {-2, 2}}};
    for (const auto &step : steps)
        shake->setKeyValueAt(step.first, p + step.second);
    shake->setEndValue(p);
    m_shake = shake;
    shake->start(QAbstractAnimation::DeleteWhenStopped);
}
