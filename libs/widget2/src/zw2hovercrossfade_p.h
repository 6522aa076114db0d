#pragma once

// Which item of a list-like widget is hovered and which one it just left: the
// host's "hoverProgress" property fades the new item in and the old one out.

#include <QObject>

class QPropertyAnimation;

namespace ZorWidget2 {

class BaseWidget;

namespace Internal {

class HoverCrossfade : public QObject
{
public:
    // Becomes a child of host, which must have a writable double "hoverProgress" property.
    explicit HoverCrossfade(BaseWidget *host);

    int hovered() const { return m_hovered; }
    // The item fading out, or -1.
    int previous() const { return m_previous; }

    // Moves the hover to index (-1 for none), fading when animate and the host may animate.
    void setHovered(int index, bool animate);
    // Drops the hover at once and leaves the progress complete.
    void clear();
    // Drops the hover at once, leaving the progress where it stood.
    void forget();

private:
    void setProgress(double progress);

    BaseWidget *m_host;
    QPropertyAnimation *m_animation;
    int m_hovered = -1;
    int m_previous = -1;
};

} // namespace Internal
} // namespace ZorWidget2
