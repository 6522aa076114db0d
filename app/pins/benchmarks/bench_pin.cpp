// What pinning costs the GUI thread:
//  (a) pinning a 3840x2160 capture (the pin action's mime data to a shown
//      pin; the source PNG is written in the background) against
//      QImage::save of the same picture as PNG;
//  (b) restoring 50 stored 1920x1080 pins at start-up against QImageReader
//      decoding their 50 PNG files, measured in the same run;
//  (c) five new 1920x1080 pins with the text layer on ("Text is selectable
//      by default") and off: processor time of the whole process and its
//      resident memory 30 s after the fifth pin, each mode in a fresh child
//      process of this program.
// Medians of 10 runs and their ratios are printed.
// Run it pinned: QT_QPA_PLATFORM=offscreen taskset -c 6,7 build/benchmarks/bench_pin

#include "clipmetadata.h"
#include "ocrlanguageconfig.h"
#include "pindatabase.h"
#include "pinwindowmanager.h"
#include "pinwindowpixmap.h"
#include "threadworker.h"
#include "zorfileutils.h"
#include "zorsettings.h"
#include "zorstreamtypes.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QImageReader>
#include <QMimeData>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <sys/resource.h>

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

constexpr int kTextPins = 5;
constexpr int kAfterLastPinMs = 30000;

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double residentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

// The child of row (c): five pins with the text layer on or off, then the
// figures on one line: "<cpu seconds> <resident MiB>".
int textPinsChild(bool textLayer)
{
    InitConfManage();
    ZorOcr::LanguageConfigParams params;
    params.buildInModelPath = QStringLiteral(ZOR_OCR_MODEL_DIR);
    params.downloadModelPath = QDir::home().filePath(QStringLiteral("OcrModel"));
    params.langPackDownloadUrl = QStringList{QStringLiteral("http://127.0.0.1:9/ZorOcrBin/")};
    qApp->setProperty("AppLanguage", QStringLiteral("en-us"));
    ZorOcr::LanguageConfig::Init(params, QStringLiteral("follow_software,en-us"));
    ZorOcr::LanguageConfig::getInstance()->setDefaultLanguage(QStringLiteral("en-us"));
    gSet.pinDefalutTextSelectable = textLayer;
    PinWindowRoute::registerInstance(new PinWindowManager);
    QList<PinWindowPixmap *> pins;
    for (int i = 0; i < kTextPins; ++i) {
        QMimeData mime;
        mime.setImageData(captureLikePicture(1920, 1080, i));
        ClipMetaData meta;
        meta.pastePos = QPoint(i * 10, i * 5);
        SetClipMetaDataToMimeData(&mime, &meta);
        pins << qobject_cast<PinWindowPixmap *>(PinWindowRoute::instance()->LoadPinWindowFromMimeData(&mime));
        QCoreApplication::processEvents();
    }
    QElapsedTimer sinceLast;
    sinceLast.start();
    while (sinceLast.elapsed() < kAfterLastPinMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    int recognised = 0;
    for (PinWindowPixmap *pin : pins)
        recognised += pin && pin->getOcrState() == 2 ? 1 : 0;
    std::printf("%.3f %.1f %d\n", processCpuSeconds(), residentMiB(), recognised);
    std::fflush(stdout);
    std::_Exit(0);
}

struct TextPinsFigures
{
    double cpuSeconds = -1;
    double residentMiB = -1;
    int recognised = 0;
};

TextPinsFigures runTextPinsChild(bool textLayer)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--text-pins"), textLayer ? QStringLiteral("on") : QStringLiteral("off")});
    TextPinsFigures figures;
    if (!child.waitForFinished(kAfterLastPinMs + 120000)) {
        child.kill();
        child.waitForFinished();
        return figures;
    }
    const QList<QByteArray> values = child.readAllStandardOutput().trimmed().split(' ');
    if (values.size() == 3) {
        figures.cpuSeconds = values[0].toDouble();
        figures.residentMiB = values[1].toDouble();
        figures.recognised = values[2].toInt();
    }
    return figures;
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
    if (argc == 3 && QByteArray(argv[1]) == "--text-pins")
        return textPinsChild(QByteArray(argv[2]) == "on");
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

    const TextPinsFigures on = runTextPinsChild(true);
    const TextPinsFigures off = runTextPinsChild(false);
    std::printf("%d new 1920x1080 pins, text layer on: %.2f s processor time (%.2f s per pin, target <= 2), "
                "%.0f MiB resident %d s after the last, %d recognised; off: %.2f s, %.0f MiB; resident ratio %.2f "
                "(target <= 1.2)\n",
                kTextPins, on.cpuSeconds, (on.cpuSeconds - off.cpuSeconds) / kTextPins, on.residentMiB,
                kAfterLastPinMs / 1000, on.recognised, off.cpuSeconds, off.residentMiB,
                on.residentMiB / off.residentMiB);
    ThreadWorker::shutdown(60000);
    return 0;
}
