#include "zw2hovercrossfade_p.h"

#include "zw2basewidget.h"

#include <QPropertyAnimation>

namespace ZorWidget2 {
namespace Internal {

HoverCrossfade::HoverCrossfade(BaseWidget *host)
    : QObject(host),
      m_host(host),
      m_animation(new QPropertyAnimation(host, "hoverProgress", this))
{
    m_animation->setDuration(120);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QPropertyAnimation::finished, this, [this] { m_previous = -1; });
}

void HoverCrossfade::setProgress(double progress)
{
    m_host->setProperty("hoverProgress", progress);
}

void HoverCrossfade::setHovered(int index, bool animate)
{
    if (index == m_hovered)
        return;
    m_animation->stop();
    m_previous = m_hovered;
    m_hovered = index;
    if (animate && m_host->AnimationEnable() && m_host->isVisible()) {
        setProgress(0);
        m_animation->setStartValue(0.0);
        m_animation->setEndValue(1.0);
        m_animation->start();
    } else {
        m_previous = -1;
        setProgress(1);
    }
    m_host->update();
}

void HoverCrossfade::clear()
{
    forget();
    setProgress(1);
}

void HoverCrossfade::forget()
{
    m_animation->stop();
    m_hovered = m_previous = -1;
}

} // namespace Internal
} // namespace ZorWidget2
