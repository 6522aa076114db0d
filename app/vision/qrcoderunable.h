#pragma once

// Reads the codes of one image on a worker thread and reports them as the
// QR result JSON, corners shifted by the offset of the image in its scene.

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QRunnable>

class QPixmap;

class QRCodeRunable : public QObject, public QRunnable
{
    Q_OBJECT
public:
    // The image is taken from the pixmap here, on the calling (GUI) thread.
    QRCodeRunable(const QPixmap &pixmap, const QPoint &offset);

    void run() override;

Q_SIGNALS:
    // The QR result JSON; empty for a null image.
    void finished(const QString &json);

private:
    QImage m_image;
    QPoint m_offset;
};
