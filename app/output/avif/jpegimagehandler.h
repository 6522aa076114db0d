#pragma once

// JPEG writing through libjpeg with full-resolution colour (4:4:4) at high
// quality, where Qt's own writer always halves the colour planes (4:2:0).
// Every QImageWriter of the program reaches it through the program's
// plug-in, the PDF writer's embedded pictures included. Reading, and every
// reading option, goes to Qt's own JPEG handler: the program's plug-in
// takes the format's names, so Qt's plug-in is reached only through here.

#include <QImageIOHandler>
#include <QImageIOPlugin>

#include <memory>

class JpegImageHandler : public QImageIOHandler
{
public:
    JpegImageHandler() = default;

    // The lowest quality written with full-resolution colour planes.
    static constexpr int kFullChromaQuality = 90;
    // Qt's writer's quality when none is set.
    static constexpr int kDefaultQuality = 75;

    // Qt's JPEG plug-in, loaded once from Qt's plug-in folder; null when
    // it is not installed.
    static QImageIOPlugin *QtJpegPlugin();

    bool canRead() const override;
    bool read(QImage *image) override;
    // Grey images as one plane, the rest as RGB; the density field states
    // the image's dots per metre in dots per inch.
    bool write(const QImage &image) override;
    QVariant option(ImageOption option) const override;
    void setOption(ImageOption option, const QVariant &value) override;
    bool supportsOption(ImageOption option) const override;

private:
    QImageIOHandler *reader() const;

    int m_quality = kDefaultQuality;
    mutable std::unique_ptr<QImageIOHandler> m_reader;
};
