#pragma once

// Camera frames for the camera overlay. A CameraSource lists the cameras
// and reads one on a thread of its own; every frame is copied there and
// handed to the GUI thread through a guard that stop() clears, so a frame
// in flight never reaches a stopped or deleted reader.
// ZORBEL_CAMERA_BACKEND=fake gives one "Fake Camera" with numbered frames;
// "fake-denied" lists it but refuses access, as a camera the user may not
// open.

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

struct ZorCameraDevice
{
    QString name;
    QString id;
};

// Where frames come from. deliver is called on the source's thread with
// a frame the source no longer touches.
class CameraSource
{
public:
    using Deliver = std::function<void(const QImage &frame)>;
    virtual ~CameraSource() = default;
    virtual QList<ZorCameraDevice> devices() = 0;
    // Empty on success, else the error message.
    virtual QString start(const QString &id, const Deliver &deliver) = 0;
    // Returns once the thread no longer delivers.
    virtual void stop() = 0;

    // The source the environment asks for.
    static std::unique_ptr<CameraSource> create();
};

class ZorMFCameraReader : public QObject
{
    Q_OBJECT
public:
    explicit ZorMFCameraReader(QObject *parent = nullptr, std::unique_ptr<CameraSource> source = nullptr);
    ~ZorMFCameraReader() override;

    static QList<ZorCameraDevice> availableDevices();
    bool start(const QString &id);
    void stop();
    bool isRunning() const { return m_running; }

    // The frame sizes asked of a camera, largest first.
    static QList<QSize> frameSizes();

Q_SIGNALS:
    void sigFrameReady(const QImage &frame);
    void sigError(const QString &error);

private:
    struct Guard;
    std::unique_ptr<CameraSource> m_source;
    std::shared_ptr<Guard> m_guard;
    bool m_running = false;
};
