#pragma once

// The capture session behind the command object's capture port: capture
// windows with their view for interactive captures, and the capture without
// an interface for direct ones.

#include "zorcaptureport.h"

#include <QPointer>
#include <QTimer>

class ScreenShotBgLayer;
class ScreenShotWindow;

class ScreenShotCapturePort : public ZorCapturePort
{
    Q_OBJECT
public:
    explicit ScreenShotCapturePort(QObject *parent = nullptr);
    ~ScreenShotCapturePort() override;

    void runBeforeCapture() override;
    void prepareScreenShotBgLayer() override;
    QWidget *createShotWindow() override;
    bool hasAllScreenImages(QWidget *window) const override;
    void setQuickShotParams(QWidget *window, const QuickShotParams &params) override;
    void refreshScreenShot(QWidget *window) override;
    QList<quint64> windowIds(QWidget *window) const override;
    void setAfterSelectAction(QWidget *window, int action) override;
    QWidget *shotView(QWidget *window) const override;
    QWidget *getScreenShotView(QWidget *window, const QPoint &globalPos) const override;
    QuickShotParams quickShotParams(QWidget *window) const override;
    void setQuickShotEndPos(QWidget *window, const QPoint &globalPos) override;
    void exitShot(QWidget *window) override;

    void setShotScreenRect(QWidget *window, const QRect &rect) override;
    void setShotRectRatio(QWidget *window, double ratio) override;
    bool switchSelectModeFromShortcut(QWidget *window) override;
    void pinToScreen(QWidget *window) override;

    void directScreenShot(const QRect &deviceRect, int shotAction) override;
    void directScreenShotAndSaveTo(const QRect &deviceRect, const QString &pathTemplate) override;

    QRect historyShotRect(int step) const override;
    QRect historyShotDeviceRect(int step) const override;

    // The kept window, once made (hidden between captures).
    ScreenShotWindow *keptWindow() const;
    // A quiet minute after a capture, what it keeps for the next one that
    // costs memory goes: the grabs' filled segment and spare frames, and the
    // kept window with its native window and backing store (a new one is
    // prepared as after start-up). The next capture comes up as the first
    // one of a run does. Nothing while a capture runs.
    void giveBackWhenQuiet();
    static constexpr int kQuietMs = 60 * 1000;

private:
    ScreenShotWindow *newWindow(ScreenShotBgLayer *layer);
    // Soon, while nothing else runs: the kept window (made on the first
    // time) builds the view of the next capture.
    void prepareWhenIdle();

    // The layer frozen for the next window, owned until a window takes it.
    ScreenShotBgLayer *mPendingLayer = nullptr;
    // Hidden between captures, shown again by the next one.
    QPointer<ScreenShotWindow> mKeptWindow;
    // Runs from the end of a session or a direct capture to giveBackWhenQuiet().
    QTimer mQuietTimer;
};
