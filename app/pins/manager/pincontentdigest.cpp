#include "pincontentdigest.h"

#include "clipmetadata.h"
#include "threadworker.h"

#include <QMutex>
#include <QMutexLocker>

struct PinContentDigest::State
{
    QMutex mutex;
    MimeDataDigestSource source;
    QSize pictureSize;
    QByteArray otherParts;
    QByteArray value;

    QByteArray compute()
    {
        QMutexLocker locker(&mutex);
        if (value.isEmpty()) {
            value = source.digest();
            // The picture is not needed any more; its memory goes with the pin.
            source = MimeDataDigestSource();
        }
        return value;
    }
};

PinContentDigest::PinContentDigest(const QMimeData *data)
    : d(std::make_shared<State>())
{
    d->source = GetMimeDataDigestSource(data);
    d->pictureSize = d->source.image.size();
    d->otherParts = d->source.otherParts;
}

void PinContentDigest::computeInBackground() const
{
    if (!d)
        return;
    // Dropped at shut-down, the task leaves the work to value().
    std::weak_ptr<State> state = d;
    ThreadWorker::globalInstance()->runCommonTask([state] {
        if (std::shared_ptr<State> alive = state.lock())
            alive->compute();
    });
}

QByteArray PinContentDigest::value() const
{
    return d ? d->compute() : QByteArray();
}

bool PinContentDigest::sameContent(const PinContentDigest &other) const
{
    if (!d || !other.d)
        return false;
    if (d == other.d)
        return true;
    return d->pictureSize == other.d->pictureSize && d->otherParts == other.d->otherParts && value() == other.value();
}
