#include "zorimageoutput.h"

#include "zordeviceinfo.h"
#include "zorfastpng.h"
#include "zorpngio.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDebug>
#include <QImageWriter>

#include <webp/mux.h>

namespace {

constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";

void appendLE16(QByteArray &b, quint16 v)
{
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}

void appendLE32(QByteArray &b, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

void appendBE32(QByteArray &b, quint32 v)
{
    for (int i = 3; i >= 0; --i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

quint32 readBE32(const QByteArray &b, int at)
{
    return (quint32(quint8(b[at])) << 24) | (quint32(quint8(b[at + 1])) << 16) | (quint32(quint8(b[at + 2])) << 8)
        | quint8(b[at + 3]);
}

quint16 readBE16(const QByteArray &b, int at) { return quint16((quint8(b[at]) << 8) | quint8(b[at + 1])); }

void appendEntry(QByteArray &ifd, quint16 tag, quint16 type, quint32 count, quint32 value)
{
    appendLE16(ifd, tag);
    appendLE16(ifd, type);
    appendLE32(ifd, count);
    appendLE32(ifd, value);
}

QString utcOffsetText(int offsetSecs)
{
    const int absolute = qAbs(offsetSecs);
    return QStringLiteral("%1%2:%3")
        .arg(offsetSecs >= 0 ? QLatin1Char('+') : QLatin1Char('-'))
        .arg(absolute / 3600, 2, 10, QLatin1Char('0'))
        .arg((absolute % 3600) / 60, 2, 10, QLatin1Char('0'));
}

bool addPngExif(QByteArray &data, const QByteArray &block)
{
    QByteArray exifChunk;
    appendBE32(exifChunk, quint32(block.size()));
    exifChunk.append("eXIf");
    exifChunk.append(block);
    appendBE32(exifChunk,
               FastPngCrc32(reinterpret_cast<const std::uint8_t *>(exifChunk.constData()) + 4,
                            std::size_t(block.size()) + 4, 0));

    QByteArray out(kPngSignature, 8);
    bool inserted = false;
    int pos = 8;
    while (true) {
        if (data.size() - pos < 12)
            return false;
        const quint64 length = readBE32(data, pos);
        if (length + 12 > quint64(data.size() - pos))
            return false;
        const QByteArray type = data.mid(pos + 4, 4);
        const int end = pos + int(length) + 12;
        if (type == "IDAT" && !inserted) {
            out.append(exifChunk);
            inserted = true;
        }
        if (type != "eXIf")
            out.append(data.constData() + pos, end - pos);
        if (type == "IEND") {
            if (!inserted || end != data.size())
                return false;
            data = out;
            return true;
        }
        pos = end;
    }
}

bool addJpegExif(QByteArray &data, const QByteArray &block)
{
    if (block.size() >= 65528)
        return false;
    QByteArray out = data.left(2);
    out.append(char(0xFF));
    out.append(char(0xE1));
    out.append(char((block.size() + 8) >> 8));
    out.append(char((block.size() + 8) & 0xFF));
    out.append("Exif\0\0", 6);
    out.append(block);
    int pos = 2;
    while (pos < data.size()) {
        const int start = pos;
        if (quint8(data[pos]) != 0xFF)
            return false;
        while (pos < data.size() && quint8(data[pos]) == 0xFF)
            ++pos;
        if (pos >= data.size())
            return false;
        const quint8 marker = quint8(data[pos++]);
        if (marker == 0xDA) {
            out.append(data.constData() + start, data.size() - start);
            data = out;
            return true;
        }
        if (data.size() - pos < 2)
            return false;
        const int length = readBE16(data, pos);
        if (length < 2 || length > data.size() - pos)
            return false;
        const int end = pos + length;
        const bool oldExif = marker == 0xE1 && length >= 8 && data.mid(pos + 2, 6) == QByteArray("Exif\0\0", 6);
        if (!oldExif)
            out.append(data.constData() + start, end - start);
        pos = end;
    }
    return false;
}

} // namespace

QByteArray BuildImageOutputExif(const QSize &size, const QDateTime &dateTime)
{
    const QDateTime local = dateTime.toLocalTime();
    const QByteArray software = QStringLiteral("Zorbel %1").arg(ZorVersion()).toLatin1() + '\0';
    const QByteArray date = local.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")).toLatin1() + '\0';
    const QByteArray offset = utcOffsetText(local.offsetFromUtc()).toLatin1() + '\0';

    constexpr quint32 kDataStart = 152;
    QByteArray dataArea;
    auto add = [&](const QByteArray &text) {
        const quint32 at = kDataStart + quint32(dataArea.size());
        dataArea.append(text);
        if (dataArea.size() % 2)
            dataArea.append('\0');
        return at;
    };
    const quint32 softwareAt = add(software);
    const quint32 dateAt = add(date);
    const quint32 originalAt = add(date);
    const quint32 digitizedAt = add(date);
    const quint32 offsetAt = add(offset);
    const quint32 offsetOriginalAt = add(offset);
    const quint32 offsetDigitizedAt = add(offset);

    constexpr quint16 kAscii = 2, kLong = 4, kUndefined = 7;
    QByteArray block("II", 2);
    appendLE16(block, 42);
    appendLE32(block, 8);
    appendLE16(block, 3);
    appendEntry(block, 0x0131, kAscii, quint32(software.size()), softwareAt);
    appendEntry(block, 0x0132, kAscii, 20, dateAt);
    appendEntry(block, 0x8769, kLong, 1, 50);
    appendLE32(block, 0);
    appendLE16(block, 8);
    // ExifVersion: the four bytes "0231" stand in the value field itself.
    const quint32 version = quint32('0') | (quint32('2') << 8) | (quint32('3') << 16) | (quint32('1') << 24);
    appendEntry(block, 0x9000, kUndefined, 4, version);
    appendEntry(block, 0x9003, kAscii, 20, originalAt);
    appendEntry(block, 0x9004, kAscii, 20, digitizedAt);
    appendEntry(block, 0x9010, kAscii, 7, offsetAt);
    appendEntry(block, 0x9011, kAscii, 7, offsetOriginalAt);
    appendEntry(block, 0x9012, kAscii, 7, offsetDigitizedAt);
    appendEntry(block, 0xA002, kLong, 1, quint32(size.width()));
    appendEntry(block, 0xA003, kLong, 1, quint32(size.height()));
    appendLE32(block, 0);
    Q_ASSERT(block.size() == int(kDataStart));
    block.append(dataArea);
    return block;
}

bool AddWebpExifChunk(QByteArray &data, const QByteArray &block)
{
    const WebPData source{reinterpret_cast<const uint8_t *>(data.constData()), std::size_t(data.size())};
    WebPMux *mux = WebPMuxCreate(&source, 0);
    if (!mux)
        return false;
    const WebPData exif{reinterpret_cast<const uint8_t *>(block.constData()), std::size_t(block.size())};
    bool ok = false;
    WebPData assembled{nullptr, 0};
    if (WebPMuxSetChunk(mux, "EXIF", &exif, 1) == WEBP_MUX_OK && WebPMuxAssemble(mux, &assembled) == WEBP_MUX_OK
        && assembled.size < (std::size_t(1) << 31)) {
        data = QByteArray(reinterpret_cast<const char *>(assembled.bytes), int(assembled.size));
        ok = true;
    }
    WebPFree(const_cast<uint8_t *>(assembled.bytes));
    WebPMuxDelete(mux);
    return ok;
}

bool SupportsImageOutputExif(const QByteArray &format)
{
    const QByteArray lower = format.toLower();
    return lower == "png" || lower == "jpg" || lower == "jpeg" || lower == "webp" || lower == "avif";
}

bool AddImageOutputExif(QByteArray &data, const QSize &size, const QDateTime &dateTime)
{
    if (size.width() < 1 || size.height() < 1 || !dateTime.isValid())
        return false;
    const QByteArray block = BuildImageOutputExif(size, dateTime);
    if (data.startsWith(QByteArray(kPngSignature, 8)))
        return addPngExif(data, block);
    if (data.size() >= 2 && quint8(data[0]) == 0xFF && quint8(data[1]) == 0xD8)
        return addJpegExif(data, block);
    if (data.size() >= 12 && data.startsWith("RIFF") && data.mid(8, 4) == "WEBP")
        return AddWebpExifChunk(data, block);
    return false;
}

QByteArray EncodeImageOutput(const QImage &image, const QByteArray &format, int quality, bool writeExif,
                             QString *error, const QDateTime &dateTime)
{
    QByteArray result;
    QString errorText;
    const QByteArray lower = format.toLower();
    {
        QBuffer buffer(&result);
        buffer.open(QIODevice::WriteOnly);
        if (lower == "png") {
            QFPngSaveTo(image, &buffer);
        } else {
            QImage copy = image;
            QFApplyHiDpiSaveMetadata(copy, image, true);
            if (writeExif)
                for (const QString &key : copy.textKeys())
                    copy.setText(key, QString());
            if (lower == "avif")
                copy.setText(QStringLiteral("Zorbel.OutputExif"),
                             writeExif ? QString::fromLatin1(BuildImageOutputExif(image.size(), dateTime).toBase64())
                                       : QString());
            QImageWriter writer(&buffer, format);
            writer.setQuality(quality);
            if (!writer.write(copy)) {
                errorText = writer.errorString();
                result.clear();
            }
        }
        buffer.close();
    }
    if (!result.isEmpty() && writeExif && lower != "avif" && SupportsImageOutputExif(format)
        && !AddImageOutputExif(result, image.size(), dateTime)) {
        errorText = QCoreApplication::translate("ImageOutputExif", "Failed to write image EXIF metadata.");
        result.clear();
    }
    if (result.isEmpty()) {
        if (errorText.isEmpty())
            errorText = QCoreApplication::translate("ImageOutputExif", "Failed to encode image.");
        qWarning() << "[ImageOutputExif::EncodeImageOutput] Image encoding or EXIF output failed";
    }
    if (error)
        *error = errorText;
    return result;
}
