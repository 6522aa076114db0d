#include "zorscreen_x11_p.h"

#include "zoravailablearea_p.h"

#include "screencaptureprotection.h"
#include "zorcursor_x11_p.h"
#include "zorxcbgrabber_x11.h"

#include <xcb/randr.h>

#include <QDebug>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <mutex>

namespace {

// One grabber per process; grabs from several threads take turns on it.
struct SharedGrabber
{
    std::mutex mutex;
    std::unique_ptr<ZorXcbScreenGrabber> grabber;
};

SharedGrabber &sharedGrabber()
{
    static SharedGrabber shared;
    return shared;
}

// The shared grabber, made on first use; the caller holds the mutex.
ZorXcbScreenGrabber &rootGrabber(SharedGrabber &shared)
{
    if (!shared.grabber || !shared.grabber->isValid()) {
        shared.grabber = std::make_unique<ZorXcbScreenGrabber>();
        // Each capture freezes every monitor anew: its pictures are the
        // segments the server wrote them into, the last capture's memory,
        // neither copied nor put in fresh pages faulted in one by one.
        shared.grabber->reuseFrameBuffers(true);
        shared.grabber->lendSegments(true);
    }
    return *shared.grabber;
}

QImage grabRoot(const QRect &nativeRect)
{
    SharedGrabber &shared = sharedGrabber();
    std::lock_guard<std::mutex> lock(shared.mutex);
    return rootGrabber(shared).grab(nativeRect);
}

// A grabber of the caller's own: its connection and MIT-SHM segment serve
// that caller alone.
class ZorX11GrabChannel : public ZorScreenGrabChannel
{
public:
    // A channel serves a recorder's stream of frames.
    ZorX11GrabChannel() { grabber.reuseFrameBuffers(true); }

    ZorCursorShot cursor() override
    {
        return grabber.isValid() ? ZorXFixesCursor::read(grabber.connection().get()) : ZorCursorShot();
    }

    ZorXcbScreenGrabber grabber;
};

// How Qt maps a monitor's device pixels: each Qt screen keeps its device
// top-left corner as its logical one and divides distances from it by its
// pixel ratio. A monitor Qt lists goes by its own screen; one Qt does not
// list (made with --setmonitor) by the Qt screen holding its centre.
struct QtScale
{
    QPoint origin;
    qreal ratio = 1.0;

    QRect logical(const QRect &native) const
    {
        const auto map = [this](int value, int from) { return from + qRound((value - from) / ratio); };
        const QPoint topLeft(map(native.x(), origin.x()), map(native.y(), origin.y()));
        const QPoint end(map(native.x() + native.width(), origin.x()), map(native.y() + native.height(), origin.y()));
        return QRect(topLeft, QSize(end.x() - topLeft.x(), end.y() - topLeft.y()));
    }
    // The device pixels' edges, fractions kept.
    QRectF exact(const QRect &native) const
    {
        const auto map = [this](int value, int from) { return from + (value - from) / ratio; };
        return QRectF(QPointF(map(native.x(), origin.x()), map(native.y(), origin.y())),
                      QPointF(map(native.x() + native.width(), origin.x()), map(native.y() + native.height(), origin.y())));
    }
    // Whole logical pixels wholly inside the device ones.
    QRect inside(const QRect &native) const { return zorLogicalInside(native, origin, origin, ratio); }
};

QtScale qtScaleFor(const QString &name, const QRect &nativeGeometry)
{
    QtScale scale{nativeGeometry.topLeft(), 1.0};
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return scale;
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (QScreen *screen : screens) {
        if (screen->name() == name)
            return {screen->geometry().topLeft(), screen->devicePixelRatio()};
    }
    for (QScreen *screen : screens) {
        const QRect native(screen->geometry().topLeft(), screen->geometry().size() * screen->devicePixelRatio());
        if (native.contains(nativeGeometry.center()))
            return {screen->geometry().topLeft(), screen->devicePixelRatio()};
    }
    return scale;
}

QRect workArea(xcb_connection_t *c, xcb_window_t root)
{
    const std::vector<xcb_atom_t> atoms = zorInternAtoms(c, {"_NET_WORKAREA", "_NET_CURRENT_DESKTOP"}, true);
    const QVector<uint32_t> area = zorGetCardinals(c, root, atoms[0]);
    const QVector<uint32_t> current = zorGetCardinals(c, root, atoms[1]);
    const int desktop = current.isEmpty() ? 0 : int(current.first());
    if (area.size() < (desktop + 1) * 4)
        return QRect();
    const uint32_t *a = area.constData() + desktop * 4;
    return QRect(int(a[0]), int(a[1]), int(a[2]), int(a[3]));
}

} // namespace

QList<std::shared_ptr<ZorScreenBackend>> ZorScreenX11::enumScreens()
{
    QList<std::shared_ptr<ZorScreenBackend>> list;
    ZorXcbConnection connection;
    if (!connection.isValid() || !connection.screen()) {
        qWarning() << "[ZorScreenX11::enumScreens] No X server connection";
        return list;
    }
    xcb_connection_t *c = connection.get();
    const xcb_query_extension_reply_t *ext = xcb_get_extension_data(c, &xcb_randr_id);
    if (!ext || !ext->present) {
        qWarning() << "[ZorScreenX11::enumScreens] RandR is not available";
        return list;
    }
    ZorXcbReply<xcb_randr_query_version_reply_t> version(
        xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr));
    if (!version || version->major_version < 1 || (version->major_version == 1 && version->minor_version < 5)) {
        qWarning() << "[ZorScreenX11::enumScreens] RandR 1.5 monitors are not available";
        return list;
    }
    ZorXcbReply<xcb_randr_get_monitors_reply_t> monitors(
        xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, connection.root(), 1), nullptr));
    if (!monitors)
        return list;

    const QRect area = workArea(c, connection.root());
    std::vector<xcb_get_atom_name_cookie_t> nameCookies;
    std::vector<xcb_randr_monitor_info_t> infos;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem; xcb_randr_monitor_info_next(&it)) {
        infos.push_back(*it.data);
        nameCookies.push_back(xcb_get_atom_name(c, it.data->name));
    }
    for (size_t i = 0; i < infos.size(); ++i) {
        const xcb_randr_monitor_info_t &info = infos[i];
        ZorXcbReply<xcb_get_atom_name_reply_t> nameReply(xcb_get_atom_name_reply(c, nameCookies[i], nullptr));
        auto screen = std::make_shared<ZorScreenX11>();
        if (nameReply)
            screen->name = QString::fromUtf8(xcb_get_atom_name_name(nameReply.get()),
                                             xcb_get_atom_name_name_length(nameReply.get()));
        screen->nativeGeometry = QRect(info.x, info.y, info.width, info.height);
        const QtScale scale = qtScaleFor(screen->name, screen->nativeGeometry);
        screen->devicePixelRatio = scale.ratio;
        screen->geometry = scale.logical(screen->nativeGeometry);
        screen->deviceGeometry = QRect(screen->geometry.topLeft(), screen->nativeGeometry.size());
        screen->exactGeometry = scale.exact(screen->nativeGeometry);
        const QRect available = area.isValid() ? area.intersected(screen->nativeGeometry) : screen->nativeGeometry;
        screen->availableGeometry = scale.inside(available);
        screen->isPrimary = info.primary;
        list << screen;
    }
    // Without a primary monitor the first one counts as primary, as Qt does;
    // the primary one goes first, the others keep their order.
    auto primary = std::find_if(list.begin(), list.end(), [](const auto &s) { return s->isPrimary; });
    if (primary == list.end() && !list.isEmpty()) {
        list.first()->isPrimary = true;
    } else if (primary != list.end() && primary != list.begin()) {
        qWarning() << "[ZorScreenX11::enumScreens] Main display not first display, making sure it is";
        std::rotate(list.begin(), primary, primary + 1);
    }
    return list;
}

std::unique_ptr<ZorScreenGrabChannel> ZorScreenX11::openChannel() const
{
    auto channel = std::make_unique<ZorX11GrabChannel>();
    if (!channel->grabber.isValid())
        return nullptr;
    return channel;
}

QImage ZorScreenX11::grabWindowImage(int x, int y, int width, int height)
{
    return grabWindowImage(x, y, width, height, nullptr);
}

QImage ZorScreenX11::grabWindowImage(int x, int y, int width, int height, ZorScreenGrabChannel *channel)
{
    QRect logical(x, y, width, height);
    if (width < 1 || height < 1)
        logical = QRect(0, 0, geometry.width(), geometry.height());
    const qreal ratio = devicePixelRatio;
    const QRect native(nativeGeometry.x() + qRound(logical.x() * ratio), nativeGeometry.y() + qRound(logical.y() * ratio),
                       qRound(logical.width() * ratio), qRound(logical.height() * ratio));
    return grabNative(native, qreal(native.width()) / logical.width(), channel);
}

QImage ZorScreenX11::grabDeviceImage(const QRect &pixels, ZorScreenGrabChannel *channel)
{
    return grabNative(pixels.translated(nativeGeometry.topLeft()), devicePixelRatio, channel);
}

void ZorScreenX11::prepareGrab()
{
    SharedGrabber &shared = sharedGrabber();
    std::lock_guard<std::mutex> lock(shared.mutex);
    rootGrabber(shared).prepare(nativeGeometry.size());
}

void ZorScreenX11::mapGrabAhead()
{
    SharedGrabber &shared = sharedGrabber();
    std::lock_guard<std::mutex> lock(shared.mutex);
    if (shared.grabber)
        shared.grabber->mapSegmentAhead();
}

void ZorScreenX11::releaseGrab()
{
    SharedGrabber &shared = sharedGrabber();
    std::lock_guard<std::mutex> lock(shared.mutex);
    if (shared.grabber)
        shared.grabber->giveBackMemory();
}

QImage ZorScreenX11::grabNative(const QRect &native, qreal ratio, ZorScreenGrabChannel *channel)
{
    ZorCaptureScope scope(ScreenCaptureProtection::Capture, "ZorScreenX11::grabWindowImage");
    if (!scope.granted())
        return QImage();
    auto *own = dynamic_cast<ZorX11GrabChannel *>(channel);
    QImage image = own ? own->grabber.grab(native) : grabRoot(native);
    if (image.isNull())
        qWarning() << "[ZorScreenX11::grabWindowImage] Failed to capture display" << name;
    else
        image.setDevicePixelRatio(ratio);
    scope.setSuccess(!image.isNull());
    if (!ScreenCaptureProtection::instance()->isAvailable())
        return QImage();
    return image;
}
