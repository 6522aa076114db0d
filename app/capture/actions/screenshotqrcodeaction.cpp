#include "screenshotqrcodeaction.h"

#include "qrcoderunable.h"
#include "screenshotview.h"
#include "threadworker.h"
#include "trigergraphicscene.h"
#include "zorqrcode.h"

ScreenShotQRCodeAction::ScreenShotQRCodeAction(ScreenShotView *view)
    : ScreenShotQRCodeAction(view, [view](const QString &json) { view->setQRCodeText(json); })
{
    mView = view;
}

ScreenShotQRCodeAction::ScreenShotQRCodeAction(QObject *parent, ResultSink sink)
    : QObject(parent)
    , mSink(std::move(sink))
    , mTaskFactory([](const QPixmap &image, const QPoint &offset) { return new QRCodeRunable(image, offset); })
{
}

void ScreenShotQRCodeAction::startDetect()
{
    if (!mView)
        return;
    const QRect device = mView->getShotDeviceRect();
    if (mView->getScreenshotStatus() >= ShotProposed && device.isValid()) {
        startDetect(mView->frozenDevicePicture(device), mView->getShotExactRect());
        return;
    }
    startDetect(mView->graphicScene()->getSourcePixmap(), int(mView->getScreenshotStatus()), mView->getShotRect());
}

void ScreenShotQRCodeAction::startDetect(const QPixmap &desktop, int status, const QRect &shotRect)
{
    if (status >= ShotProposed && shotRect.isValid())
        startDetect(desktop.copy(shotRect), QRectF(shotRect));
    else
        startDetect(desktop, QRectF(desktop.rect()));
}

void ScreenShotQRCodeAction::startDetect(const QPixmap &picture, const QRectF &sceneRect)
{
    const quint64 serial = ++mSerial;
    mSceneScale = picture.width() > 0 ? sceneRect.width() / picture.width() : 1.0;
    mSceneOrigin = sceneRect.topLeft();
    // The pool deletes the task when it has run; only its signal is kept.
    QRCodeRunable *task = mTaskFactory(picture, QPoint());
    connect(task, &QRCodeRunable::finished, this,
            [this, serial](const QString &json) { onQRCodeFinish(serial, json); });
    ThreadWorker::globalInstance()->addTask(task);
}

void ScreenShotQRCodeAction::onQRCodeFinish(quint64 serial, const QString &json)
{
    if (serial != mSerial)
        return;
    if (!mSink)
        return;
    QRCodeResult result = QRCodeResult::fromJson(json);
    if (result.isEmpty()) {
        mSink(json);
        return;
    }
    for (QVector<QPointF> &corners : result.posList) {
        for (QPointF &corner : corners)
            corner = mSceneOrigin + corner * mSceneScale;
    }
    mSink(result.toJson());
}
