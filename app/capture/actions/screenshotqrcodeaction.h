#pragma once

// One QR code detection of a capture at a time: takes the selection's
// device pixels from the frozen screens (a dense code on a scaled screen is
// read as sharp as it was shown), decodes them on the worker pool and hands
// the codes, in scene coordinates, to the capture's QR layer. Each detection carries a
// serial; a result of an older detection that arrives after a newer one
// started is dropped, so late results never replace newer markers.

#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QRectF>

#include <functional>

class QRCodeRunable;
class ScreenShotView;

class ScreenShotQRCodeAction : public QObject
{
public:
    using TaskFactory = std::function<QRCodeRunable *(const QPixmap &image, const QPoint &offset)>;
    using ResultSink = std::function<void(const QString &json)>;

    // Results go to the view's QR layer.
    explicit ScreenShotQRCodeAction(ScreenShotView *view);
    ScreenShotQRCodeAction(QObject *parent, ResultSink sink);

    // On the view's frozen desktop and selection.
    void startDetect();
    // The part of `desktop` inside `shotRect` from a proposed area on
    // (status 4 and later), else the whole desktop.
    void startDetect(const QPixmap &desktop, int status, const QRect &shotRect);
    // A picture whose pixels cover `sceneRect`: the codes come back in
    // scene coordinates however many pixels a scene unit holds.
    void startDetect(const QPixmap &picture, const QRectF &sceneRect);
    void setTaskFactory(TaskFactory factory) { mTaskFactory = std::move(factory); }
    quint64 serial() const { return mSerial; }

private:
    void onQRCodeFinish(quint64 serial, const QString &json);

    ScreenShotView *mView = nullptr;
    ResultSink mSink;
    TaskFactory mTaskFactory;
    quint64 mSerial = 0;
    // Of the latest detection: scene units per picture pixel, and where the
    // picture lies in the scene.
    qreal mSceneScale = 1.0;
    QPointF mSceneOrigin;
};
