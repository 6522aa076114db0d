#include "pinpictureprefetch.h"

#include "threadworker.h"

#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QMutexLocker>
#include <QWaitCondition>

namespace {

PinPicturePrefetch *gCurrent = nullptr;

QImage decode(const QString &path)
{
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
    QHash<QString, Picture> pictures;
    bool abandoned = false;

    // True when the calling worker is to decode path.
    bool claim(const QString &path)
    {
        QMutexLocker locker(&mutex);
        auto it = pictures.find(path);
        if (abandoned || it == pictures.end() || it->step != Step::Queued)
            return false;
        it->step = Step::Decoding;
        return true;
    }

    void finish(const QString &path, QImage image)
    {
        QMutexLocker locker(&mutex);
        auto it = pictures.find(path);
        if (abandoned || it == pictures.end())
            return;
        it->image = std::move(image);
        it->step = Step::Done;
        decoded.wakeAll();
    }
};

PinPicturePrefetch::PinPicturePrefetch(const QStringList &paths)
    : d(std::make_shared<State>())
    , m_previous(gCurrent)
{
    gCurrent = this;
    for (const QString &path : paths)
        d->pictures.insert(path, State::Picture());
    for (const QString &path : paths) {
        // Dropped at shut-down, a task leaves its picture to take().
        std::shared_ptr<State> state = d;
        ThreadWorker::globalInstance()->runCommonTask([state, path] {
            if (state->claim(path))
                state->finish(path, decode(path));
        });
    }
}

PinPicturePrefetch::~PinPicturePrefetch()
{
    if (gCurrent == this)
        gCurrent = m_previous;
    // Workers still decoding drop their pictures; queued ones do nothing.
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
        d->decoded.wait(&d->mutex);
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
