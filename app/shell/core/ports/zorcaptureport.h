#pragma once

// Everything the command side asks of an interactive or direct capture goes
// through this one interface; the capture session registers its
// implementation with Zorbel::setCapturePort() at start-up. Windows are
// passed as the capture window the port created.

#include "quickshotparams.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QRect>
#include <QString>

class QWidget;

class ZorCapturePort : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~ZorCapturePort() override;

    // Before the screens are frozen: refresh the screen list and close what
    // must not appear in the capture.
    virtual void runBeforeCapture() = 0;
    // Freezes every screen into the background layer of the next window.
    virtual void prepareScreenShotBgLayer() = 0;
    // The capture window on that layer, without a parent and not shown yet;
    // when its session ends it closes and sigShotWindowClosed tells so, and
    // it deletes itself or is kept hidden to serve a later session (the
    // same window again). Null when it cannot be built.
    virtual QWidget *createShotWindow() = 0;
    // Whether the frozen background holds a picture of every screen.
    virtual bool hasAllScreenImages(QWidget *window) const = 0;
    virtual void setQuickShotParams(QWidget *window, const QuickShotParams &params) = 0;
    // Lays the windows out over the screens and starts the session in the view.
    virtual void refreshScreenShot(QWidget *window) = 0;
    // Native ids of every window of the session.
    virtual QList<quint64> windowIds(QWidget *window) const = 0;
    // The finishing action that runs when the user completes the selection.
    virtual void setAfterSelectAction(QWidget *window, int action) = 0;
    // The main capture view (a graphics view), for focus and repaint.
    virtual QWidget *shotView(QWidget *window) const = 0;
    // The view receiving input at a global point, or null.
    virtual QWidget *getScreenShotView(QWidget *window, const QPoint &globalPos) const = 0;
    virtual QuickShotParams quickShotParams(QWidget *window) const = 0;
    virtual void setQuickShotEndPos(QWidget *window, const QPoint &globalPos) = 0;
    // Ends the session; the window closes.
    virtual void exitShot(QWidget *window) = 0;

    // The selection of an open capture, in global coordinates.
    virtual void setShotScreenRect(QWidget *window, const QRect &rect) = 0;
    virtual void setShotRectRatio(QWidget *window, double ratio) = 0;
    virtual bool switchSelectModeFromShortcut(QWidget *window) = 0;
    // Pins the current selection of the open capture.
    virtual void pinToScreen(QWidget *window) = 0;

    // Captures without a window: grab the rectangle of device pixels, run
    // the finishing action (or save to the path template), then the
    // after-capture step.
    virtual void directScreenShot(const QRect &deviceRect, int shotAction) = 0;
    virtual void directScreenShotAndSaveTo(const QRect &deviceRect, const QString &pathTemplate) = 0;

    // An entry of the selection-area history: -1 the newest; invalid when none.
    virtual QRect historyShotRect(int step) const = 0;
    // The same entry in device pixels.
    virtual QRect historyShotDeviceRect(int step) const = 0;

Q_SIGNALS:
    // Re-emitted from the capture window: the user chose a scrolling
    // screenshot or a recording on the selection, given in device pixels.
    void sigLongScreenShot(QRect deviceRect, QMap<QString, QString> varMap);
    void sigGifScreenShot(QRect deviceRect, QMap<QString, QString> varMap);
    // A capture window's session ended: it is closed.
    void sigShotWindowClosed(QWidget *window);
};
