#include "recordinghardwareaccelerationpolicy.h"

#include "zorvideodecoder.h"

#include <QColor>
#include <QDebug>
#include <QTemporaryDir>

bool RecordingHardwareAccelerationPolicy::Test()
{
    return Test([](const h264Encoder::Params &params) { return std::make_unique<h264Encoder>(params); });
}

bool RecordingHardwareAccelerationPolicy::Test(const EncoderFactory &factory)
{
    QTemporaryDir dir;
    if (!dir.isValid()) {
        qWarning() << "[RecordingHardwareAccelerationPolicy::Test] Failed to create temporary directory";
        return false;
    }
    const QString path = dir.filePath(QStringLiteral("hardware_acceleration_test.mp4"));
    h264Encoder::Params params;
    params.hardwareAcceleration = true;
    params.frameSize = QSize(640, 360);
    params.imageFormat = QImage::Format_ARGB32_Premultiplied;
    params.outputPath = path;
    params.fps = 24;
    params.quality = 90;
    std::unique_ptr<ZorVideoEncoder> encoder = factory(params);
    if (!encoder || !encoder->isValid() || !encoder->isUsingHardwareAcceleration()) {
        qWarning() << "[RecordingHardwareAccelerationPolicy::Test] Hardware encoder is unavailable";
        return false;
    }
    QImage frame(params.frameSize, QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < 12; ++i) {
        frame.fill(QColor::fromHsv(31 * i, 180, 220, 255));
        if (!encoder->addFrame(quint64(i), frame)) {
            qWarning() << "[RecordingHardwareAccelerationPolicy::Test] Failed to encode test frame" << i;
            return false;
        }
    }
    encoder->close();
    encoder.reset();
    h264Decoder decoder(path, H264DecodeParams());
    if (decoder.isValid() && decoder.getFrameCount() >= 1 && !decoder.decodeFrame(0).isNull())
        return true;
    qWarning() << "[RecordingHardwareAccelerationPolicy::Test] Encoded test video is invalid";
    return false;
}
