#include "pinpictureprefetch.h"

#include "threadworker.h"
#include "zorpngio.h"
#include "zorusableprocessors.h"

#include <QFile>
#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QWaitCondition>
#include <QtEndian>

#include <algorithm>

namespace {

PinPicturePrefetch *gCurrent = nullptr;

// Pixels per metre of a PNG's "pHYs" chunk in metres, before its image
// data; 0 without one.
int pngPixelsPerMetre(const QByteArray &png, int axis)
{
    int pos = 8;
    while (pos + 12 <= png.size()) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + pos);
        const QByteArray type = png.mid(pos + 4, 4);
        if (type == "IDAT" || length > quint32(png.size() - pos - 12))
            return 0;
        if (type == "pHYs" && length == 9 && png.at(pos + 16) == 1)
            return int(qFromBigEndian<quint32>(png.constData() + pos + 8 + 4 * axis));
        pos += int(length) + 12;
    }
    return 0;
}

// The pins write their pictures in the fast codec's own PNG form, which it
// reads several times faster than QImageReader; the picture is made the one
// QImageReader gives (format, resolution). Anything else, and a file the
// codec declines, goes to QImageReader.
QImage decode(const QString &path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        QImage image = QFPngLoadImage(bytes);
        if (!image.isNull()) {
            image = std::move(image).convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                                            : QImage::Format_RGB32);
            // No chunk (0) leaves QImage's default, as the reader does.
            image.setDotsPerMeterX(pngPixelsPerMetre(bytes, 0));
            image.setDotsPerMeterY(pngPixelsPerMetre(bytes, 1));
            return image;
        }
    }
    QImageReader reader(path);
    return reader.read();
}

} // namespace

struct PinPicturePrefetch::State
{
    enum class Step { Queued, Decoding, Done, Taken };
    struct Picture
    {
        Step step = Step::Queued;
        QImage image;
    };

    QMutex mutex;
    QWaitCondition decoded;
    QStringList order;
    int next = 0;
    QHash<QString, Picture> pictures;
    bool abandoned = false;

    // The next picture in order that nobody has started, now the caller's;
    // empty when none is left. The mutex is held.
    QString claimNextLocked()
    {
        while (!abandoned && next < order.size()) {
            auto it = pictures.find(order.at(next++));
            if (it != pictures.end() && it->step == Step::Queued) {
                it->step = Step::Decoding;
                return it.key();
            }
        }
        return QString();
    }

    // The mutex is held.
    void storeLocked(const QString &path, QImage image)
    {
        auto it = pictures.find(path);
        if (abandoned || it == pictures.end())
            return;
        it->image = std::move(image);
        it->step = Step::Done;
        decoded.wakeAll();
    }

    void decodeAll()
    {
        QMutexLocker locker(&mutex);
        for (QString path = claimNextLocked(); !path.isEmpty(); path = claimNextLocked()) {
            locker.unlock();
            QImage image = decode(path);
            locker.relock();
            storeLocked(path, std::move(image));
        }
    }
};

PinPicturePrefetch::PinPicturePrefetch(const QStringList &paths)
    : d(std::make_shared<State>())
    , m_previous(gCurrent)
{
    gCurrent = this;
    d->order = paths;
    for (const QString &path : paths)
        d->pictures.insert(path, State::Picture());
    // The GUI thread decodes too, whatever no worker has started: one
    // processor is left to it, and a single one means no workers at all.
    const int workers = std::min({ThreadWorker::kMaxThreads, ZorUsableProcessorCount() - 1, int(paths.size())});
    for (int i = 0; i < workers; ++i) {
        // Dropped at shut-down, a worker leaves its pictures to take().
        std::shared_ptr<State> state = d;
        ThreadWorker::globalInstance()->runCommonTask([state] { state->decodeAll(); });
    }
}

PinPicturePrefetch::~PinPicturePrefetch()
{
    if (gCurrent == this)
        gCurrent = m_previous;
    // Workers still decoding drop their pictures and start no other.
    QMutexLocker locker(&d->mutex);
    d->abandoned = true;
    d->pictures.clear();
}

PinPicturePrefetch *PinPicturePrefetch::current()
{
    return gCurrent;
}

QImage PinPicturePrefetch::read(const QString &path)
{
    QImage image;
    if (gCurrent && gCurrent->take(path, &image))
        return image;
    return decode(path);
}

bool PinPicturePrefetch::take(const QString &path, QImage *image)
{
    QMutexLocker locker(&d->mutex);
    auto it = d->pictures.find(path);
    if (it == d->pictures.end() || it->step == State::Step::Taken)
        return false;
    if (it->step == State::Step::Queued) {
        it->step = State::Step::Taken;
        locker.unlock();
        *image = decode(path);
        return true;
    }
    while (it != d->pictures.end() && it->step == State::Step::Decoding) {
        // Rather than wait, decode a picture that is asked for later.
        const QString ahead = d->claimNextLocked();
        if (ahead.isEmpty()) {
            d->decoded.wait(&d->mutex);
        } else {
            locker.unlock();
            QImage decodedAhead = decode(ahead);
            locker.relock();
            d->storeLocked(ahead, std::move(decodedAhead));
        }
        it = d->pictures.find(path);
    }
    if (it == d->pictures.end() || it->step != State::Step::Done) {
        locker.unlock();
        *image = decode(path);
        return true;
    }
    *image = std::move(it->image);
    it->image = QImage();
    it->step = State::Step::Taken;
    return true;
}
