#include "zorvideoencoder.h"

#include "zorffmpeg_p.h"
#include "zorlazylibrary.h"
#include "zormissinglibrary.h"
#include "zorsavefile.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <QCoreApplication>
#include <QDebug>

// libwebp is loaded with the first WebP written (libs/avcodec/CMakeLists.txt).
extern "C" {
extern ZorLazyLibrary ZOR_LAZY_LIBRARY(webp);
extern ZorLazyLibrary ZOR_LAZY_LIBRARY(webpmux);
}

using namespace ZorFfmpeg;

struct webpEncoder::Private
{
    ZorImageSequenceParams params;
    WebPAnimEncoder *encoder = nullptr;
    WebPConfig config;
    int frames = 0;
    bool valid = false;
    bool failed = false;
    bool closed = false;

    int timestampMs(int frame) const { return int(qint64(frame) * 1000 / qMax(1, params.fps)); }
};

webpEncoder::webpEncoder(const ZorImageSequenceParams &params)
    : d(new Private)
{
    d->params = params;
    if (!ZorMissingLibrary::ensure({&ZOR_LAZY_LIBRARY(webp), &ZOR_LAZY_LIBRARY(webpmux)},
                                   QCoreApplication::translate("webpEncoder", "Writing an animated WebP"),
                                   QStringLiteral("libwebp")))
        return;
    if (params.frameSize.isEmpty() || params.outputPath.isEmpty() || !WebPConfigInit(&d->config)) {
        qWarning() << "[webpEncoder::webpEncoder] Invalid parameters";
        return;
    }
    d->config.lossless = params.quality >= 100 ? 1 : 0;
    d->config.quality = float(qBound(0, params.quality, 100));
    d->config.method = 4;
    WebPAnimEncoderOptions options;
    if (!WebPAnimEncoderOptionsInit(&options))
        return;
    options.anim_params.loop_count = 0;
    d->encoder = WebPAnimEncoderNew(params.frameSize.width(), params.frameSize.height(), &options);
    d->valid = d->encoder != nullptr;
}

webpEncoder::~webpEncoder()
{
    close();
    if (d->encoder)
        WebPAnimEncoderDelete(d->encoder);
}

bool webpEncoder::isValid() const { return d->valid; }

bool webpEncoder::addFrame(quint64, const QImage &image)
{
    if (!d->valid || d->failed || d->closed)
        return false;
    const QImage frame = normalisedImage(image, d->params.frameSize).convertToFormat(QImage::Format_ARGB32);
    WebPPicture picture;
    if (!WebPPictureInit(&picture))
        return false;
    picture.use_argb = 1;
    picture.width = frame.width();
    picture.height = frame.height();
    bool ok = WebPPictureImportBGRA(&picture, frame.constBits(), int(frame.bytesPerLine()))
        && WebPAnimEncoderAdd(d->encoder, &picture, d->timestampMs(d->frames), &d->config);
    WebPPictureFree(&picture);
    if (!ok) {
        d->failed = true;
        return false;
    }
    ++d->frames;
    return true;
}

void webpEncoder::close()
{
    if (!d->valid || d->closed)
        return;
    d->closed = true;
    WebPData data;
    WebPDataInit(&data);
    bool ok = !d->failed && WebPAnimEncoderAdd(d->encoder, nullptr, d->timestampMs(d->frames), nullptr)
        && WebPAnimEncoderAssemble(d->encoder, &data);
    if (ok) {
        ok = ZorWriteFileAtomically(d->params.outputPath,
                                    QByteArray::fromRawData(reinterpret_cast<const char *>(data.bytes), int(data.size)));
    }
    WebPDataClear(&data);
    if (!ok)
        qWarning() << "[webpEncoder::close] Failed to write the WebP file" << safePath(d->params.outputPath);
}
