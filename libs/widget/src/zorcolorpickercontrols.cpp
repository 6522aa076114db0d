#include "zorcolorpickercontrols.h"

#include "zorcolordesc.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

void HsvToRgb(int hue, int saturation, int value, unsigned char *red, unsigned char *green, unsigned char *blue)
{
    // 16-bit channel arithmetic, as QColor does, so the panel matches QColor's conversions.
    const int s16 = (saturation * 257) % 65536;
    if (hue == -1 || s16 == 0) {
        *red = *green = *blue = static_cast<unsigned char>(value);
        return;
    }
    // A negative hue other than -1 wraps round instead of leaving the output unset.
    int degrees = hue % 360;
    if (degrees < 0)
        degrees += 360;
    const int h = (degrees * 100) % 65536;
    const double x = h == 36000 ? 0.0 : h / 6000.0;
    const double s = s16 / 65535.0;
    const double v = ((value * 257) % 65536) / 65535.0;
    const int i = static_cast<int>(x);
    const double f = x - i;
    const double p = v * (1 - s);
    const double q = v * (1 - s * f);
    const double t = v * (1 - s * (1 - f));
    double r = 0, g = 0, b = 0;
    switch (i) {
    case 0: r = v; g = t; b = p; break;
    case 1: r = q; g = v; b = p; break;
    case 2: r = p; g = v; b = t; break;
    case 3: r = p; g = q; b = v; break;
    case 4: r = t; g = p; b = v; break;
    default: r = v; g = p; b = q; break;
    }
    const auto to8 = [](double c) {
        const int n = static_cast<int>(std::floor(c * 65535 + 0.5));
        return static_cast<unsigned char>(((n + 128) - ((n + 128) >> 8)) >> 8);
    };
    *red = to8(r);
    *green = to8(g);
    *blue = to8(b);
}

void DrawColorIndicator(QPainter &painter, const QPointF &center, double scale, const QColor &color)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF disc(center - QPointF(5 * scale, 5 * scale), QSizeF(10 * scale, 10 * scale));
    painter.setPen(QPen(QColor(0xa0, 0xa0, 0xa4), 3 * scale, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(color);
    painter.drawEllipse(disc);
    painter.setPen(QPen(Qt::white, 2 * scale, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(disc);
}

namespace {

int roundHalfUp(double v)
{
    return static_cast<int>(std::floor(v + 0.5));
}

// The position along a length, 0 when not past the start, at most the length.
float fractionAlong(int pos, int length)
{
    if (length <= 0)
        return 0;
    const int d = std::min(length, pos);
    return d > 0 ? static_cast<float>(d) / static_cast<float>(length) : 0.0f;
}

} // namespace

ColorPanel::ColorPanel(QWidget *parent)
    : QWidget(parent)
{
}

void ColorPanel::setHsvHueF(double hue)
{
    if (hue < 0 || hue == m_hue)
        return;
    updateColorPanel(hue);
    m_hue = hue;
    update();
}

void ColorPanel::updateColorPanel(double hue)
{
    const int w = width() - 2 * margin;
    const int h = height() - 2 * margin;
    if (hue == m_hue && !m_gradient.isNull() && m_gradient.size() == QSize(w, h))
        return;
    if (w <= 0 || h <= 0) {
        m_gradient = QPixmap();
        return;
    }
    QImage image(w, h, QImage::Format_RGB888);
    const int degrees = static_cast<int>(hue * 360);
    for (int y = 0; y < h; ++y) {
        uchar *line = image.scanLine(y);
        const int v = roundHalfUp((1.0f - static_cast<float>(y) / h) * 255.0f);
        for (int x = 0; x < w; ++x) {
            const int s = roundHalfUp(static_cast<float>(x) / w * 255.0f);
            HsvToRgb(degrees, s, v, line + 3 * x, line + 3 * x + 1, line + 3 * x + 2);
        }
    }
    m_gradient = QPixmap::fromImage(image);
}

void ColorPanel::updateSelectPoint(double saturation, double value)
{
    m_selectPoint = QPointF(saturation * m_gradient.width(), (1 - value) * m_gradient.height());
}

void ColorPanel::onColorPanelClicked(const QPoint &pos)
{
    const int wi = m_gradient.width();
    const int hi = m_gradient.height();
    saturation = fractionAlong(pos.x() - margin, wi);
    value = 1.0f - fractionAlong(pos.y() - margin, hi);
    updateSelectPoint(saturation, value);
    update();
    emit sigSVChanged();
}

QSize ColorPanel::sizeHint() const
{
    const int side = static_cast<int>(210 * pixelRatio);
    return QSize(side, side);
}

void ColorPanel::mousePressEvent(QMouseEvent *event)
{
    onColorPanelClicked(event->localPos().toPoint());
}

void ColorPanel::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() != Qt::NoButton)
        onColorPanelClicked(event->localPos().toPoint());
}

void ColorPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(margin, margin, m_gradient);
    DrawColorIndicator(painter, QPointF(margin, margin) + m_selectPoint, pixelRatio,
                       QColor::fromHsvF(m_hue, saturation, value, 1));
}

void ColorPanel::resizeEvent(QResizeEvent *)
{
    updateColorPanel(m_hue);
    updateSelectPoint(saturation, value);
}

ColorSlider::ColorSlider(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void ColorSlider::setPixelRatio(double ratio)
{
    m_pixelRatio = ratio;
    m_margin = 8 * ratio;
    setMaximumHeight(static_cast<int>(13 * ratio));
}

void ColorSlider::onBarClicked(const QPoint &pos)
{
    const int margin = static_cast<int>(m_margin);
    m_value = fractionAlong(pos.x() - margin, width() - 2 * margin);
    onIndicatorValueChanged();
    update();
}

QSize ColorSlider::sizeHint() const
{
    return QSize(static_cast<int>(150 * m_pixelRatio), static_cast<int>(13 * m_pixelRatio));
}

void ColorSlider::mousePressEvent(QMouseEvent *event)
{
    onBarClicked(event->localPos().toPoint());
}

void ColorSlider::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() != Qt::NoButton)
        onBarClicked(event->localPos().toPoint());
}

void ColorSlider::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    if (delta == 0) {
        event->ignore();
        return;
    }
    // One step per event: touchpads send many small deltas.
    const double next = std::clamp(m_value + (delta > 0 ? 0.01 : -0.01), 0.0, 1.0);
    if (!qFuzzyCompare(next, m_value)) {
        m_value = next;
        onIndicatorValueChanged();
        update();
    }
    event->accept();
}

void ColorSlider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    const int inset = static_cast<int>(m_margin);
    const int vInset = static_cast<int>(2 * m_pixelRatio);
    const QRect track = rect().adjusted(inset, vInset, -inset, -vInset);
    paintBackground(painter, track);
    const double x = track.left() + m_value * (track.right() - track.left() + 1);
    const int y = (track.top() + track.bottom()) / 2;
    DrawColorIndicator(painter, QPointF(x, y), m_pixelRatio, m_indicatorColor);
}

ColorHueSlider::ColorHueSlider(QWidget *parent)
    : ColorSlider(parent)
{
    m_indicatorColor = QColor::fromHsvF(0, 1, 1, 1);
}

void ColorHueSlider::setHueF(double hue)
{
    if (hue < 0 || hue == m_hue)
        return;
    m_hue = m_value = hue;
    m_indicatorColor = QColor::fromHsvF(hue, 1, 1, 1);
    update();
}

void ColorHueSlider::paintBackground(QPainter &painter, const QRect &track)
{
    QLinearGradient gradient(track.topLeft(), track.topRight());
    const QColor stops[] = {Qt::red, Qt::yellow, Qt::green, Qt::cyan, Qt::blue, Qt::magenta, Qt::red};
    for (int i = 0; i < 7; ++i)
        gradient.setColorAt(i / 6.0, stops[i]);
    painter.setBrush(gradient);
    const double radius = track.height() / 2.0;
    painter.drawRoundedRect(track, radius, radius);
}

void ColorHueSlider::onIndicatorValueChanged()
{
    m_hue = m_value;
    m_indicatorColor = QColor::fromHsvF(m_hue, 1, 1, 1);
    emit sigHueChanged(m_hue);
}

ColorOpacitySlider::ColorOpacitySlider(QWidget *parent)
    : ColorSlider(parent)
{
    m_indicatorColor = Qt::transparent;
}

void ColorOpacitySlider::setPixelRatio(double ratio)
{
    ColorSlider::setPixelRatio(ratio);
    m_checkerboard = genTransparentGridBrush(static_cast<int>(4 * ratio), QColor(0xff, 0xff, 0xff),
                                             QColor(0xc0, 0xc0, 0xc0));
}

void ColorOpacitySlider::setOpacity(int opacity)
{
    if (opacity == m_opacity)
        return;
    m_opacity = static_cast<quint16>(opacity);
    m_value = m_opacity / 100.0;
    refreshIndicatorColor();
    emit sigOpacityChanged(m_opacity);
}

void ColorOpacitySlider::refreshIndicatorColor()
{
    // The base colour as it looks at this opacity over white.
    const auto blend = [this](int c) { return static_cast<int>(c * m_value + (1 - m_value) * 255); };
    m_indicatorColor = QColor(blend(baseColor.red()), blend(baseColor.green()), blend(baseColor.blue()), 255);
    update();
}

void ColorOpacitySlider::paintBackground(QPainter &painter, const QRect &track)
{
    const double radius = track.height() / 2.0;
    painter.setBrush(m_checkerboard);
    painter.drawRoundedRect(track, radius, radius);
    QLinearGradient gradient(track.topLeft(), track.topRight());
    QColor from = baseColor;
    from.setAlpha(0);
    QColor to = baseColor;
    to.setAlpha(255);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.setBrush(gradient);
    painter.drawRoundedRect(track, radius, radius);
}

void ColorOpacitySlider::onIndicatorValueChanged()
{
    m_opacity = static_cast<quint16>(m_value * 100);
    refreshIndicatorColor();
    emit sigOpacityChanged(m_opacity);
}

ColorHexEdit::ColorHexEdit(QWidget *parent)
    : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text.size() == 7 && QColor::isValidColor(text))
            emit sigColorChanged(QColor(text));
    });
}

void ColorHexEdit::setColor(const QColor &color)
{
    const QString name = color.name();
    if (name != text())
        setText(name);
}

QColor ColorHexEdit::color() const
{
    return QColor(text());
}

void ColorHexEdit::keyPressEvent(QKeyEvent *event)
{
    if (!event->matches(QKeySequence::Paste)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // Only a colour is pasted, with its hash sign added when missing.
    QString pasted = QApplication::clipboard()->text();
    if (!pasted.startsWith(QLatin1Char('#')))
        pasted.prepend(QLatin1Char('#'));
    if (pasted.size() == 7 && QColor::isValidColor(pasted)) {
        setColor(QColor(pasted));
        emit sigColorChanged(color());
    }
    event->accept();
}
