#pragma once

// The stored pictures of the pins a start is about to restore, decoded in
// the order the pins ask for them by workers of the thread pool (one per
// processor but one, at most the pool's size) and by the asking thread:
// restoring many pins then does not decode one picture after another on the
// GUI thread. The asking thread decodes what no worker has started, and while
// a worker decodes its picture it decodes one asked for later instead of
// waiting. On a single processor it decodes everything itself.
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
