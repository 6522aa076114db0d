// The save dialog's costs: (a) one preview encoder pass (encode and decode)
// against Qt's writer and reader on the same picture, medians of 20 and the
// median of the 20 paired rounds' ratios; (b) the peak memory a PDF refresh
// of a long screenshot adds.
//
//   bench_save_dialog            both parts
//   bench_save_dialog --pdf-only (b) alone, in a fresh process

#include "pdfexport.h"
#include "saveimageencoder.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

QImage screenshotLike(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0xF4, 0xF5, 0xF7));
    QPainter painter(&image);
    for (int y = 0; y < size.height(); y += 180) {
        painter.fillRect(0, y, size.width(), 40, QColor(0x2B, 0x57, 0x9A));
        QLinearGradient band(0, 0, size.width(), 0);
        band.setColorAt(0, QColor(0xE8, 0x5D, 0x3F));
        band.setColorAt(1, QColor(0x3F, 0xA9, 0xE8));
        painter.fillRect(size.width() / 10, y + 50, size.width() / 3, 60, band);
        painter.setPen(Qt::black);
        for (int line = 0; line < 3; ++line)
            painter.drawText(size.width() / 2, y + 70 + line * 20,
                             QStringLiteral("Zorbel benchmark text line %1 of block %2").arg(line).arg(y));
    }
    return image;
}

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

double elapsedMs(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

void qtPass(const QImage &image, const char *format, int quality)
{
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    QImageWriter writer(&out, format);
    writer.setQuality(quality);
    writer.write(image);
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    QImageReader(&in, format).read();
}

void ourPass(const QImage &image, const char *format, int quality)
{
    QByteArray bytes = EncodeImageForSave(image, QString::fromLatin1(format), quality, QSize(), nullptr);
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    QImageReader(&in, format).read();
}

double statusMegabytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').constFirst().toDouble() / 1024.0;
    return -1;
}

void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

bool pdfRefresh()
{
    const QImage image = screenshotLike(QSize(1920, 20000));
    const double imageMb = double(image.sizeInBytes()) / (1024.0 * 1024.0);
    QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(31.8, 25.4, 31.8, 25.4),
                       QPageLayout::Millimeter);
    const double before = statusMegabytes("VmRSS:");
    resetPeak();
    QElapsedTimer timer;
    timer.start();
    const ZorPdfRefreshResult result = RunZorPdfRefreshTask({1, image, layout, true});
    const double elapsed = timer.elapsed();
    const double growth = statusMegabytes("VmHWM:") - before;
    std::printf("(b) PDF refresh 1920x20000: %d pages, estimate %.1f MB, %.0f ms, peak RSS growth %.0f MB = "
                "%.2fx the image's %.0f MB (target <= 3x): %s\n",
                result.pages.size(), result.estimatedSize / 1048576.0, elapsed, growth, growth / imageMb, imageMb,
                growth <= 3 * imageMb ? "within" : "OVER");
    // For comparison: the pages held at print resolution, as the preview and
    // the estimate each rendered them before.
    resetPeak();
    const double base = statusMegabytes("VmRSS:");
    const QVector<QImage> strips = SplitImageForPdfPages(image, layout, true);
    const QVector<QImage> preview = RenderPdfPageImages(layout, strips, 300);
    const QVector<QImage> estimate = RenderPdfPageImages(layout, strips, 300);
    std::printf("    pages at 300 dpi held twice instead: peak RSS growth %.0f MB = %.2fx the image\n",
                statusMegabytes("VmHWM:") - base, (statusMegabytes("VmHWM:") - base) / imageMb);
    return growth <= 3 * imageMb && preview.size() == estimate.size();
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const bool pdfOnly = app.arguments().contains(QStringLiteral("--pdf-only"));
    bool ok = true;
    if (!pdfOnly) {
        const QImage image = screenshotLike(QSize(3840, 2160));
        const struct {
            const char *format;
            int quality;
        } cases[] = {{"png", 100}, {"jpg", 90}, {"webp", 90}};
        std::printf("(a) encoder pass on 3840x2160, medians of 20 (target: ours <= 1.1x Qt's)\n");
        for (const auto &c : cases) {
            // Paired rounds, each side first in turn, and the median of the
            // rounds' ratios: on a shared machine the medians of the two sides
            // alone gave WebP 0.99x to 1.14x over six runs while the two
            // sides' processor time over 20 passes each was the same
            // (10.9 s against 10.6 to 11.7 s).
            std::vector<double> qtTimes, ourTimes, ratios;
            for (int i = 0; i < 20; ++i) {
                double qtMs = 0, ourMs = 0;
                for (int side = 0; side < 2; ++side) {
                    if ((side + i) % 2 == 0)
                        ourMs = elapsedMs([&] { ourPass(image, c.format, c.quality); });
                    else
                        qtMs = elapsedMs([&] { qtPass(image, c.format, c.quality); });
                }
                ourTimes.push_back(ourMs);
                qtTimes.push_back(qtMs);
                ratios.push_back(ourMs / qtMs);
            }
            const double qt = median(qtTimes);
            const double ours = median(ourTimes);
            const double ratio = median(ratios);
            ok = ok && ratio <= 1.1;
            std::printf("    %-4s q%-3d  QImageWriter+Reader %8.1f ms   encoder pass %8.1f ms   %.2fx %s\n", c.format,
                        c.quality, qt, ours, ratio, ratio <= 1.1 ? "within" : "OVER");
        }
    }
    ok = pdfRefresh() && ok;
    return ok ? 0 : 1;
}
