#include "zorxcbgrabber_x11.h"

#include <xcb/shm.h>

#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

struct ZorXcbShmSegment
{
    xcb_connection_t *connection = nullptr;
    xcb_shm_seg_t id = 0;
    int shmId = -1;
    void *address = nullptr;
    size_t size = 0;
    // Its pages mapped writable in this process, by a grab lent before.
    bool mapped = false;

    ~ZorXcbShmSegment()
    {
        if (id && connection) {
            xcb_shm_detach(connection, id);
            // The server lets the pages go once it has the detach.
            xcb_flush(connection);
        }
        if (address && address != reinterpret_cast<void *>(-1))
            shmdt(address);
        if (shmId >= 0)
            shmctl(shmId, IPC_RMID, nullptr);
    }
};

// The segments lent as images come back here when the last copy of their
// image is gone (on any thread) and serve later grabs; shared by the grabber
// and the images it lent.
struct ZorXcbSegmentHome
{
    std::mutex mutex;
    // Null once the grabber is gone: a segment coming back then is freed
    // (the server detached it with the connection).
    xcb_connection_t *connection = nullptr;
    // Raised by giveBackMemory(): a segment lent before comes back to be freed.
    quint64 generation = 0;
    std::vector<std::unique_ptr<ZorXcbShmSegment>> returned;
};

// Spare frame buffers of one size, shared by the grabber and the images it
// handed out.
struct ZorXcbFramePool
{
    std::mutex mutex;
    std::vector<uchar *> spare;
    size_t bytes = 0;
    size_t keep = 0;

    ~ZorXcbFramePool()
    {
        for (uchar *buffer : spare)
            delete[] buffer;
    }
};

namespace {

// Idle buffers a pool keeps, at most this much memory and at most a recorder's
// queue of frames.
constexpr size_t kSpareBytes = size_t(128) << 20;
constexpr size_t kMaxSpares = 12;

struct FrameLease
{
    std::shared_ptr<ZorXcbFramePool> pool;
    uchar *data;
    size_t bytes;
};

// The last copy of a pooled image is gone: its buffer goes back to the pool.
void giveBack(void *info)
{
    std::unique_ptr<FrameLease> lease(static_cast<FrameLease *>(info));
    ZorXcbFramePool &pool = *lease->pool;
    {
        std::lock_guard<std::mutex> lock(pool.mutex);
        if (lease->bytes == pool.bytes && pool.spare.size() < pool.keep) {
            pool.spare.push_back(lease->data);
            return;
        }
    }
    delete[] lease->data;
}

QImage pooledImage(const std::shared_ptr<ZorXcbFramePool> &pool, const QSize &size, QImage::Format format)
{
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    const int bytesPerLine = int((qint64(size.width()) * depth + 31) / 32 * 4);
    const size_t bytes = size_t(bytesPerLine) * size_t(size.height());
    uchar *data = nullptr;
    {
        std::lock_guard<std::mutex> lock(pool->mutex);
        if (pool->bytes != bytes) {
            for (uchar *buffer : pool->spare)
                delete[] buffer;
            pool->spare.clear();
            pool->bytes = bytes;
            pool->keep = std::min(kMaxSpares, std::max<size_t>(2, kSpareBytes / std::max<size_t>(1, bytes)));
        }
        if (!pool->spare.empty()) {
            data = pool->spare.back();
            pool->spare.pop_back();
        }
    }
    if (!data)
        data = new (std::nothrow) uchar[bytes];
    if (!data)
        return QImage();
    return QImage(data, size.width(), size.height(), bytesPerLine, format, giveBack,
                  new FrameLease{pool, data, bytes});
}

// Segments that came back and wait for a grab: as many as images of one
// capture are out at once (one a monitor).
constexpr size_t kMaxReturnedSegments = 4;

struct SegmentLease
{
    std::shared_ptr<ZorXcbSegmentHome> home;
    std::unique_ptr<ZorXcbShmSegment> segment;
    quint64 generation;
};

// The last copy of a lent image is gone: its segment goes home for the next
// grab, or is freed when the grabber is gone or gave its memory back since.
void segmentBack(void *info)
{
    std::unique_ptr<SegmentLease> lease(static_cast<SegmentLease *>(info));
    ZorXcbSegmentHome &home = *lease->home;
    std::lock_guard<std::mutex> lock(home.mutex);
    lease->segment->connection = home.connection;
    if (home.connection && lease->generation == home.generation && home.returned.size() < kMaxReturnedSegments)
        home.returned.push_back(std::move(lease->segment));
    else
        lease->segment.reset();
}

// The image format that matches the root visual's pixel layout, if we know it.
QImage::Format formatFor(const xcb_setup_t *setup, const xcb_screen_t *screen, int *bytesPerPixel, int *scanlinePad)
{
    int bpp = 0;
    for (xcb_format_iterator_t it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it)) {
        if (it.data->depth == screen->root_depth) {
            bpp = it.data->bits_per_pixel;
            *scanlinePad = it.data->scanline_pad;
        }
    }
    *bytesPerPixel = bpp / 8;
    if (*scanlinePad <= 0 || *scanlinePad % 8 != 0)
        return QImage::Format_Invalid;
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return QImage::Format_Invalid;
    if (bpp == 32 && (screen->root_depth == 24 || screen->root_depth == 32))
        return QImage::Format_RGB32;
    if (bpp == 16 && screen->root_depth == 16)
        return QImage::Format_RGB16;
    return QImage::Format_Invalid;
}

// Copies rows of server pixels, each sourceBytesPerLine apart, into `image`
// at `at`. X servers leave the padding byte of 24-bit pixels undefined (often
// 0), while QImage::Format_RGB32 promises 0xff there and painters copy it as
// alpha: the copy sets it on the way, in the same pass.
void copyPixels(const uint8_t *source, size_t sourceBytesPerLine, int width, int rows, int bytesPerPixel,
                QImage &image, const QPoint &at)
{
    const size_t rowBytes = size_t(width) * size_t(bytesPerPixel);
    const bool opaque = image.format() == QImage::Format_RGB32;
    for (int r = 0; r < rows; ++r) {
        const uint8_t *from = source + size_t(r) * sourceBytesPerLine;
        uchar *to = image.scanLine(at.y() + r) + size_t(at.x()) * size_t(bytesPerPixel);
        if (!opaque) {
            std::memcpy(to, from, rowBytes);
            continue;
        }
        for (int x = 0; x < width; ++x) {
            uint32_t pixel;
            std::memcpy(&pixel, from + size_t(x) * 4, 4);
            pixel |= 0xff000000u;
            std::memcpy(to + size_t(x) * 4, &pixel, 4);
        }
    }
}

} // namespace

ZorXcbScreenGrabber::ZorXcbScreenGrabber(Method method, const char *display)
    : m_connection(display), m_home(std::make_shared<ZorXcbSegmentHome>())
{
    m_home->connection = m_connection.get();
    if (!m_connection.isValid() || !m_connection.screen())
        return;
    m_format = formatFor(xcb_get_setup(m_connection.get()), m_connection.screen(), &m_bytesPerPixel, &m_scanlinePad);
    if (method == Method::GetImage)
        return;
    const xcb_query_extension_reply_t *ext = xcb_get_extension_data(m_connection.get(), &xcb_shm_id);
    if (!ext || !ext->present)
        return;
    ZorXcbReply<xcb_shm_query_version_reply_t> version(
        xcb_shm_query_version_reply(m_connection.get(), xcb_shm_query_version(m_connection.get()), nullptr));
    m_shmAvailable = bool(version);
}

ZorXcbScreenGrabber::~ZorXcbScreenGrabber()
{
    std::lock_guard<std::mutex> lock(m_home->mutex);
    m_home->returned.clear();
    // Images still out free their segments; the server lets them go with
    // the connection.
    m_home->connection = nullptr;
}

void ZorXcbScreenGrabber::lendSegments(bool lend)
{
    m_lendSegments = lend;
}

void ZorXcbScreenGrabber::mapSegmentAhead()
{
#ifdef MADV_POPULATE_WRITE
    if (!m_segment || m_segment->mapped)
        return;
    m_segment->mapped = true;
    const auto from = reinterpret_cast<uintptr_t>(m_segment->address);
    const uintptr_t to = from + m_segment->size / 4096 * 4096;
    // In pieces, each holding the process's memory map for reading a short
    // while. A segment freed meanwhile leaves the range unmapped, and the
    // calls then fail without harm.
    std::thread([from, to] {
        constexpr uintptr_t piece = 64 * 4096;
        for (uintptr_t at = from; at < to; at += piece)
            madvise(reinterpret_cast<void *>(at), std::min(piece, to - at), MADV_POPULATE_WRITE);
    }).detach();
#endif
}

bool ZorXcbScreenGrabber::isValid() const
{
    return m_connection.isValid() && m_format != QImage::Format_Invalid;
}

void ZorXcbScreenGrabber::reuseFrameBuffers(bool reuse)
{
    if (!reuse)
        m_pool.reset(); // images still out keep it until they go
    else if (!m_pool)
        m_pool = std::make_shared<ZorXcbFramePool>();
}

void ZorXcbScreenGrabber::prepare(const QSize &size)
{
    if (!isValid() || size.isEmpty() || !m_shmAvailable)
        return;
    // The segment is made and attached (a round trip to the server), none of
    // its pages touched: nothing of it is resident until a grab fills it.
    if (ensureSegment(bytesPerLine(size.width()) * size_t(size.height())) == SegmentState::CannotAttach)
        m_shmAvailable = false;
}

void ZorXcbScreenGrabber::giveBackMemory()
{
    dropSegment();
    {
        std::lock_guard<std::mutex> lock(m_home->mutex);
        m_home->returned.clear();
        ++m_home->generation;
    }
    if (m_pool) {
        std::lock_guard<std::mutex> lock(m_pool->mutex);
        for (uchar *buffer : m_pool->spare)
            delete[] buffer;
        m_pool->spare.clear();
    }
}

bool ZorXcbScreenGrabber::holdsSegment() const
{
    if (m_segment)
        return true;
    std::lock_guard<std::mutex> lock(m_home->mutex);
    return !m_home->returned.empty();
}

size_t ZorXcbScreenGrabber::spareFrameBuffers() const
{
    if (!m_pool)
        return 0;
    std::lock_guard<std::mutex> lock(m_pool->mutex);
    return m_pool->spare.size();
}

bool ZorXcbScreenGrabber::usesSharedMemory() const
{
    return m_shmAvailable;
}

QImage ZorXcbScreenGrabber::grab(const QRect &rect)
{
    if (!isValid() || rect.isEmpty())
        return QImage();
    // The root as it is now: the connection's setup keeps the size it had
    // when the grabber was made.
    const QRect area = rect.intersected(QRect(QPoint(0, 0), m_connection.rootSizeNow()));
    if (area.isEmpty())
        return QImage();
    if (m_lendSegments && m_shmAvailable && area == rect && m_format == QImage::Format_RGB32) {
        QImage lent = grabLent(area);
        if (!lent.isNull()) {
            m_lastGrabShared = true;
            return lent;
        }
    }
    QImage image = m_pool ? pooledImage(m_pool, rect.size(), m_format) : QImage(rect.size(), m_format);
    if (image.isNull())
        return QImage();
    const QPoint at = area.topLeft() - rect.topLeft();
    if (area != rect)
        image.fill(Qt::black);
    if (m_shmAvailable && grabShared(area, image, at)) {
        m_lastGrabShared = true;
        return image;
    }
    if (!grabPlain(area, image, at))
        return QImage();
    m_lastGrabShared = false;
    return image;
}

size_t ZorXcbScreenGrabber::bytesPerLine(int width) const
{
    // Each row of a Z-pixmap image ends on the format's scanline boundary:
    // a 16-bit row of odd width carries two bytes of padding.
    const size_t padBytes = size_t(m_scanlinePad) / 8;
    const size_t rowBytes = size_t(width) * size_t(m_bytesPerPixel);
    return (rowBytes + padBytes - 1) / padBytes * padBytes;
}

ZorXcbScreenGrabber::SegmentState ZorXcbScreenGrabber::ensureSegment(size_t bytes)
{
    if (m_segment && m_segment->size >= bytes)
        return SegmentState::Ready;
    dropSegment();
    {
        // The smallest segment come back that holds the grab.
        std::lock_guard<std::mutex> lock(m_home->mutex);
        auto &returned = m_home->returned;
        auto best = returned.end();
        for (auto it = returned.begin(); it != returned.end(); ++it) {
            if ((*it)->size >= bytes && (best == returned.end() || (*it)->size < (*best)->size))
                best = it;
        }
        if (best != returned.end()) {
            m_segment = std::move(*best);
            returned.erase(best);
            return SegmentState::Ready;
        }
    }
    auto segment = std::make_unique<ZorXcbShmSegment>();
    segment->connection = m_connection.get();
    segment->shmId = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (segment->shmId < 0)
        return SegmentState::NoMemory;
    segment->address = shmat(segment->shmId, nullptr, 0);
    if (segment->address == reinterpret_cast<void *>(-1))
        return SegmentState::NoMemory;
    segment->size = bytes;
    const xcb_shm_seg_t id = xcb_generate_id(m_connection.get());
    if (!zorXcbCheck(m_connection.get(),
                     xcb_shm_attach_checked(m_connection.get(), id, uint32_t(segment->shmId), /*read_only=*/0)))
        return SegmentState::CannotAttach;
    segment->id = id;
    // Marked for removal now: the kernel frees it once both sides detach,
    // even if this process dies.
    shmctl(segment->shmId, IPC_RMID, nullptr);
    segment->shmId = -1;
    m_segment = std::move(segment);
    return SegmentState::Ready;
}

void ZorXcbScreenGrabber::dropSegment()
{
    m_segment.reset();
}

bool ZorXcbScreenGrabber::fetchShared(const QRect &area, size_t stride)
{
    switch (ensureSegment(stride * size_t(area.height()))) {
    case SegmentState::Ready:
        break;
    case SegmentState::NoMemory:
        // Too large for the system's segment limits: this grab goes the slow way.
        return false;
    case SegmentState::CannotAttach:
        // A server on another machine (or in another IPC namespace) cannot
        // attach our segment: fall back for good.
        m_shmAvailable = false;
        return false;
    }
    xcb_generic_error_t *error = nullptr;
    ZorXcbReply<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(
        m_connection.get(),
        xcb_shm_get_image(m_connection.get(), m_connection.root(), int16_t(area.x()), int16_t(area.y()),
                          uint16_t(area.width()), uint16_t(area.height()), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP,
                          m_segment->id, 0),
        &error));
    std::free(error);
    return bool(reply);
}

bool ZorXcbScreenGrabber::grabShared(const QRect &area, QImage &image, const QPoint &at)
{
    const size_t stride = bytesPerLine(area.width());
    if (!fetchShared(area, stride))
        return false;
    // Copy out: the segment is reused by the next grab.
    copyPixels(static_cast<const uint8_t *>(m_segment->address), stride, area.width(), area.height(), m_bytesPerPixel,
               image, at);
    return true;
}

QImage ZorXcbScreenGrabber::grabLent(const QRect &area)
{
    const size_t stride = bytesPerLine(area.width());
    if (!fetchShared(area, stride))
        return QImage();
    const size_t bytes = stride * size_t(area.height());
    if (m_segment->size > 2 * bytes) {
        // A much larger segment that came back: lent, it would stay held by a
        // small picture (one kept on the clipboard); a copy of the area goes.
        QImage image = m_pool ? pooledImage(m_pool, area.size(), m_format) : QImage(area.size(), m_format);
        if (!image.isNull())
            copyPixels(static_cast<const uint8_t *>(m_segment->address), stride, area.width(), area.height(),
                       m_bytesPerPixel, image, QPoint(0, 0));
        return image;
    }
    // The padding byte the server leaves undefined is set where it lies, in
    // the one pass over the pixels the grab makes.
    auto *data = static_cast<uchar *>(m_segment->address);
    // The pages the server filled are mapped for us in one call, the first
    // time the segment serves, rather than by a fault for each page of the
    // pass (a shared mapping takes a write fault page by page); on a kernel
    // without it the pass faults them in.
#ifdef MADV_POPULATE_WRITE
    if (!m_segment->mapped)
        madvise(data, bytes, MADV_POPULATE_WRITE);
#endif
    m_segment->mapped = true;
    for (int r = 0; r < area.height(); ++r) {
        auto *row = reinterpret_cast<uint32_t *>(data + size_t(r) * stride);
        for (int x = 0; x < area.width(); ++x)
            row[x] |= 0xff000000u;
    }
    quint64 generation;
    {
        std::lock_guard<std::mutex> lock(m_home->mutex);
        generation = m_home->generation;
    }
    auto *lease = new SegmentLease{m_home, std::move(m_segment), generation};
    QImage image(data, area.width(), area.height(), int(stride), m_format, segmentBack, lease);
    if (image.isNull())
        segmentBack(lease);
    return image;
}

bool ZorXcbScreenGrabber::grabPlain(const QRect &area, QImage &image, const QPoint &at)
{
    // A GetImage reply is bounded by the request length limit; large areas go
    // in bands of rows.
    const uint32_t maxBytes = xcb_get_maximum_request_length(m_connection.get()) * 4u - 64u;
    const size_t stride = bytesPerLine(area.width());
    const int band = std::max(1, int(maxBytes / stride));
    for (int y = 0; y < area.height(); y += band) {
        const int rows = std::min(band, area.height() - y);
        xcb_generic_error_t *error = nullptr;
        ZorXcbReply<xcb_get_image_reply_t> reply(xcb_get_image_reply(
            m_connection.get(),
            xcb_get_image(m_connection.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, m_connection.root(), int16_t(area.x()),
                          int16_t(area.y() + y), uint16_t(area.width()), uint16_t(rows), ~0u),
            &error));
        std::free(error);
        if (!reply)
            return false;
        if (size_t(xcb_get_image_data_length(reply.get())) < stride * size_t(rows))
            return false;
        copyPixels(xcb_get_image_data(reply.get()), stride, area.width(), rows, m_bytesPerPixel, image,
                   at + QPoint(0, y));
    }
    return true;
}
