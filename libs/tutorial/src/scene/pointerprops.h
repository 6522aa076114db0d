#pragma once

// The painted mouse of the demonstrations and the ring that marks its clicks.

#include "zorbeltutorial_export.h"
#include "zw2basewidget.h"

#include <QPixmap>

class ZORBELTUTORIAL_TESTS_EXPORT DemoCursor : public ZorWidget2::BaseWidget
{
    Q_OBJECT
public:
    enum Type { Capture = 0, Pointer = 1 };
    Q_ENUM(Type)

    explicit DemoCursor(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    Type type() const { return cursorType; }
    void setType(Type type);
    // The point of the 23 x 23 logical box that touches the target.
    static QPointF hotSpot(Type type);
    QPointF hotSpot() const { return hotSpot(cursorType); }
    double opacity() const { return opacityValue; }
    void setOpacity(double opacity);

protected:
    void paintEvent(QPaintEvent *event) override;
    void onPixelRatioChanged() override;

private:
    QPixmap buildPixmap() const;

    QPixmap pixmap;
    double opacityValue = 0;
    Type cursorType = Capture;
};

class ZORBELTUTORIAL_TESTS_EXPORT ClickRipple : public ZorWidget2::BaseWidget
{
    Q_OBJECT
public:
    enum Tone { Accent = 0, Danger = 1 };
    Q_ENUM(Tone)

    explicit ClickRipple(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    void setTone(Tone tone);
    // Diameter and opacity from the milliseconds since the click.
    void setElapsed(double milliseconds);
    void setFrame(double diameter, double opacity);
    double diameter() const { return diameterValue; }
    double opacity() const { return opacityValue; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Tone tone = Accent;
    double diameterValue = 8;
    double opacityValue = 0;
};
