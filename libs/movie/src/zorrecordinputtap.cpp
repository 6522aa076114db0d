#include "zorrecordinputtap_p.h"

#include <QCursor>

namespace {

int hookTypeFor(bool mouse, bool keyboard)
{
    int type = 0;
    if (mouse)
        type |= ZorHookMouseButton | ZorHookWheel;
    if (keyboard)
        type |= ZorHookKeyboard;
    return type;
}

} // namespace

ZorRecordInputTap::ZorRecordInputTap(bool mouse, bool keyboard, FrameNow frameNow, AreaNow areaNow)
    : ZorKeyMouseHook(hookTypeFor(mouse, keyboard)), m_frameNow(std::move(frameNow)), m_areaNow(std::move(areaNow))
{
}

QString ZorRecordInputTap::buttonName(int qtButton)
{
    switch (qtButton) {
    case Qt::LeftButton:
        return QStringLiteral("left");
    case Qt::RightButton:
        return QStringLiteral("right");
    case Qt::MiddleButton:
        return QStringLiteral("middle");
    default:
        return QString();
    }
}

bool ZorRecordInputTap::OnKeyboardEvent(ZorKeyboardEvent event)
{
    const int frame = m_frameNow();
    if (frame < 0 || event.key == 0)
        return false;
    m_keys << ZorKeyRecord{event.key, event.type == 1, frame};
    return false;
}

bool ZorRecordInputTap::OnMouseEvent(ZorMouseEvent event)
{
    if (event.type != 1 && event.type != 2)
        return false;
    const int frame = m_frameNow();
    const QString button = buttonName(event.button);
    if (frame < 0 || button.isEmpty())
        return false;
    MouseTrackEvent click;
    click.frame = frame;
    click.pos = event.position - m_areaNow().topLeft();
    click.action = event.type == 1 ? QStringLiteral("click") : QStringLiteral("release");
    click.button = button;
    m_clicks << click;
    return false;
}

bool ZorRecordInputTap::OnMouseWheelEvent(ZorWheelEvent event)
{
    const int frame = m_frameNow();
    if (frame < 0 || event.delta == 0)
        return false;
    MouseTrackEvent wheel;
    wheel.frame = frame;
    wheel.pos = QCursor::pos() - m_areaNow().topLeft();
    wheel.action = QStringLiteral("wheel");
    wheel.delta = event.delta;
    wheel.horizontal = event.horizontal;
    m_clicks << wheel;
    return false;
}
