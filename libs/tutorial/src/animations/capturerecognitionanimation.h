#pragma once

// The screenshot lesson's demonstration: a prompt asks for the capture
// shortcut, the screen dims, the capture frames one element under the
// crosshair and then another, a double-click takes it and the scene clears.
// It keeps its own key frames, each transition with its own start and end.

#include "animationwidget.h"

#include <QKeySequence>
#include <QPointF>
#include <QRectF>

class CaptureSelectionOverlay;
class ClickRipple;
class DemoCursor;
class ShortcutPrompt;
class WindowSkeleton;

class ZORBELTUTORIAL_TESTS_EXPORT CaptureRecognitionAnimation : public AnimationWidget
{
    Q_OBJECT
    Q_PROPERTY(QKeySequence captureShortcut READ captureShortcut WRITE setCaptureShortcut NOTIFY
                   sigCaptureShortcutChanged)
public:
    // The fields of one key frame, in logical units of the design canvas.
    struct Frame
    {
        QRectF selection;
        QPointF cursor;
        double maskOpacity = 0;
        double selectionOpacity = 0;
        double promptOpacity = 0;
        double promptTop = 0;
        double cursorOpacity = 0;
    };

    explicit CaptureRecognitionAnimation(QWidget *parent = nullptr);

    QKeySequence captureShortcut() const;
    void setCaptureShortcut(const QKeySequence &shortcut);
    void retranslate();
    void updateMetrics();
    static Frame frameAt(double milliseconds);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    WindowSkeleton *skeletonWidget() const { return skeleton; }
    ShortcutPrompt *promptWidget() const { return prompt; }
    CaptureSelectionOverlay *overlayWidget() const { return overlay; }
    DemoCursor *cursorWidget() const { return cursor; }
    ClickRipple *firstRippleWidget() const { return firstRipple; }
    ClickRipple *secondRippleWidget() const { return secondRipple; }

Q_SIGNALS:
    void sigCaptureShortcutChanged(const QKeySequence &shortcut);

protected:
    void applyFrame(double milliseconds) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void onPixelRatioChanged() override;

private:
    WindowSkeleton *skeleton;
    ShortcutPrompt *prompt;
    CaptureSelectionOverlay *overlay;
    DemoCursor *cursor;
    ClickRipple *firstRipple;
    ClickRipple *secondRipple;
};
