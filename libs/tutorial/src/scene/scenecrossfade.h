#pragma once

// Blends one rendered frame of a scene into another while a demonstration
// closes its loop.

#include "zorbeltutorial_export.h"
#include "zw2basewidget.h"

#include <QPixmap>

class ZORBELTUTORIAL_TESTS_EXPORT SceneCrossfade : public ZorWidget2::BaseWidget
{
    Q_OBJECT
public:
    explicit SceneCrossfade(QWidget *parent = nullptr);

    void setFrames(const QPixmap &from, const QPixmap &to);
    void setProgress(double progress);
    double progress() const { return progressValue; }
    void clear();
    bool hasFrames() const { return !fromFrame.isNull() && !toFrame.isNull(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap fromFrame;
    QPixmap toFrame;
    double progressValue = 0;
};
