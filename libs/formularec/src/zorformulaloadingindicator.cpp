#include "zorformulaloadingindicator.h"

#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace ZorFormulaRec {

LoadingIndicator::LoadingIndicator(double pixelRatio, QWidget *parent)
    : QWidget(parent)
    , m_timer(new QTimer(this))
{
    Q_UNUSED(pixelRatio);
    m_timer->setInterval(1000 / m_fps);
    connect(m_timer, &QTimer::timeout, this, &LoadingIndicator::advance);
    m_timer->start();
    setFixedSize(m_size, m_size);
}

LoadingIndicator::~LoadingIndicator()
{
    m_timer->stop();
}

void LoadingIndicator::advance()
{
    m_angle += m_step;
    if (m_angle >= 360)
        m_angle = 0;
    update();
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
    const int side = std::min(width(), height());
    const QRect square((width() - side) / 2, (height() - side) / 2, side, side);
    painter.setPen(QPen(m_color, m_width, Qt::SolidLine, Qt::RoundCap));
    const int inset = m_width / 2;
    painter.drawArc(square.adjusted(inset, inset, -inset, -inset), (m_angle - 90) * 16, (m_value * 360 / 100) * 16);
}

} // namespace ZorFormulaRec
