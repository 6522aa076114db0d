#pragma once

// Reads rectangles of the root window into QImages on a connection of its
// own, through a MIT-SHM segment when the server shares memory with us and
// through plain GetImage otherwise. Internal to the X11 back ends.
//
// Invariant: every grab, view and placement reads the desk as it is now.
// A grab clips to the root's size read at the grab, never to the size the
// connection's setup gave when the grabber was made: a grabber kept across
// RandR changes (a monitor added right or below, moved past the old root,
// re-moded or turned off) reads every pixel of the root as it is then.
// Callers: the screens' shared grabber and each grab channel
// (libs/screenmanager/src/zorscreen_x11.cpp: captures, their prepared
// next capture, recordings), the screen permission probe
// (libs/systemutils/src/zorpermissions_x11.cpp).

#include "zorxcb_x11.h"

#include <QImage>
#include <QRect>

#include <memory>

struct ZorXcbFramePool;
struct ZorXcbSegmentHome;
struct ZorXcbShmSegment;

class ZORXCBCOMMON_EXPORT ZorXcbScreenGrabber
{
public:
    enum class Method { Auto, SharedMemory, GetImage };

    explicit ZorXcbScreenGrabber(Method method = Method::Auto, const char *display = nullptr);
    ~ZorXcbScreenGrabber();
    ZorXcbScreenGrabber(const ZorXcbScreenGrabber &) = delete;
    ZorXcbScreenGrabber &operator=(const ZorXcbScreenGrabber &) = delete;

    bool isValid() const;
    // Whether grabs go through shared memory; false for good once the server
    // cannot attach our segment.
    bool usesSharedMemory() const;
    // Root-window rectangle in device pixels, at the requested size: a part
    // outside the root stays black. A null image when no part is on the root,
    // the server refuses or the depth is unknown.
    QImage grab(const QRect &rect);
    // Whether the last successful grab read shared memory.
    bool lastGrabWasShared() const { return m_lastGrabShared; }
    // Grabs fill buffers that come back when the last copy of their image is
    // gone (on any thread) and serve later grabs of the same size: a recorder
    // keeping frames in flight stops allocating and faulting in a fresh
    // frame each time. Off by default: idle buffers stay with the grabber.
    void reuseFrameBuffers(bool reuse);
    // A grab of a rectangle wholly on the root of a 32-bit screen through
    // shared memory hands out the segment the server wrote it into as the
    // image, no copy of it made: the image is the segment's memory, and the
    // segment comes back when the last copy of the image is gone (on any
    // thread) to serve a later grab (the smallest one come back that holds
    // it; a few are kept, one for each monitor of a capture). A grab whose
    // segment is more than twice its size, and every other grab, copies as
    // before: no small picture holds a screen-sized segment. A segment coming back after giveBackMemory() or
    // after the grabber is gone is freed. Off by default.
    // Callers: the screens' shared grabber (captures freeze every monitor
    // into the segments of the last capture, no second copy).
    void lendSegments(bool lend);
    // As a grab is about to come: the pages of the segment waiting for it
    // (prepared, or come back) are mapped writable on a thread of their own,
    // so that the server writes into pages already there and the grab needs
    // no mapping of its own; once for a segment, and a no-op without one.
    // Nothing is mapped before it is called.
    void mapSegmentAhead();
    // Makes ready what costs a grab of that size time but no memory: the
    // shared-memory segment made and attached to the server, none of its
    // pages touched (nothing resident until a grab fills it). No pixel of
    // the screen is read.
    void prepare(const QSize &size);
    // Gives back what the grabber holds between grabs, screen-sized: the
    // segment (detached and freed), the segments lent images gave back, and
    // the spare frame buffers (images still out keep theirs and return them
    // to the pool as before; a lent segment is freed when its image goes). The next grab
    // or prepare() makes a segment again.
    void giveBackMemory();
    // Whether a segment waits for the next grab (made, or come back).
    bool holdsSegment() const;
    size_t spareFrameBuffers() const;
    ZorXcbConnection &connection() { return m_connection; }

private:
    enum class SegmentState { Ready, CannotAttach, NoMemory };
    // The server writes `area` into the segment, rows `stride` bytes apart.
    bool fetchShared(const QRect &area, size_t stride);
    bool grabShared(const QRect &area, QImage &image, const QPoint &at);
    QImage grabLent(const QRect &area);
    bool grabPlain(const QRect &area, QImage &image, const QPoint &at);
    SegmentState ensureSegment(size_t bytes);
    size_t bytesPerLine(int width) const;
    void dropSegment();

    ZorXcbConnection m_connection;
    bool m_shmAvailable = false;
    bool m_lastGrabShared = false;
    std::unique_ptr<ZorXcbShmSegment> m_segment;
    std::shared_ptr<ZorXcbSegmentHome> m_home;
    bool m_lendSegments = false;
    std::shared_ptr<ZorXcbFramePool> m_pool;
    QImage::Format m_format = QImage::Format_Invalid;
    int m_bytesPerPixel = 0;
    int m_scanlinePad = 0; // in bits
};
