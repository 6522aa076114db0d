#include "screenshotqrcodeaction.h"

#include "qrcoderunable.h"
#include "screenshotview.h"
#include "threadworker.h"
#include "trigergraphicscene.h"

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
    startDetect(mView->graphicScene()->getSourcePixmap(), int(mView->getScreenshotStatus()), mView->getShotRect());
}

void ScreenShotQRCodeAction::startDetect(const QPixmap &desktop, int status, const QRect &shotRect)
{
    QPixmap image = desktop;
    QPoint offset;
    if (status >= ShotProposed && shotRect.isValid()) {
        image = desktop.copy(shotRect);
        offset = shotRect.topLeft();
    }
    const quint64 serial = ++mSerial;
    // The pool deletes the task when it has run; only its signal is kept.
    QRCodeRunable *task = mTaskFactory(image, offset);
    connect(task, &QRCodeRunable::finished, this,
            [this, serial](const QString &json) { onQRCodeFinish(serial, json); });
    ThreadWorker::globalInstance()->addTask(task);
}

void ScreenShotQRCodeAction::onQRCodeFinish(quint64 serial, const QString &json)
{
    if (serial != mSerial)
        return;
    if (mSink)
        mSink(json);
}
