#include "pingraphicview.h"

PinGraphicView::PinGraphicView(QWidget *parent)
    : TrigerGraphicView(false, parent)
{
    setIgnoreMouseMenuEvent(true);
    setStyleSheet(QStringLiteral("background: rgba(255, 255, 255,0);border:0px"));
    setFrameShape(QFrame::NoFrame);
}
