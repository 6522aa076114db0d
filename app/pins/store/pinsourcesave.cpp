#include "pinsourcesave.h"

#include "threadworker.h"
#include "zorlogsanitizer.h"
#include "zorpngio.h"

#include <QDebug>
#include <QFile>
#include <QMetaObject>
#include <QMutex>
#include <QPointer>

struct PinSourceSave::State
{
    mutable QMutex mutex;
    bool cancelled = false;
    bool finished = false;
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
        if (!guard)
            return;
        QMetaObject::invokeMethod(guard.data(), [save, guard, done, ok] {
            if (guard && !save->d->cancelled && done)
                done(ok);
        }, Qt::QueuedConnection);
    });
    return save;
}

bool PinSourceSave::write(const QImage &image)
{
    const QString temporary = m_path + QStringLiteral(".part");
    bool ok = QFPngSaveTo(image, temporary);
    QMutexLocker lock(&d->mutex);
    if (d->cancelled || !ok) {
        QFile::remove(temporary);
    } else {
        QFile::remove(m_path);
        ok = QFile::rename(temporary, m_path);
        if (!ok)
            QFile::remove(temporary);
    }
    if (!ok && !d->cancelled)
        qWarning().noquote() << "[PinSourceSave] Failed to write the pinned picture"
                             << ZorLogSanitizer::SafePathForLog(m_path);
    d->finished = true;
    return ok;
}

void PinSourceSave::cancel()
{
    QMutexLocker lock(&d->mutex);
    d->cancelled = true;
}

bool PinSourceSave::isFinished() const
{
    QMutexLocker lock(&d->mutex);
    return d->finished;
}
