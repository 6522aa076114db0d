// What pinning costs the GUI thread:
//  (a) pinning a 3840x2160 capture (the pin action's mime data to a shown
//      pin; the source PNG is written in the background) against
//      QImage::save of the same picture as PNG;
//  (b) restoring 50 stored 1920x1080 pins at start-up against QImageReader
//      decoding their 50 PNG files, measured in the same run.
// Medians of 10 runs and their ratios are printed.
// Run it pinned: QT_QPA_PLATFORM=offscreen taskset -c 6,7 build/benchmarks/bench_pin

#include "clipmetadata.h"
#include "pindatabase.h"
#include "pinwindowmanager.h"
#include "pinwindowpixmap.h"
#include "threadworker.h"
#include "zorfileutils.h"
#include "zorstreamtypes.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QImageReader>
#include <QMimeData>
#include <QPainter>
#include <QTemporaryDir>
#include <QThreadPool>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kRuns = 10;
constexpr int kStoredPins = 50;

QImage captureLikePicture(int w, int h, int seed)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(246, 247, 249));
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, w, 40), QColor(45, 62, 80));
    for (int i = 0; i < 200; ++i)
        painter.fillRect(QRect((i * 97 + seed * 13) % w, (i * 53) % h, 140, 90), QColor::fromHsv((i * 9 + seed) % 360, 150, 210));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(15);
    painter.setFont(font);
    for (int row = 0; row < h / 24; ++row)
        painter.drawText(QPointF(330, 60 + row * 22), QStringLiteral("Row %1 of the report, seed %2").arg(row).arg(seed));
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

void settle()
{
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    QApplication app(argc, argv);
    initQVariantUtils();
    PinWindowRoute::registerInstance(new PinWindowManager);

    std::vector<double> pinTimes;
    std::vector<double> saveTimes;
    for (int run = 0; run < kRuns; ++run) {
        const QImage capture = captureLikePicture(3840, 2160, run);
        QMimeData mime;
        mime.setImageData(capture);
        ClipMetaData meta;
        meta.pastePos = QPoint(0, 0);
        SetClipMetaDataToMimeData(&mime, &meta);
        QWidget *pin = nullptr;
        pinTimes.push_back(elapsedMs([&] { pin = PinWindowRoute::instance()->LoadPinWindowFromMimeData(&mime); }));
        settle();
        saveTimes.push_back(elapsedMs([&] {
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            capture.save(&buffer, "PNG");
        }));
        PinWindowRoute::instance()->destoryPinNoConfirm(pin);
        settle();
    }
    const double pinMs = median(pinTimes);
    const double saveMs = median(saveTimes);
    std::printf("pin 3840x2160 capture: %.1f ms (GUI thread), QImage::save PNG: %.1f ms, ratio %.3f (target <= 0.3)\n",
                pinMs, saveMs, pinMs / saveMs);

    QStringList files;
    for (int i = 0; i < kStoredPins; ++i) {
        QMimeData mime;
        mime.setImageData(captureLikePicture(1920, 1080, i));
        ClipMetaData meta;
        meta.pastePos = QPoint(i * 10, i * 5);
        SetClipMetaDataToMimeData(&mime, &meta);
        auto *pin = qobject_cast<PinWindowPixmap *>(PinWindowRoute::instance()->LoadPinWindowFromMimeData(&mime));
        files.append(pin->getSaveFilePath(QStringLiteral("png")));
    }
    settle();
    PinWindowRoute::release();

    std::vector<double> restoreTimes;
    std::vector<double> decodeTimes;
    for (int run = 0; run < kRuns; ++run) {
        auto *manager = new PinWindowManager;
        PinWindowRoute::registerInstance(manager);
        restoreTimes.push_back(elapsedMs([&] { manager->initPinWindow(); }));
        if (manager->pinWindows().size() != kStoredPins) {
            std::printf("restored %d pins instead of %d\n", int(manager->pinWindows().size()), kStoredPins);
            return 1;
        }
        PinWindowRoute::release();
        QCoreApplication::processEvents();
        decodeTimes.push_back(elapsedMs([&] {
            for (const QString &file : files) {
                QImageReader reader(file);
                if (reader.read().isNull())
                    std::printf("cannot decode %s\n", qPrintable(file));
            }
        }));
    }
    const double restoreMs = median(restoreTimes);
    const double decodeMs = median(decodeTimes);
    std::printf("restore %d stored 1920x1080 pins: %.1f ms, QImageReader decoding their PNGs: %.1f ms, ratio %.3f "
                "(target <= 1.5)\n",
                kStoredPins, restoreMs, decodeMs, restoreMs / decodeMs);
    ThreadWorker::shutdown(60000);
    return 0;
}
