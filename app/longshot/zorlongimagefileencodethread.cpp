#include "zorlongimagefileencodethread.h"

#include "zorlongimage.h"
#include "zorlazylibrary.h"
#include "zorlogsanitizer.h"
#include "zormissinglibrary.h"
#include "zorsavefile.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <png.h>
// jpeglib.h needs FILE and size_t declared first.
#include <jerror.h>
#include <jpeglib.h>

// libjpeg is loaded with the first long shot saved as JPEG.
extern "C" ZorLazyLibrary ZOR_LAZY_LIBRARY(jpeg);

namespace {

constexpr int kJpegMaxEdge = 65000;
constexpr int kJpegQuality = 95;
constexpr std::size_t kJpegBufferSize = 4096;

struct PixelLayout
{
    QImage::Format pngFormat;
    int pngColorType;
    QImage::Format jpegFormat;
    int jpegComponents;
    J_COLOR_SPACE jpegColorSpace;
    bool pngBgr = false;
};

bool pixelLayout(int bytesPerPixel, QImage::Format tileFormat, PixelLayout *layout)
{
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    // Screen grabs: both libraries read the B, G, R, A bytes as they lie, so
    // no tile needs a converted copy.
    if (bytesPerPixel == 4 && (tileFormat == QImage::Format_RGB32 || tileFormat == QImage::Format_ARGB32)) {
        *layout = {tileFormat, PNG_COLOR_TYPE_RGB_ALPHA, tileFormat, 4, JCS_EXT_BGRX, true};
        return true;
    }
#else
    Q_UNUSED(tileFormat)
#endif
    switch (bytesPerPixel) {
    case 1:
        *layout = {QImage::Format_Grayscale8, PNG_COLOR_TYPE_GRAY, QImage::Format_Grayscale8, 1, JCS_GRAYSCALE};
        return true;
    case 3:
        *layout = {QImage::Format_RGB888, PNG_COLOR_TYPE_RGB, QImage::Format_RGB888, 3, JCS_RGB};
        return true;
    case 4:
        // JPEG has no alpha: it is dropped.
        *layout = {QImage::Format_RGBA8888, PNG_COLOR_TYPE_RGB_ALPHA, QImage::Format_RGB888, 3, JCS_RGB};
        return true;
    default:
        return false;
    }
}

// Both libraries report errors by long-jumping back to a setjmp. The jump must
// not skip any object with a destructor, so the setjmp sits in a function with
// no locals and the work runs one frame further down on plain data only; the
// save file and the images live in the callers above.
using GuardedWork = void (*)(void *context);

bool runGuarded(std::jmp_buf &jump, GuardedWork work, void *context)
{
    if (setjmp(jump))
        return false;
    work(context);
    return true;
}

void pngWriteData(png_structp png, png_bytep data, png_size_t length)
{
    auto *file = static_cast<ZorSaveFile *>(png_get_io_ptr(png));
    if (!file)
        png_error(png, "Missing PNG write context");
    if (file->write(reinterpret_cast<const char *>(data), qint64(length)) != qint64(length))
        png_error(png, "Failed to write PNG data");
}

void pngFlush(png_structp) {}

struct JpegErrorManager
{
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void jpegErrorExit(j_common_ptr info)
{
    auto *errors = reinterpret_cast<JpegErrorManager *>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

struct JpegDestination
{
    jpeg_destination_mgr base;
    ZorSaveFile *file;
    JOCTET buffer[kJpegBufferSize];
};

void jpegInitDestination(j_compress_ptr info)
{
    auto *destination = reinterpret_cast<JpegDestination *>(info->dest);
    destination->base.next_output_byte = destination->buffer;
    destination->base.free_in_buffer = kJpegBufferSize;
}

boolean jpegEmptyOutputBuffer(j_compress_ptr info)
{
    auto *destination = reinterpret_cast<JpegDestination *>(info->dest);
    if (destination->file->write(reinterpret_cast<const char *>(destination->buffer), qint64(kJpegBufferSize))
        != qint64(kJpegBufferSize))
        ERREXIT(info, JERR_FILE_WRITE);
    jpegInitDestination(info);
    return TRUE;
}

void jpegTermDestination(j_compress_ptr info)
{
    auto *destination = reinterpret_cast<JpegDestination *>(info->dest);
    const qint64 filled = qint64(kJpegBufferSize - destination->base.free_in_buffer);
    if (filled > 0 && destination->file->write(reinterpret_cast<const char *>(destination->buffer), filled) != filled)
        ERREXIT(info, JERR_FILE_WRITE);
}

} // namespace

// How the row loop ended; the encoders log the messages outside the jump frame.
enum class RowLoopEnd { Done, Cancelled, CancelledQuietly, MissingRow };

// Feeds the output rows, top to bottom, to one library's row writer.
struct ZorLongImageRowWriter
{
    ZorLongImageFileEncodeThread *encoder;
    const char *tag;
    void (*writeRow)(void *library, const unsigned char *row);
    void *library;
    std::vector<unsigned char> *scanline; // sideways output only
    int bytesPerPixel;                    // of the prepared tile images
    RowLoopEnd end = RowLoopEnd::Done;
    int tileCursor = 0;

    const unsigned char *rowAt(int row)
    {
        const ZorLongImageEncodeSnapshot &snapshot = encoder->snapshot;
        if (!snapshot.vertical) {
            return encoder->buildHorizontalScanline(row, scanline->data(), bytesPerPixel, tag)
                       ? scanline->data()
                       : nullptr;
        }
        while (tileCursor < snapshot.tiles.size()) {
            const ZorLongImageEncodeSnapshot::Entry &entry = snapshot.tiles[tileCursor];
            if (row < entry.startIndex)
                break;
            if (row < entry.startIndex + entry.image.height())
                return entry.image.constScanLine(int(row - entry.startIndex));
            ++tileCursor;
        }
        qWarning() << tag << "Missing tile data at row:" << row;
        return nullptr;
    }

    void run(int height)
    {
        for (int row = 0; row < height; ++row) {
            if (encoder->cancelRequested) {
                end = RowLoopEnd::Cancelled;
                return;
            }
            const unsigned char *pixels = rowAt(row);
            if (!pixels) {
                end = RowLoopEnd::MissingRow;
                return;
            }
            writeRow(library, pixels);
            if (!encoder->reportProgress(row + 1LL, height)) {
                end = RowLoopEnd::CancelledQuietly;
                return;
            }
        }
        end = RowLoopEnd::Done;
    }
};

namespace {

// The destination is replaced only when the whole image was written.
bool openOutput(ZorSaveFile &file, const QString &path, const char *tag)
{
    if (file.open(QIODevice::WriteOnly))
        return true;
    qWarning() << tag << "Failed to open output file:" << ZorLogSanitizer::SafePathForLog(path);
    return false;
}

bool commitRows(RowLoopEnd end, ZorSaveFile &file, const QString &path, const char *tag)
{
    if (end == RowLoopEnd::Cancelled)
        qWarning() << tag << "Encoding cancelled.";
    if (end != RowLoopEnd::Done)
        return false;
    if (!ZorCommitSaveFile(file)) {
        qWarning() << tag << "Failed to commit output file:" << ZorLogSanitizer::SafePathForLog(path);
        return false;
    }
    return true;
}

struct PngWork
{
    png_structp png;
    png_infop info;
    int width;
    int height;
    int colorType;
    bool bgr;
    ZorLongImageRowWriter *rows;
};

void pngWriteRow(void *library, const unsigned char *row)
{
    png_write_row(static_cast<png_structp>(library), row);
}

void runPngWork(void *context)
{
    auto *work = static_cast<PngWork *>(context);
    // Past libpng's default million-row limit: exactly this image's size.
    png_set_user_limits(work->png, png_uint_32(work->width), png_uint_32(work->height));
    png_set_IHDR(work->png, work->info, png_uint_32(work->width), png_uint_32(work->height), 8, work->colorType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(work->png, work->info);
    if (work->bgr)
        png_set_bgr(work->png);
    work->rows->run(work->height);
    if (work->rows->end == RowLoopEnd::Done)
        png_write_end(work->png, nullptr);
}

struct JpegWork
{
    jpeg_compress_struct *info;
    JpegDestination *destination;
    int width;
    int height;
    int components;
    J_COLOR_SPACE colorSpace;
    ZorLongImageRowWriter *rows;
};

void jpegWriteRow(void *library, const unsigned char *row)
{
    JSAMPROW line = const_cast<JSAMPROW>(row);
    jpeg_write_scanlines(static_cast<jpeg_compress_struct *>(library), &line, 1);
}

void runJpegWork(void *context)
{
    auto *work = static_cast<JpegWork *>(context);
    jpeg_compress_struct *info = work->info;
    // The version and structure size of the libjpeg we are built against.
    jpeg_create_compress(info);
    work->destination->base.init_destination = jpegInitDestination;
    work->destination->base.empty_output_buffer = jpegEmptyOutputBuffer;
    work->destination->base.term_destination = jpegTermDestination;
    info->dest = &work->destination->base;
    info->image_width = JDIMENSION(work->width);
    info->image_height = JDIMENSION(work->height);
    info->input_components = work->components;
    info->in_color_space = work->colorSpace;
    jpeg_set_defaults(info);
    jpeg_set_quality(info, kJpegQuality, TRUE);
    jpeg_start_compress(info, TRUE);
    work->rows->run(work->height);
    if (work->rows->end == RowLoopEnd::Done)
        jpeg_finish_compress(info);
}

} // namespace

ZorLongImageFileEncodeThread::ZorLongImageFileEncodeThread(ZorLongImageEncodeSnapshot snapshotIn,
                                                           const QString &path,
                                                           std::function<void(int)> callback)
    : snapshot(std::move(snapshotIn))
    , filePath(path)
    , progressCallback(std::move(callback))
{
}

bool ZorLongImageFileEncodeThread::isSupportedSuffix(const QString &lowerSuffix)
{
    return lowerSuffix == QLatin1String("png") || lowerSuffix == QLatin1String("jpg")
        || lowerSuffix == QLatin1String("jpeg");
}

qint64 ZorLongImageFileEncodeThread::outputLength() const
{
    return snapshot.totalLength >= 1 && snapshot.totalLength <= INT_MAX ? snapshot.totalLength : 0;
}

int ZorLongImageFileEncodeThread::getOutputWidth() const
{
    return snapshot.vertical ? snapshot.fixedSize : int(outputLength());
}

int ZorLongImageFileEncodeThread::getOutputHeight() const
{
    return snapshot.vertical ? int(outputLength()) : snapshot.fixedSize;
}

void ZorLongImageFileEncodeThread::run()
{
    successful = encode();
}

bool ZorLongImageFileEncodeThread::reportProgress(long long done, long long total)
{
    if (cancelRequested)
        return false;
    const int percent = total <= 0 ? 100 : int(std::clamp(done * 100 / total, 0LL, 100LL));
    if (percent != lastReportedProgress) {
        lastReportedProgress = percent;
        if (progressCallback)
            progressCallback(percent);
    }
    return true;
}

bool ZorLongImageFileEncodeThread::validateSnapshot() const
{
    if (snapshot.fixedSize <= 0 || snapshot.totalLength <= 0 || snapshot.tiles.isEmpty())
        return false;
    if (snapshot.bytesPerPixel != 1 && snapshot.bytesPerPixel != 3 && snapshot.bytesPerPixel != 4)
        return false;
    qint64 covered = 0;
    for (const ZorLongImageEncodeSnapshot::Entry &entry : snapshot.tiles) {
        if (entry.image.isNull() || entry.image.width() != snapshot.fixedSize || entry.image.height() < 1
            || entry.startIndex != covered)
            return false;
        covered += entry.image.height();
    }
    return covered == snapshot.totalLength;
}

bool ZorLongImageFileEncodeThread::encode()
{
    if (!validateSnapshot()) {
        qWarning() << "[ZorLongImageFileEncodeThread::encode] Invalid snapshot.";
        return false;
    }
    if (cancelRequested)
        return false;
    reportProgress(0, getOutputHeight());

    const QString suffix = QFileInfo(filePath).suffix().toLower();
    if (suffix == QLatin1String("png"))
        return encodePng();
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return encodeJpeg();
    qWarning() << "[ZorLongImageFileEncodeThread::encode] Unsupported file suffix:" << suffix;
    return false;
}

bool ZorLongImageFileEncodeThread::prepareTileImages(QImage::Format format)
{
    if (format == QImage::Format_Invalid)
        return false;
    for (ZorLongImageEncodeSnapshot::Entry &entry : snapshot.tiles) {
        if (entry.image.isNull()) {
            qWarning() << "[ZorLongImageFileEncodeThread::prepareTileImages] Encountered null tile image.";
            return false;
        }
        QImage prepared = entry.image;
        if (!snapshot.vertical) {
            prepared = ZorLongImage::rotate90CounterClockwise(prepared);
            if (prepared.isNull()) {
                qWarning() << "[ZorLongImageFileEncodeThread::prepareTileImages] Failed to rotate tile image for "
                              "horizontal output.";
                return false;
            }
            if (prepared.height() != snapshot.fixedSize) {
                qWarning() << "[ZorLongImageFileEncodeThread::prepareTileImages] Rotated tile height mismatch:"
                           << prepared.height() << snapshot.fixedSize;
                return false;
            }
        }
        if (prepared.format() != format) {
            prepared = prepared.convertToFormat(format);
            if (prepared.isNull()) {
                qWarning() << "[ZorLongImageFileEncodeThread::prepareTileImages] Failed to convert tile image.";
                return false;
            }
        }
        entry.image = prepared;
    }
    return true;
}

bool ZorLongImageFileEncodeThread::buildHorizontalScanline(int row, unsigned char *buffer, int bytesPerPixel,
                                                           const char *context) const
{
    const long long expected = static_cast<long long>(getOutputWidth()) * bytesPerPixel;
    long long offset = 0;
    for (const ZorLongImageEncodeSnapshot::Entry &entry : snapshot.tiles) {
        if (entry.image.isNull()) {
            qWarning() << context << "Encountered null rotated tile image.";
            return false;
        }
        if (row < 0 || row >= entry.image.height()) {
            qWarning() << context << "Row index is out of range:" << row << entry.image.height();
            return false;
        }
        const long long copyBytes = static_cast<long long>(entry.image.width()) * bytesPerPixel;
        if (offset + copyBytes > expected) {
            qWarning() << context << "Scanline buffer overflow, offset:" << offset << " copyBytes:" << copyBytes;
            return false;
        }
        std::memcpy(buffer + offset, entry.image.constScanLine(row), std::size_t(copyBytes));
        offset += copyBytes;
    }
    if (offset != expected) {
        qWarning() << context << "Scanline width mismatch, actualBytes:" << offset
                             << " expectedBytes:" << expected;
        return false;
    }
    return true;
}

bool ZorLongImageFileEncodeThread::encodePng()
{
    const char *tag = "[ZorLongImageFileEncodeThread::encodePng]";
    PixelLayout layout{};
    if (!pixelLayout(snapshot.bytesPerPixel, snapshot.tiles.first().image.format(), &layout)
        || !prepareTileImages(layout.pngFormat))
        return false;
    const int width = getOutputWidth();
    const int height = getOutputHeight();
    if (width < 1 || height < 1) {
        qWarning() << tag << "Invalid output size:" << width << height;
        return false;
    }
    ZorSaveFile file(filePath);
    if (!openOutput(file, filePath, tag))
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) {
        qWarning() << tag << "Failed to create png_struct.";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        qWarning() << tag << "Failed to create png_info.";
        return false;
    }
    png_set_write_fn(png, &file, pngWriteData, pngFlush);

    std::vector<unsigned char> scanline(snapshot.vertical ? 0 : std::size_t(width) * std::size_t(snapshot.bytesPerPixel));
    ZorLongImageRowWriter rows{this, tag, pngWriteRow, png, &scanline, snapshot.bytesPerPixel};
    PngWork work{png, info, width, height, layout.pngColorType, layout.pngBgr, &rows};
    const bool finished = runGuarded(png_jmpbuf(png), runPngWork, &work);
    png_destroy_write_struct(&png, &info);

    if (!finished) {
        qWarning() << tag << "libpng reported an encoding failure.";
        return false;
    }
    return commitRows(rows.end, file, filePath, tag);
}

bool ZorLongImageFileEncodeThread::encodeJpeg()
{
    const char *tag = "[ZorLongImageFileEncodeThread::encodeJpeg]";
    const int width = getOutputWidth();
    const int height = getOutputHeight();
    if (width < 1 || height < 1) {
        qWarning() << tag << "Invalid output size:" << width << height;
        return false;
    }
    if (width > kJpegMaxEdge || height > kJpegMaxEdge) {
        qWarning() << tag << "JPEG edge is too large:" << width << height;
        return false;
    }
    if (!ZorMissingLibrary::ensure({&ZOR_LAZY_LIBRARY(jpeg)},
                                   QCoreApplication::translate("ZorLongImageFileEncodeThread",
                                                               "Saving a long screenshot as JPEG"),
                                   QStringLiteral("libjpeg")))
        return false;
    PixelLayout layout{};
    if (!pixelLayout(snapshot.bytesPerPixel, snapshot.tiles.first().image.format(), &layout)
        || !prepareTileImages(layout.jpegFormat))
        return false;
    ZorSaveFile file(filePath);
    if (!openOutput(file, filePath, tag))
        return false;

    jpeg_compress_struct info{};
    JpegErrorManager errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = jpegErrorExit;
    JpegDestination destination{};
    destination.file = &file;

    std::vector<unsigned char> scanline(snapshot.vertical ? 0 : std::size_t(width) * std::size_t(layout.jpegComponents));
    ZorLongImageRowWriter rows{this, tag, jpegWriteRow, &info, &scanline, layout.jpegComponents};
    JpegWork work{&info, &destination, width, height, layout.jpegComponents, layout.jpegColorSpace, &rows};
    const bool finished = runGuarded(errors.jump, runJpegWork, &work);
    jpeg_destroy_compress(&info);

    if (!finished) {
        qWarning() << tag << "libjpeg reported an encoding failure:" << errors.message;
        return false;
    }
    return commitRows(rows.end, file, filePath, tag);
}
