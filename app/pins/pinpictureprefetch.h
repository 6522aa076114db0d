#pragma once

// The stored pictures of the pins a start is about to restore, decoded on
// the thread pool in the order the pins ask for them: restoring many pins
// then does not decode one picture after another on the GUI thread. A
// picture no worker has started yet is decoded by the thread that asks for
// it, so nobody waits for a queued task.
//
// While one lives (on the GUI thread, for the length of a restore) it is the
// current one, and read() takes its pictures.

#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>

class PinPicturePrefetch
{
public:
    explicit PinPicturePrefetch(const QStringList &paths);
    ~PinPicturePrefetch();
    PinPicturePrefetch(const PinPicturePrefetch &) = delete;
    PinPicturePrefetch &operator=(const PinPicturePrefetch &) = delete;

    static PinPicturePrefetch *current();

    // The picture at path: the current prefetch's when it holds the path,
    // else decoded here.
    static QImage read(const QString &path);

    // False when path was not asked for or has been taken already.
    bool take(const QString &path, QImage *image);

private:
    struct State;
    std::shared_ptr<State> d;
    PinPicturePrefetch *m_previous = nullptr;
};
