#include "zorloading.h"

#include "zorpixelratio.h"
#include "zorstyletheme.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>
#include <QtMath>

#include <cmath>
#include <limits>

LoadingLabel::LoadingLabel(const QString &text, QWidget *parent) : QWidget(parent), m_text(text)
{
    const double r = parent ? getPixelRatio(parent) : 1.0;
    for (int *size : {&m_spinnerSize, &m_ringWidth, &m_fontPixelSize, &m_leftPadding, &m_topPadding,
                      &m_rightPadding, &m_bottomPadding, &m_spacing, &m_cornerRadius})
        *size = int(*size * r);
    if (parent)
        parent->installEventFilter(this);
    setFont(ZorStyleTheme::instance()->mainFont());
    m_timer = new QTimer(this);
    m_timer->setInterval(1000 / m_fps);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + m_angleStep) % 360;
        update();
    });
    calculateAndSetSize();
    if (m_active)
        m_timer->start();
}

LoadingLabel::~LoadingLabel()
{
    m_timer->stop();
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
}

int LoadingLabel::at(int size) const
{
    return int(std::lround(size * m_scale));
}

QFont LoadingLabel::fontAt(double scale) const
{
    QFont f = ZorStyleTheme::instance()->mainFont();
    f.setPixelSize(std::max(int(std::lround(m_fontPixelSize * scale)), 1));
    return f;
}

QSize LoadingLabel::measure(double scale) const
{
    const QFontMetrics metrics(fontAt(scale));
    const auto s = [scale](int n) { return int(std::lround(n * scale)); };
    const int w = s(m_leftPadding) + s(m_rightPadding) + std::max(metrics.horizontalAdvance(m_text), s(m_spinnerSize));
    const int h = s(m_topPadding) + s(m_spinnerSize) + s(m_spacing) + metrics.height() + s(m_bottomPadding);
    return QSize(w, h);
}

void LoadingLabel::calculateAndSetSize()
{
    const int big = std::numeric_limits<int>::max();
    const QSize available = parentWidget() ? parentWidget()->size() : QSize(big, big);
    double scale = 1.0;
    QSize size = measure(scale);
    if (size.width() > available.width() || size.height() > available.height()) {
        scale = 0.5;
        size = measure(scale);
        if (size.width() > available.width() || size.height() > available.height()) {
            m_active = false;
            setFixedSize(0, 0);
            hide();
            m_timer->stop();
            return;
        }
    }
    m_scale = scale;
    m_active = true;
    setFixedSize(size);
    show();
    if (!m_timer->isActive())
        m_timer->start();
}

void LoadingLabel::centerInParent()
{
    QWidget *parent = parentWidget();
    if (!parent)
        return;
    if (width() < 1 || height() < 1 || !m_active) {
        hide();
        return;
    }
    move(std::max((parent->width() - width()) / 2, 0), std::max((parent->height() - height()) / 2, 0));
    raise();
}

void LoadingLabel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    calculateAndSetSize();
    centerInParent();
    if (m_active && !m_timer->isActive())
        m_timer->start();
}

bool LoadingLabel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        calculateAndSetSize();
        centerInParent();
    }
    return QWidget::eventFilter(watched, event);
}

void LoadingLabel::paintEvent(QPaintEvent *)
{
    if (!m_active)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_backgroundColor);
    painter.drawRoundedRect(rect(), at(m_cornerRadius), at(m_cornerRadius));

    const int e = at(m_ringWidth);
    const int c = at(m_spinnerSize);
    const QRect ring((width() - c) / 2, at(m_topPadding), c, c);
    const QPointF centre = ring.center();
    const double radius = (c - e) * 0.5;
    for (int i = 0; i < 27; ++i) {
        QColor colour = m_textColor;
        colour.setAlphaF(1.0 - i / 27.0);
        painter.setPen(QPen(colour, e, Qt::SolidLine, Qt::RoundCap));
        const double a = qDegreesToRadians(double(i * 10 + m_angle));
        const double b = qDegreesToRadians(double(i * 10 + m_angle + 8));
        painter.drawLine(centre + radius * QPointF(std::cos(a), std::sin(a)),
                         centre + radius * QPointF(std::cos(b), std::sin(b)));
    }
    painter.setFont(fontAt(m_scale));
    painter.setPen(m_textColor);
    const QRect textRect(QPoint(at(m_leftPadding), at(m_topPadding) + c + at(m_spacing)),
                         QPoint(width() - 1 - at(m_rightPadding), height() - 1 - at(m_bottomPadding)));
    painter.drawText(textRect, Qt::AlignCenter, m_text);
}

LoadingIndicator::LoadingIndicator(QWidget *parent) : QWidget(parent)
{
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_angle += m_angleStep;
        if (m_angle >= 360)
            m_angle = 0;
        update();
    });
    m_timer->start(1000 / m_fps);
    setFixedSize(m_size, m_size);
}

void LoadingIndicator::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void LoadingIndicator::setWidth(int width)
{
    m_width = width;
    update();
}

void LoadingIndicator::setValue(int value)
{
    m_value = std::clamp(value, 0, 100);
    update();
}

void LoadingIndicator::setSize(int size)
{
    m_size = size;
    setFixedSize(size, size);
    update();
}

void LoadingIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_color, m_width, Qt::SolidLine, Qt::RoundCap));
    const int m = std::min(width(), height());
    const int half = m_width / 2;
    const QRect arc((width() - m) / 2 + half, (height() - m) / 2 + half, m - 2 * half, m - 2 * half);
    painter.drawArc(arc, m_angle * 16 - 1440, (m_value * 360 / 100) * 16);
}

LoadingIndicatorItem::LoadingIndicatorItem(const Params &params, QGraphicsItem *parent)
    : QGraphicsItem(parent), m_params(params)
{
    const double r = params.pixelRatio;
    m_spinnerSize *= r;
    m_textPixelSize *= r;
    m_params.font.setPixelSize(std::max(int(m_textPixelSize), 1));
    m_penWidth = int(m_penWidth * r);
    m_spacing = int(m_spacing * r);
    m_inset = int(m_inset * r);
    if (params.delayMs > 0) {
        m_delayTimer = new QTimer;
        m_delayTimer->setSingleShot(true);
        QObject::connect(m_delayTimer, &QTimer::timeout, [this] {
            m_visible = true;
            startAnimation();
            update();
        });
        m_delayTimer->start(params.delayMs);
    } else {
        m_visible = true;
        startAnimation();
    }
}

LoadingIndicatorItem::~LoadingIndicatorItem()
{
    delete m_delayTimer;
    delete m_animationTimer;
}

void LoadingIndicatorItem::startAnimation()
{
    if (!m_animationTimer) {
        m_animationTimer = new QTimer;
        QObject::connect(m_animationTimer, &QTimer::timeout, [this] {
            m_angle += m_angleStep;
            if (m_angle >= 360)
                m_angle = 0;
            update();
        });
    }
    m_animationTimer->start(1000 / m_fps);
}

void LoadingIndicatorItem::stopAnimation()
{
    delete m_animationTimer;
    m_animationTimer = nullptr;
}

void LoadingIndicatorItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (!m_visible)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_params.overlayColor);
    painter->drawRect(m_params.rect);
    const double inset = m_inset;
    const QRectF usable = m_params.rect.adjusted(inset, inset, -inset, -inset);
    if (usable.width() <= 0 || usable.height() <= 0) {
        painter->restore();
        return;
    }
    const QPointF c = m_params.rect.center();
    const bool hasText = !m_params.text.isEmpty();
    double pad = m_params.pixelRatio * 8;
    QFontMetricsF metrics(m_params.font);
    double textWidth = metrics.boundingRect(m_params.text).width();
    double textHeight = metrics.height();
    const double neededW = std::max(hasText ? textWidth + 2 * pad : 0.0, m_spinnerSize.width() + m_penWidth);
    const double neededH = m_spinnerSize.height() + (hasText ? m_spacing + textHeight + 2 * pad : 0.0);
    double k = 1;
    if (neededW > usable.width() || neededH > usable.height())
        k = std::min(usable.width() / neededW, usable.height() / neededH);
    QFont font = m_params.font;
    font.setPixelSize(std::max(int(std::lround(m_textPixelSize * k)), 1));
    metrics = QFontMetricsF(font);
    textWidth = metrics.boundingRect(m_params.text).width();
    textHeight = metrics.height();
    const QSizeF spinner = m_spinnerSize * k;
    const double pen = m_penWidth * k;
    const double spacing = m_spacing * k;
    pad *= k;
    const double blockHeight = spinner.height() + (hasText ? spacing + textHeight + 2 * pad : 0.0);
    const double top = c.y() - blockHeight / 2;

    painter->setPen(QPen(m_params.accentColor, pen, Qt::SolidLine, Qt::RoundCap));
    painter->setBrush(Qt::NoBrush);
    const QRectF arc(c.x() - spinner.width() / 2 + pen / 2, top + pen / 2, spinner.width() - pen,
                     spinner.height() - pen);
    painter->drawArc(arc, int((m_angle - 90) * 16), m_arcPercent * 360 / 100 * 16);
    if (hasText) {
        const QRectF box(c.x() - (textWidth + 2 * pad) / 2, top + spinner.height() + spacing, textWidth + 2 * pad,
                         textHeight + 2 * pad);
        painter->setPen(Qt::NoPen);
        painter->setBrush(m_params.textBoxColor);
        const double radius = k * m_params.pixelRatio * 6;
        painter->drawRoundedRect(box, radius, radius);
        painter->setFont(font);
        painter->setPen(m_params.accentColor);
        painter->setBrush(Qt::NoBrush);
        painter->drawText(QPointF(c.x() - textWidth / 2, box.top() + pad + metrics.ascent()), m_params.text);
    }
    painter->restore();
}
