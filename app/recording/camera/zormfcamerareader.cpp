#include "zormfcamerareader.h"

#include "zorlazylibrary.h"
#include "zormissinglibrary.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QPainter>
#include <QThread>

#include <atomic>
#include <mutex>

#include <cerrno>
#include <fcntl.h>
#include <libv4l2.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>

struct ZorMFCameraReader::Guard
{
    std::mutex mutex;
    ZorMFCameraReader *reader = nullptr;
};

// libv4l2 is loaded with the first camera looked for (app/recording/CMakeLists.txt).
extern "C" ZorLazyLibrary ZOR_LAZY_LIBRARY(v4l2);

namespace {

QString usingACamera()
{
    return QCoreApplication::translate("ZorMFCameraReader", "Using a camera");
}

// The message of a camera the user may not open ("denied") or that failed
// for another reason ("unknown").
QString cannotOpenMessage(bool denied)
{
    return QStringLiteral("[ZorMFCameraReader] Cannot add input to session (camera auth=%1)")
        .arg(denied ? QStringLiteral("denied") : QStringLiteral("unknown"));
}

// Numbered frames for tests: frame n is filled with a colour from n and
// carries n in its first pixel (red = n mod 256, green = n / 256 mod 256).
// A denied fake camera is listed but refuses to open, as a video node the
// user has no access to.
class FakeCameraSource : public CameraSource
{
public:
    explicit FakeCameraSource(bool denied) : m_denied(denied) {}
    ~FakeCameraSource() override { stop(); }

    QList<ZorCameraDevice> devices() override { return {{QStringLiteral("Fake Camera"), QStringLiteral("fake:0")}}; }

    QString start(const QString &id, const Deliver &deliver) override
    {
        if (id != QLatin1String("fake:0"))
            return QStringLiteral("[ZorMFCameraReader] Device not found: %1").arg(id);
        if (m_denied)
            return cannotOpenMessage(true);
        stop();
        m_stop = false;
        m_thread.reset(QThread::create([this, deliver] {
            for (int n = 0; !m_stop; ++n) {
                QImage frame(640, 480, QImage::Format_RGB888);
                frame.fill(QColor::fromHsv((n * 7) % 360, 160, 220));
                QPainter painter(&frame);
                painter.setPen(Qt::black);
                painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 96));
                painter.drawText(frame.rect(), Qt::AlignCenter, QString::number(n));
                painter.end();
                frame.setPixelColor(0, 0, QColor(n % 256, n / 256 % 256, 0));
                deliver(frame);
                QThread::msleep(33);
            }
        }));
        m_thread->start();
        return QString();
    }

    void stop() override
    {
        if (!m_thread)
            return;
        m_stop = true;
        m_thread->wait();
        m_thread.reset();
    }

private:
    const bool m_denied;
    std::atomic<bool> m_stop{false};
    std::unique_ptr<QThread> m_thread;
};

// Video capture nodes through libv4l2, which converts the camera's own
// format to RGB24.
class V4l2CameraSource : public CameraSource
{
public:
    ~V4l2CameraSource() override { stop(); }

    QList<ZorCameraDevice> devices() override
    {
        QList<ZorCameraDevice> list;
        const QStringList nodes = QDir(QStringLiteral("/dev")).entryList({QStringLiteral("video*")}, QDir::System, QDir::Name);
        if (!nodes.isEmpty()
            && !ZorMissingLibrary::ensureOnce({&ZOR_LAZY_LIBRARY(v4l2)}, usingACamera(), QStringLiteral("libv4l2")))
            return list;
        for (const QString &node : nodes) {
            const QString path = QStringLiteral("/dev/") + node;
            const int fd = v4l2_open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK);
            if (fd < 0)
                continue;
            v4l2_capability cap = {};
            if (v4l2_ioctl(fd, VIDIOC_QUERYCAP, &cap) == 0) {
                const quint32 caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
                if (caps & V4L2_CAP_VIDEO_CAPTURE) {
                    const QString name = QString::fromUtf8(reinterpret_cast<const char *>(cap.card));
                    if (!name.isEmpty())
                        list << ZorCameraDevice{name, path};
                }
            }
            v4l2_close(fd);
        }
        return list;
    }

    QString start(const QString &id, const Deliver &deliver) override
    {
        stop();
        const QString missing =
            ZorMissingLibrary::missingMessage({&ZOR_LAZY_LIBRARY(v4l2)}, usingACamera(), QStringLiteral("libv4l2"));
        if (!missing.isEmpty()) {
            ZorMissingLibrary::tell(missing);
            return missing;
        }
        bool known = false;
        for (const ZorCameraDevice &device : devices())
            known = known || device.id == id;
        if (!known)
            return QStringLiteral("[ZorMFCameraReader] Device not found: %1").arg(id);
        const int fd = v4l2_open(QFile::encodeName(id).constData(), O_RDWR);
        if (fd < 0)
            return cannotOpenMessage(errno == EACCES || errno == EPERM);
        v4l2_format format = {};
        bool set = false;
        for (const QSize &size : ZorMFCameraReader::frameSizes()) {
            format = {};
            format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            format.fmt.pix.width = quint32(size.width());
            format.fmt.pix.height = quint32(size.height());
            format.fmt.pix.pixelformat = V4L2_PIX_FMT_RGB24;
            format.fmt.pix.field = V4L2_FIELD_ANY;
            if (v4l2_ioctl(fd, VIDIOC_S_FMT, &format) == 0 && format.fmt.pix.pixelformat == V4L2_PIX_FMT_RGB24 &&
                int(format.fmt.pix.width) == size.width() && int(format.fmt.pix.height) == size.height()) {
                qInfo() << "[ZorMFCameraReader] Using preset:" << size;
                set = true;
                break;
            }
        }
        if (!set) {
            v4l2_close(fd);
            return QStringLiteral("[ZorMFCameraReader] Cannot add output to session");
        }
        const int width = int(format.fmt.pix.width);
        const int height = int(format.fmt.pix.height);
        const int bytesPerLine = int(qMax<quint32>(format.fmt.pix.bytesperline, quint32(width * 3)));
        m_stop = false;
        m_fd = fd;
        m_thread.reset(QThread::create([this, fd, width, height, bytesPerLine, deliver] {
            QByteArray buffer(bytesPerLine * height, Qt::Uninitialized);
            while (!m_stop) {
                const ssize_t n = v4l2_read(fd, buffer.data(), size_t(buffer.size()));
                if (n < qint64(buffer.size()))
                    continue;
                // A deep copy: the buffer is refilled by the next read.
                const QImage view(reinterpret_cast<const uchar *>(buffer.constData()), width, height, bytesPerLine,
                                  QImage::Format_RGB888);
                deliver(view.copy());
            }
        }));
        m_thread->start();
        return QString();
    }

    void stop() override
    {
        if (!m_thread)
            return;
        m_stop = true;
        m_thread->wait(2000);
        m_thread.reset();
        v4l2_close(m_fd);
        m_fd = -1;
    }

private:
    std::atomic<bool> m_stop{false};
    std::unique_ptr<QThread> m_thread;
    int m_fd = -1;
};

} // namespace

std::unique_ptr<CameraSource> CameraSource::create()
{
    const QString backend = qEnvironmentVariable("ZORBEL_CAMERA_BACKEND");
    if (backend == QLatin1String("fake") || backend == QLatin1String("fake-denied"))
        return std::make_unique<FakeCameraSource>(backend == QLatin1String("fake-denied"));
    return std::make_unique<V4l2CameraSource>();
}

QList<QSize> ZorMFCameraReader::frameSizes()
{
    return {QSize(1920, 1080), QSize(1280, 720), QSize(640, 480), QSize(352, 288)};
}

ZorMFCameraReader::ZorMFCameraReader(QObject *parent, std::unique_ptr<CameraSource> source)
    : QObject(parent), m_source(source ? std::move(source) : CameraSource::create())
{
}

ZorMFCameraReader::~ZorMFCameraReader()
{
    stop();
}

QList<ZorCameraDevice> ZorMFCameraReader::availableDevices()
{
    return CameraSource::create()->devices();
}

bool ZorMFCameraReader::start(const QString &id)
{
    if (m_running)
        stop();
    m_guard = std::make_shared<Guard>();
    m_guard->reader = this;
    std::weak_ptr<Guard> weak = m_guard;
    const QString error = m_source->start(id, [weak](const QImage &frame) {
        const std::shared_ptr<Guard> guard = weak.lock();
        if (!guard)
            return;
        std::lock_guard<std::mutex> lock(guard->mutex);
        if (!guard->reader)
            return;
        ZorMFCameraReader *reader = guard->reader;
        // Posted to the reader's thread; a reader deleted later drops it.
        QMetaObject::invokeMethod(reader, [reader, frame] { emit reader->sigFrameReady(frame); }, Qt::QueuedConnection);
    });
    if (!error.isEmpty()) {
        m_guard.reset();
        qWarning().noquote() << error;
        emit sigError(error);
        return false;
    }
    m_running = true;
    return true;
}

void ZorMFCameraReader::stop()
{
    if (m_guard) {
        // A frame being handed over finishes first; later ones find no reader.
        std::lock_guard<std::mutex> lock(m_guard->mutex);
        m_guard->reader = nullptr;
    }
    m_guard.reset();
    if (!m_running)
        return;
    m_running = false;
    m_source->stop();
}
