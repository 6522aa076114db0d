#pragma once

// AVIF reading and writing through libavif as an image handler, so every
// QImageReader and QImageWriter of the program gets the format.

#include <QImageIOHandler>

class AvifImageHandler : public QImageIOHandler
{
public:
    AvifImageHandler() = default;

    // The signature test: an "ftyp" box whose major or a compatible brand is
    // "avif" or "avis". The device is only peeked.
    static bool CanRead(QIODevice *device);
    // Quality 100 is written lossless: every pixel reads back as it was.
    static bool IsLosslessQuality(int quality);
    // The encoder's largest quantizer for a quality 0..100.
    static int MaxQuantizerForQuality(int quality);

    bool canRead() const override;
    bool read(QImage *image) override;
    bool write(const QImage &image) override;
    QVariant option(ImageOption option) const override;
    void setOption(ImageOption option, const QVariant &value) override;
    bool supportsOption(ImageOption option) const override;

private:
    int m_quality = 100;
    int m_speed = 6;
};
