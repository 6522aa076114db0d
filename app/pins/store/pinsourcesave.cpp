#include "pinsourcesave.h"

#include "threadworker.h"
#include "zorlogsanitizer.h"
#include "zorpngio.h"
#include "zorsavefile.h"

#include <QBuffer>
#include <QDebug>
#include <QMutex>
#include <QPointer>

struct PinSourceSave::State
{
    mutable QMutex mutex;
    bool cancelled = false;
    bool finished = false;
    QByteArray unsaved;
};

PinSourceSave::PinSourceSave(const QString &path)
    : d(std::make_unique<State>())
    , m_path(path)
{
}

PinSourceSave::~PinSourceSave() = default;

std::shared_ptr<PinSourceSave> PinSourceSave::start(const QImage &image, const QString &path, QObject *context,
                                                    std::function<void(bool ok)> done)
{
    std::shared_ptr<PinSourceSave> save(new PinSourceSave(path));
    QPointer<QObject> guard(context);
    ThreadWorker::globalInstance()->runSaveTask([save, image, guard, done = std::move(done)] {
        const bool ok = save->write(image);
        ThreadWorker::answerWhileAlive(guard, [save, done, ok] {
            if (!save->isCancelled() && done)
                done(ok);
        });
    });
    return save;
}

bool PinSourceSave::write(const QImage &image)
{
    // Renamed over the old picture only when whole, so until then the old
    // one stays; uncommitted, the temporary file goes with the object.
    // Encoded first, so that a write the folder refuses leaves the bytes
    // for the pin store to keep.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const bool encoded = QFPngSaveTo(image, &buffer);
    ZorSaveFile file(m_path);
    bool ok = encoded && ZorOpenSaveFile(file) && file.write(bytes) == bytes.size();
    QMutexLocker lock(&d->mutex);
    if (ok && !d->cancelled)
        ok = ZorCommitSaveFile(file);
    if (!ok && !d->cancelled) {
        qWarning().noquote() << "[PinSourceSave] Failed to write the pinned picture"
                             << ZorLogSanitizer::SafePathForLog(m_path);
        if (encoded)
            d->unsaved = bytes;
    }
    d->finished = true;
    return ok;
}

QByteArray PinSourceSave::unsavedBytes() const
{
    QMutexLocker lock(&d->mutex);
    return d->unsaved;
}

void PinSourceSave::cancel()
{
    QMutexLocker lock(&d->mutex);
    d->cancelled = true;
}

bool PinSourceSave::isCancelled() const
{
    QMutexLocker lock(&d->mutex);
    return d->cancelled;
}

bool PinSourceSave::isFinished() const
{
    QMutexLocker lock(&d->mutex);
    return d->finished;
}
