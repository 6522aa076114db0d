#pragma once

// Reads rectangles of the root window into QImages on a connection of its
// own, through a MIT-SHM segment when the server shares memory with us and
// through plain GetImage otherwise. Internal to the X11 back ends.

#include "zorxcb_x11.h"

#include <QImage>
#include <QRect>

#include <memory>

class ZorXcbScreenGrabber
{
public:
    enum class Method { Auto, SharedMemory, GetImage };

    explicit ZorXcbScreenGrabber(Method method = Method::Auto, const char *display = nullptr);
    ~ZorXcbScreenGrabber();
    ZorXcbScreenGrabber(const ZorXcbScreenGrabber &) = delete;
    ZorXcbScreenGrabber &operator=(const ZorXcbScreenGrabber &) = delete;

    bool isValid() const;
    bool usesSharedMemory() const;
    // Root-window rectangle in device pixels, clipped by the caller to the
    // root. A null image when the server refuses or the depth is unknown.
    QImage grab(const QRect &rect);
    ZorXcbConnection &connection() { return m_connection; }

private:
    struct Segment;
    QImage grabShared(const QRect &rect);
    QImage grabPlain(const QRect &rect);
    bool ensureSegment(size_t bytes);
    void dropSegment();

    ZorXcbConnection m_connection;
    bool m_shmAvailable = false;
    std::unique_ptr<Segment> m_segment;
    QImage::Format m_format = QImage::Format_Invalid;
    int m_bytesPerPixel = 0;
};
