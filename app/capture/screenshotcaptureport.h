#pragma once

// The capture session behind the command object's capture port: capture
// windows with their view for interactive captures, and the capture without
// an interface for direct ones.

#include "zorcaptureport.h"

#include <QPointer>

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

private:
    ScreenShotWindow *newWindow(ScreenShotBgLayer *layer);
    // Soon, while nothing else runs: the kept window (made on the first
    // time) builds the view of the next capture.
    void prepareWhenIdle();

    // The layer frozen for the next window, owned until a window takes it.
    ScreenShotBgLayer *mPendingLayer = nullptr;
    // Hidden between captures, shown again by the next one.
    QPointer<ScreenShotWindow> mKeptWindow;
};
