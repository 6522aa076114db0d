#pragma once

// The save dialog's preview encoder: re-encodes the image on its own thread
// whenever format, quality or size change, and keeps the latest bytes with
// the parameters they were made for.

#include "latestrequest.h"

#include <QByteArray>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QSize>
#include <QString>
#include <QThread>

// The image scaled to size (when both sides are positive and differ), the
// bytes of format at quality (0..100; PNG through the fast codec), empty
// with error set on failure.
QByteArray EncodeImageForSave(const QImage &image, const QString &format, int quality, const QSize &size,
                              QString *error);

class ZorSaveImageEncoder : public QObject
{
    Q_OBJECT
public:
    struct Params
    {
        QString format;
        int quality = 100;
        QSize size; // invalid: keep the image's size
        bool operator==(const Params &other) const
        {
            return format == other.format && quality == other.quality && size == other.size;
        }
        bool operator!=(const Params &other) const { return !(*this == other); }
    };

    explicit ZorSaveImageEncoder(const QImage &image, QObject *parent = nullptr);
    ~ZorSaveImageEncoder() override;

    void setParams(const Params &params);
    Params params() const;
    QByteArray encodedImageData() const;
    QImage encodedImage() const;
    // The latest bytes when they were made for exactly these parameters,
    // else empty: a save never writes bytes of other settings.
    QByteArray encodedImageDataFor(const Params &params) const;

Q_SIGNALS:
    void encodeStarted();
    void encodeFinished(const QByteArray &imageData, const QImage &encodedImage);
    void encodeError(const QString &errorMessage);

private:
    class EncodeWorker;
    void encode();

    mutable QMutex m_mutex;
    QImage m_source;
    Params m_params;
    Params m_encodedParams;
    QByteArray m_encodedData;
    QImage m_encodedImage;
    bool m_dirty = true;
    EncodeWorker *m_worker = nullptr;
};

class ZorSaveImageEncoder::EncodeWorker : public QThread
{
public:
    explicit EncodeWorker(ZorSaveImageEncoder *owner) : m_owner(owner) {}
    ~EncodeWorker() override
    {
        m_requests.stop();
        wait();
    }
    void requestEncode() { m_requests.post(true); }
    void stop() { m_requests.stop(); }

protected:
    void run() override
    {
        bool request = false;
        while (m_requests.take(request))
            m_owner->encode();
    }

private:
    ZorSaveImageEncoder *m_owner;
    ZorLatestRequest<bool> m_requests;
};
