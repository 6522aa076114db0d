#include "scenecrossfade.h"

#include <QPainter>

SceneCrossfade::SceneCrossfade(QWidget *parent)
    : ZorWidget2::BaseWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void SceneCrossfade::setFrames(const QPixmap &from, const QPixmap &to)
{
    fromFrame = from;
    toFrame = to;
}

void SceneCrossfade::setProgress(double progress)
{
    progressValue = progress;
    update();
}

void SceneCrossfade::clear()
{
    fromFrame = QPixmap();
    toFrame = QPixmap();
    hide();
}

void SceneCrossfade::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!fromFrame.isNull())
        painter.drawPixmap(0, 0, fromFrame);
    painter.setOpacity(progressValue);
    if (!toFrame.isNull())
        painter.drawPixmap(0, 0, toFrame);
}
