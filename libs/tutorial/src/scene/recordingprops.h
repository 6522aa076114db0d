#pragma once

// Props of the recording, long screenshot and floating ball demonstrations:
// the small recording bar with its timer, a mouse whose wheel turns, a tall
// table scrolled in a window or squeezed into a result strip, and the parts
// of the floating ball.

#include "scenegraphic.h"

#include <QSvgRenderer>

class ZORBELTUTORIAL_TESTS_EXPORT RecordingToolbar : public SceneGraphic
{
    Q_OBJECT
public:
    RecordingToolbar(bool playback, QWidget *parent = nullptr);

    int seconds() const { return secondsValue; }
    bool isActive() const { return active; }
    double progress() const { return progressValue; }
    QString timerText(int seconds) const;
    void setFrame(int seconds, bool active, double progress);
    // Left edge of the progress knob for a bar of that width.
    static double knobLeft(double progress, double width);
    QSizeF logicalSize() const override;

protected:
    void paintGraphic(QPainter &painter) override;

private:
    QFont timerFont() const { return sceneFont(13, QFont::DemiBold); }

    bool playback;
    bool active = false;
    int secondsValue = 0;
    double progressValue = 0;
};

class ZORBELTUTORIAL_TESTS_EXPORT ScrollMouse : public SceneGraphic
{
    Q_OBJECT
public:
    explicit ScrollMouse(QWidget *parent = nullptr);

    double wheelPosition() const { return wheel; }
    void setWheelPosition(double position);
    QSizeF logicalSize() const override { return QSizeF(42, 58); }

protected:
    void onThemeChanged() override;
    void paintGraphic(QPainter &painter) override;

private:
    double wheel = 17.0;
    QSvgRenderer renderer;
};

class ZORBELTUTORIAL_TESTS_EXPORT ScrollingTable : public SceneGraphic
{
    Q_OBJECT
public:
    ScrollingTable(bool thumbnail, QWidget *parent = nullptr);

    double scrollOffset() const { return offset; }
    void setScrollOffset(double offset);
    QSizeF logicalSize() const override;

protected:
    void onPixelRatioChanged() override;
    void onThemeChanged() override;
    void paintGraphic(QPainter &painter) override;

private:
    QPixmap table;
    bool thumbnail;
    double offset = 0;
};

class ZORBELTUTORIAL_TESTS_EXPORT FloatingBallSurface : public SceneGraphic
{
    Q_OBJECT
public:
    enum Part { Ball = 0, Toolbar = 1, CloseBadge = 2 };
    Q_ENUM(Part)

    FloatingBallSurface(Part part, QWidget *parent = nullptr);

    Part part() const { return surfacePart; }
    void setHighlight(double x, double opacity);
    // The highlight square behind a tool, in logical units.
    QRectF highlightRect() const;
    QSizeF logicalSize() const override;

protected:
    void paintGraphic(QPainter &painter) override;

private:
    Part surfacePart;
    double highlightX = 0;
    double highlightOpacity = 0;
};
