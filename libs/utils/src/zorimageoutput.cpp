#include "zorimageoutput.h"

#include "zordeviceinfo.h"
#include "zorfastpng.h"
#include "zorlazylibrary.h"
#include "zormissinglibrary.h"
#include "zorpngio.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDebug>
#include <QImageWriter>
#include <QVector>

#include <webp/mux.h>

#include <algorithm>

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

constexpr quint16 kAscii = 2, kShort = 3, kLong = 4, kRational = 5, kUndefined = 7;

struct ExifEntry
{
    quint16 tag;
    quint16 type;
    quint32 count;
    QByteArray value; // little-endian, as stored
};

ExifEntry asciiEntry(quint16 tag, const QByteArray &text) { return {tag, kAscii, quint32(text.size()), text}; }

ExifEntry shortEntry(quint16 tag, quint16 value)
{
    QByteArray bytes;
    appendLE16(bytes, value);
    return {tag, kShort, 1, bytes};
}

ExifEntry longEntry(quint16 tag, quint32 value)
{
    QByteArray bytes;
    appendLE32(bytes, value);
    return {tag, kLong, 1, bytes};
}

ExifEntry rationalEntry(quint16 tag, quint32 numerator, quint32 denominator)
{
    QByteArray bytes;
    appendLE32(bytes, numerator);
    appendLE32(bytes, denominator);
    return {tag, kRational, 1, bytes};
}

ExifEntry undefinedEntry(quint16 tag, const QByteArray &bytes) { return {tag, kUndefined, quint32(bytes.size()), bytes}; }

// Lays out a TIFF block of one or two IFDs (the second, when given, is the
// Exif IFD the first points to); values of more than four bytes go to a data
// area behind the IFDs, each on an even offset.
QByteArray layoutTiff(QVector<ExifEntry> primary, const QVector<ExifEntry> &exif)
{
    auto ifdSize = [](int entries) { return 2 + entries * 12 + 4; };
    const bool withExif = !exif.isEmpty();
    if (withExif)
        primary.append(longEntry(0x8769, 0));
    std::sort(primary.begin(), primary.end(), [](const ExifEntry &a, const ExifEntry &b) { return a.tag < b.tag; });
    const quint32 primaryAt = 8;
    const quint32 exifAt = primaryAt + quint32(ifdSize(primary.size()));
    quint32 dataAt = exifAt + (withExif ? quint32(ifdSize(exif.size())) : 0);
    QByteArray data;
    auto writeIfd = [&](QByteArray &out, const QVector<ExifEntry> &entries) {
        appendLE16(out, quint16(entries.size()));
        for (const ExifEntry &entry : entries) {
            appendLE16(out, entry.tag);
            appendLE16(out, entry.type);
            appendLE32(out, entry.count);
            if (entry.tag == 0x8769) {
                appendLE32(out, exifAt);
            } else if (entry.value.size() <= 4) {
                out.append(entry.value);
                out.append(QByteArray(4 - entry.value.size(), '\0'));
            } else {
                appendLE32(out, dataAt + quint32(data.size()));
                data.append(entry.value);
                if (data.size() % 2)
                    data.append('\0');
            }
        }
        appendLE32(out, 0);
    };
    QByteArray block("II", 2);
    appendLE16(block, 42);
    appendLE32(block, primaryAt);
    writeIfd(block, primary);
    if (withExif) {
        QVector<ExifEntry> sorted = exif;
        std::sort(sorted.begin(), sorted.end(), [](const ExifEntry &a, const ExifEntry &b) { return a.tag < b.tag; });
        writeIfd(block, sorted);
    }
    block.append(data);
    return block;
}

// The resolution tags every block carries, in dots per inch.
QVector<ExifEntry> resolutionEntries(int dotsPerMetre)
{
    const quint32 dpi = quint32(qMax(1, qRound((dotsPerMetre > 0 ? dotsPerMetre : kZorBaseDotsPerMetre) * 0.0254)));
    return {rationalEntry(0x011A, dpi, 1), rationalEntry(0x011B, dpi, 1), shortEntry(0x0128, 2)};
}

} // namespace

QByteArray BuildImageOutputExif(const QSize &size, const QDateTime &dateTime, int dotsPerMetre)
{
    const QDateTime local = dateTime.toLocalTime();
    const QByteArray software = QStringLiteral("Zorbel %1").arg(ZorVersion()).toLatin1() + '\0';
    const QByteArray date = local.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")).toLatin1() + '\0';
    const QByteArray offset = utcOffsetText(local.offsetFromUtc()).toLatin1() + '\0';

    QVector<ExifEntry> primary = resolutionEntries(dotsPerMetre);
    primary << asciiEntry(0x0131, software) << asciiEntry(0x0132, date)
            // Centred chroma samples: what JPEG and the other YCbCr codecs assume.
            << shortEntry(0x0213, 1);
    const QVector<ExifEntry> exif{undefinedEntry(0x9000, QByteArrayLiteral("0231")),
                                  asciiEntry(0x9003, date),
                                  asciiEntry(0x9004, date),
                                  asciiEntry(0x9010, offset),
                                  asciiEntry(0x9011, offset),
                                  asciiEntry(0x9012, offset),
                                  // Y, Cb, Cr in that order.
                                  undefinedEntry(0x9101, QByteArray("\x01\x02\x03\x00", 4)),
                                  undefinedEntry(0xA000, QByteArrayLiteral("0100")),
                                  shortEntry(0xA001, 1), // sRGB
                                  longEntry(0xA002, quint32(size.width())),
                                  longEntry(0xA003, quint32(size.height()))};
    return layoutTiff(primary, exif);
}

QByteArray BuildResolutionExif(int dotsPerMetre)
{
    return layoutTiff(resolutionEntries(dotsPerMetre), {});
}

// libwebpmux is loaded with the first resolution written into a WebP.
extern "C" ZorLazyLibrary ZOR_LAZY_LIBRARY(webpmux);

bool AddWebpExifChunk(QByteArray &data, const QByteArray &block)
{
    if (!ZorMissingLibrary::ensure({&ZOR_LAZY_LIBRARY(webpmux)},
                                   QCoreApplication::translate("ZorImageOutput", "Writing a WebP's resolution"),
                                   QStringLiteral("libwebpmux")))
        return false;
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

bool AddImageOutputExif(QByteArray &data, const QSize &size, const QDateTime &dateTime, int dotsPerMetre)
{
    if (size.width() < 1 || size.height() < 1 || !dateTime.isValid())
        return false;
    const QByteArray block = BuildImageOutputExif(size, dateTime, dotsPerMetre);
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
    const int dots = ZorOutputDotsPerMetre(image);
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
                             QString::fromLatin1((writeExif ? BuildImageOutputExif(image.size(), dateTime, dots)
                                                            : BuildResolutionExif(dots))
                                                     .toBase64()));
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
        && !AddImageOutputExif(result, image.size(), dateTime, dots)) {
        errorText = QCoreApplication::translate("ImageOutputExif", "Failed to write image EXIF metadata.");
        result.clear();
    }
    // WebP has no resolution field of its own: an EXIF chunk carries it.
    if (!result.isEmpty() && !writeExif && lower == "webp" && dots > 0
        && !AddWebpExifChunk(result, BuildResolutionExif(dots))) {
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
