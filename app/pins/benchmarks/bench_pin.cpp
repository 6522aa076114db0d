// What pinning costs the GUI thread:
//  (a) pinning a 3840x2160 capture (the pin action's mime data to a shown
//      pin; the source PNG is written in the background) against
//      QImage::save of the same picture as PNG;
//  (b) restoring 50 stored 1920x1080 pins at start-up against QImageReader
//      decoding their 50 PNG files, measured in the same run;
//  (c) five new 1920x1080 pins of desktop screens (windows, text of several
//      sizes and kinds, photographs) with the text layer on ("Text is
//      selectable by default") and off: processor time of the whole process
//      and its resident memory 30 s after the fifth pin, each mode in a fresh
//      child process of this program; the cost per pin counts only the pins
//      whose text layer was ready (lines found; their text is read on first
//      use). Then the first uses, at the default threads: the pointer over
//      a pin's first line (the time until that line's block is read), then
//      select all on another pin (the time until all its text is read and
//      the processor time that took). ZORBEL_BENCH_SAVE=<folder> saves the pictures.
//  (d) one pin and the first use of its text, on a 1920x1080 desktop and on
//      a dense page (four columns of 44 lines of 13 pt text): the time
//      until its lines are found, the time until the text under the resting
//      pointer is there, then select all, at once or once the rest of the
//      text was read unasked, and the processor time of the whole (pin
//      included) beside tesseract's at one thread, each in a fresh child;
//      medians of 5; the children share a folder of the models' optimised
//      forms, as the program's runs do (ZORBEL_BENCH_MODEL_FORMS=<folder>,
//      empty for none). ZORBEL_BENCH_FIRST_USE_ONLY=1 runs this row alone;
//      ZORBEL_BENCH_VERBOSE=1 prints each run and, run as
//      `bench_pin --first-use desktop [rested]`, the engine's stages.
//  (f) a printed page scanned at 300 dpi (A4, 2479x3508) pinned from its
//      file, Ctrl+A and Ctrl+C at once, as the pin shows: the time from the
//      request to the page's text on the clipboard and the processor time
//      of it, each in a fresh child, beside `tesseract page.png -` at its
//      default threads on the same file in the same run, the two
//      alternating; medians of 3. ZORBEL_BENCH_PAGE_ONLY=1 runs this row alone,
//      ZORBEL_BENCH_VERBOSE=1 prints each run.
//  (e) whole-screen 1920x1080 pins with their text read, one after another:
//      resident memory after the 5th and the 20th as the last reading ends,
//      1 s, 3 s and 12 s later (the models gone), in a child that starts
//      as the program does (two allocator arenas, no GL). Whole-screen pins
//      want a 1920x1080 screen and windows of a real X server:
//        ZORBEL_TEST_XSERVER=xorg-dummy scripts/test-session.sh build/benchmarks/bench_pin --memory-only
// Medians of 10 runs and their ratios are printed.
// Run it pinned: QT_QPA_PLATFORM=offscreen taskset -c 6,7 build/benchmarks/bench_pin

#include "clipmetadata.h"
#include "ocrtextblockitem.h"
#include "ocrtextlayeritem.h"
#include "ocrtextlineitem.h"
#include "pingraphicview.h"
#include "ocrlanguageconfig.h"
#include "zorocrmodels.h"
#include "pindatabase.h"
#include "pinwindowmanager.h"
#include "pinwindowpixmap.h"
#include "threadworker.h"
#include "zorfloattextlayeritem.h"
#include "zorfileutils.h"
#include "zormemoryutils.h"
#include "zorsettings.h"
#include "zorstreamtypes.h"
#include "zorocrprofile_p.h"
#include "zorocrtestpages.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QImageReader>
#include <QMap>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QUrl>
#include <QVector>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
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

// Sentences of plain words, varied by the seed.
class Prose
{
public:
    explicit Prose(int seed) : m_state(quint32(seed) * 2654435761u + 12345u) {}

    QString words(int count)
    {
        static const QStringList kWords = QStringLiteral(
            "the window shows a report of last week with notes about the project budget and the meeting plan "
            "for next month while the team reviews every open item before release including translation "
            "screens settings colours shortcuts printing export backup folders images recordings history")
                                              .split(QLatin1Char(' '));
        QStringList line;
        for (int i = 0; i < count; ++i)
            line << kWords.at(int(next() % quint32(kWords.size())));
        line.first()[0] = line.first().at(0).toUpper();
        return line.join(QLatin1Char(' '));
    }
    int number(int below) { return int(next() % quint32(below)); }

private:
    quint32 next()
    {
        m_state = m_state * 1664525u + 1013904223u;
        return m_state >> 8;
    }
    quint32 m_state;
};

// A photograph's stand-in: soft gradients, blobs and grain, no text.
void paintPicture(QPainter &painter, const QRect &area, int seed)
{
    QLinearGradient sky(area.topLeft(), area.bottomLeft());
    sky.setColorAt(0, QColor::fromHsv((200 + seed * 17) % 360, 120, 230));
    sky.setColorAt(1, QColor::fromHsv((90 + seed * 23) % 360, 140, 120));
    painter.fillRect(area, sky);
    Prose random(seed + 99);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 40; ++i) {
        const int r = 10 + random.number(area.width() / 6);
        painter.setBrush(QColor::fromHsv(random.number(360), 90 + random.number(120), 80 + random.number(170), 150));
        painter.drawEllipse(QPoint(area.left() + random.number(area.width()), area.top() + random.number(area.height())),
                            r, r * 2 / 3);
    }
    for (int i = 0; i < area.width() * area.height() / 40; ++i) {
        const int v = random.number(255);
        painter.fillRect(QRect(area.left() + random.number(area.width()), area.top() + random.number(area.height()), 2, 2),
                         QColor(v, v, v, 40));
    }
}

// A window: frame, title bar with its title, and the client area's rectangle.
QRect paintWindow(QPainter &painter, const QRect &frame, const QString &title, bool dark)
{
    painter.setPen(QColor(120, 120, 120));
    painter.setBrush(dark ? QColor(36, 38, 44) : QColor(252, 252, 252));
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
    painter.fillRect(QRect(frame.left(), frame.top(), frame.width(), 32), dark ? QColor(28, 29, 33) : QColor(226, 228, 232));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(dark ? QColor(220, 220, 220) : QColor(40, 40, 40));
    painter.drawText(QRect(frame.left() + 12, frame.top(), frame.width() - 100, 32), Qt::AlignVCenter | Qt::AlignLeft, title);
    return frame.adjusted(1, 33, -1, -1);
}

void paintLines(QPainter &painter, Prose &prose, const QRect &area, const QString &family, int pixelSize,
                const QColor &ink, int wordsPerLine)
{
    QFont font(family);
    font.setPixelSize(pixelSize);
    painter.setFont(font);
    painter.setPen(ink);
    const int step = pixelSize * 3 / 2;
    for (int y = area.top() + pixelSize; y + 4 < area.bottom(); y += step) {
        const QString text = prose.words(std::max(2, wordsPerLine - prose.number(wordsPerLine / 2 + 1)));
        painter.drawText(QRect(area.left(), y - pixelSize, area.width(), step), Qt::AlignLeft | Qt::AlignVCenter, text);
    }
}

// The kind of 1920x1080 screen users pin: a wallpaper, an editor of small
// monospaced text, a page with a heading, body text and a photograph, a
// file list in small type, a dark terminal, desktop icons and a task bar.
QImage desktopPicture(int w, int h, int seed)
{
    QImage image(w, h, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintPicture(painter, image.rect(), seed);
    Prose prose(seed);
    const QColor ink(30, 30, 30), light(225, 225, 225);
    // Desktop icons with their labels.
    QFont label(QStringLiteral("DejaVu Sans"));
    label.setPixelSize(12);
    for (int i = 0; i < 6; ++i) {
        const QRect icon(28, 30 + i * 96, 48, 48);
        painter.fillRect(icon, QColor::fromHsv((i * 50 + seed * 7) % 360, 160, 220));
        painter.setFont(label);
        painter.setPen(Qt::white);
        painter.drawText(QRect(4, icon.bottom() + 4, 96, 18), Qt::AlignCenter, prose.words(1));
    }
    // An editor of source text.
    const QRect editor = paintWindow(painter, QRect(120, 40, 820, 600), prose.words(3) + QStringLiteral(".txt"), false);
    paintLines(painter, prose, editor.adjusted(12, 8, -12, -8), QStringLiteral("DejaVu Sans Mono"), 13, ink, 9);
    // A page with a heading, body text and a photograph.
    const QRect page = paintWindow(painter, QRect(700, 150, 1100, 780), prose.words(4), false);
    QFont heading(QStringLiteral("DejaVu Serif"));
    heading.setPixelSize(30);
    heading.setBold(true);
    painter.setFont(heading);
    painter.setPen(ink);
    painter.drawText(QRect(page.left() + 30, page.top() + 16, page.width() - 60, 44), Qt::AlignLeft | Qt::AlignVCenter,
                     prose.words(5));
    const QRect photo(page.left() + 30, page.top() + 80, 420, 280);
    paintPicture(painter, photo, seed + 5);
    paintLines(painter, prose, QRect(photo.right() + 24, photo.top(), page.right() - photo.right() - 54, 300),
               QStringLiteral("DejaVu Serif"), 16, ink, 6);
    paintLines(painter, prose, QRect(page.left() + 30, photo.bottom() + 20, page.width() - 60, page.bottom() - photo.bottom() - 30),
               QStringLiteral("DejaVu Serif"), 16, ink, 12);
    // A file list in small type.
    const QRect files = paintWindow(painter, QRect(160, 680, 500, 340), prose.words(2), false);
    paintLines(painter, prose, files.adjusted(10, 6, -10, -6), QStringLiteral("DejaVu Sans"), 12, ink, 5);
    // A dark terminal.
    const QRect terminal = paintWindow(painter, QRect(1380, 20, 520, 300), QStringLiteral("Terminal"), true);
    paintLines(painter, prose, terminal.adjusted(10, 6, -10, -6), QStringLiteral("DejaVu Sans Mono"), 13, light, 6);
    // The task bar.
    painter.fillRect(QRect(0, h - 40, w, 40), QColor(32, 34, 40));
    painter.setFont(label);
    painter.setPen(light);
    for (int i = 0; i < 5; ++i)
        painter.drawText(QRect(60 + i * 180, h - 40, 170, 40), Qt::AlignCenter, prose.words(2));
    painter.drawText(QRect(w - 120, h - 40, 110, 40), Qt::AlignCenter,
                     QStringLiteral("%1:%2").arg(9 + seed).arg(prose.number(60), 2, 10, QLatin1Char('0')));
    return image;
}

// A dense page: four columns of 44 lines of 13 pt (17 px) text over 1920x1080.
QImage densePagePicture(int seed)
{
    QImage image(1920, 1080, QImage::Format_RGB32);
    image.fill(QColor(252, 252, 250));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(17);
    painter.setFont(font);
    painter.setPen(QColor(25, 25, 25));
    Prose prose(seed);
    const QFontMetrics metrics(font);
    constexpr int kColumns = 4, kLines = 44, kPitch = 24, kMargin = 24, kGutter = 36;
    const int columnWidth = (image.width() - 2 * kMargin - (kColumns - 1) * kGutter) / kColumns;
    for (int c = 0; c < kColumns; ++c) {
        for (int row = 0; row < kLines; ++row) {
            QString text = prose.words(9);
            while (metrics.horizontalAdvance(text) > columnWidth)
                text.chop(text.size() - text.lastIndexOf(QLatin1Char(' ')));
            painter.drawText(kMargin + c * (columnWidth + kGutter), 8 + metrics.ascent() + row * kPitch, text);
        }
    }
    return image;
}

double loadAverage()
{
    double load[1] = {-1};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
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
// figures on one line: "<cpu seconds> <resident MiB> <pins ready> <first
// use ms> <first use cpu seconds> <characters read> <pointer block ms>".
void setUpTextPins(bool textLayer)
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
    // As the program does: the models' optimised forms in a cache folder,
    // one for the whole run, made by its first child.
    ZorOcr::setOptimisedModelFolder(qEnvironmentVariable("ZORBEL_BENCH_MODEL_FORMS"));
    PinWindowRoute::registerInstance(new PinWindowManager);
}

int textPinsChild(bool textLayer)
{
    setUpTextPins(textLayer);
    QList<PinWindowPixmap *> pins;
    for (int i = 0; i < kTextPins; ++i) {
        QMimeData mime;
        mime.setImageData(desktopPicture(1920, 1080, i));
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
    const double cpu = processCpuSeconds();
    const double resident = residentMiB();
    // First (its models not loaded since the pins' own readings): the
    // pointer comes over a pin's first line, whose block is read before the
    // rest.
    double pointerMs = -1;
    PinWindowPixmap *hovered = pins.size() > 1 ? pins.at(1) : nullptr;
    if (textLayer && hovered && hovered->getOcrState() == 2 && hovered->textLayer()
        && hovered->textLayer()->recognitionItem() && !hovered->textLayer()->recognitionItem()->blockItems().isEmpty()) {
        const OcrTextLineItem *line =
            hovered->textLayer()->recognitionItem()->blockItems().first()->lineItems().first();
        QWidget *viewport = hovered->view()->viewport();
        const QPoint at = hovered->view()->mapFromScene(line->sceneBoundingRect().center());
        QElapsedTimer pointer;
        pointer.start();
        QMouseEvent move(QEvent::MouseMove, at, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &move);
        while ((!hovered->textLayer() || hovered->textLayer()->getAllText(ZorOcr::Auto).trimmed().isEmpty())
               && pointer.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(2);
        }
        pointerMs = pointer.nsecsElapsed() / 1e6;
        // The rest of its text, before the next figure is taken.
        while ((hovered->isReadingText() || hovered->isTextUnread()) && pointer.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(2);
        }
    }
    double firstUseMs = -1, firstUseCpu = -1;
    int characters = 0;
    // Then all text of another pin.
    PinWindowPixmap *used = pins.isEmpty() ? nullptr : pins.first();
    if (textLayer && used && used->getOcrState() == 2) {
        const double before = processCpuSeconds();
        QElapsedTimer firstUse;
        firstUse.start();
        used->selectAllText();
        // Polled with a rest between the looks: a busy wait would take one
        // of the processors the reading runs on.
        while ((used->isReadingText() || used->isTextUnread()) && firstUse.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(2);
        }
        firstUseMs = firstUse.nsecsElapsed() / 1e6;
        firstUseCpu = processCpuSeconds() - before;
        characters = used->textLayer() ? used->textLayer()->getAllText(ZorOcr::Auto).size() : 0;
    }
    std::printf("%.3f %.1f %d %.1f %.3f %d %.1f\n", cpu, resident, recognised, firstUseMs, firstUseCpu, characters,
                pointerMs);
    std::fflush(stdout);
    std::_Exit(0);
}

// The engine's stage times by kind (detection, layout, recognition), summed
// over the threads they ran on, from the moment the sink is installed.
class StageTotals
{
public:
    void install()
    {
        ZorOcr::setStageSink([this](const ZorOcr::StageTime &time) {
            const QByteArray stage(time.stage);
            const int kind = stage.startsWith("detection") ? 0 : stage.startsWith("layout") ? 1 : 2;
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_ms[kind] += time.ms;
            // The detection's tiles run inside its "detection model", on
            // the calling thread among others: its processor time is that
            // of the stages within it. A batch's line inputs and decoding
            // run inside its "recognition: batches", on its thread: counted
            // there. The thread's clock to the nanosecond: the user and
            // system split is the scheduler's ticks, which gave a line's
            // 0.1 ms decoding 4 ms now and then (105-172 ms for 8.8 ms).
            if (stage != "detection model" && stage != "recognition: line inputs" && stage != "recognition: decoding")
                m_cpuMs[kind] += time.cpuMs;
            Stage &named = m_stages[stage];
            named.calls += 1;
            named.ms += time.ms;
            named.cpuMs += time.cpuMs;
            named.systemMs += time.systemMs;
            named.faults += time.minorFaults;
            named.columns += qint64(time.lines) * time.width;
        });
    }
    // Each stage's calls, time, processor time, kernel time and page faults,
    // a line each on the error stream.
    void printStages()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_stages.cbegin(); it != m_stages.cend(); ++it)
            std::fprintf(stderr,
                         "stage %-36s %4d calls %8.1f ms %8.1f ms processor (%6.1f kernel) %7ld faults %7lld columns\n",
                         it.key().constData(), it->calls, it->ms, it->cpuMs, it->systemMs, it->faults,
                         static_cast<long long>(it->columns));
    }
    double ms(int kind)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_ms[kind];
    }
    // Processor time of the kind's stages, on every thread they ran on.
    double cpuMs(int kind)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_cpuMs[kind];
    }

private:
    struct Stage
    {
        int calls = 0;
        double ms = 0, cpuMs = 0, systemMs = 0;
        long faults = 0;
        qint64 columns = 0; // recognition: the model's input columns
    };
    std::mutex m_mutex;
    QMap<QByteArray, Stage> m_stages;
    double m_ms[3] = {0, 0, 0};
    double m_cpuMs[3] = {0, 0, 0};
};

// Processor seconds of the process in the kernel.
double kernelCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
}

// Page faults of the process so far.
long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

void waitWithEvents(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(5);
    }
}

// Waits, polling with rests, until done() holds or a minute has passed: a
// busy wait would take one of the processors the reading runs on.
bool waitUntil(const std::function<bool()> &done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 60000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

// One pin and the first use of its text, in a child of its own: the pin
// finds its lines, the pointer comes to rest over a line in the middle of
// the picture (the time until that line's text is there), then select all
// (until all is read). Prints "<lines found ms> <pointer ms> <all read ms>
// <processor seconds of the whole> <characters>".
int firstUseChild(const QByteArray &picture, bool rested)
{
    setUpTextPins(true);
    StageTotals stages;
    stages.install();
    const QImage image = picture == "dense" ? densePagePicture(0) : desktopPicture(1920, 1080, 0);
    const double cpuBefore = processCpuSeconds();
    const double kernelBefore = kernelCpuSeconds();
    const long faultsBefore = minorFaults();
    QElapsedTimer clock;
    clock.start();
    QMimeData mime;
    mime.setImageData(image);
    ClipMetaData meta;
    SetClipMetaDataToMimeData(&mime, &meta);
    auto *pin = qobject_cast<PinWindowPixmap *>(PinWindowRoute::instance()->LoadPinWindowFromMimeData(&mime));
    // The pointer is over the new pin, as it is after a capture is pinned.
    if (pin)
        QCursor::setPos(pin->frameGeometry().center());
    waitUntil([pin] { return pin && pin->getOcrState() == 2 && pin->textLayer() && pin->textLayer()->recognitionItem(); });
    const double foundMs = clock.nsecsElapsed() / 1e6;
    const double cpuFound = processCpuSeconds() - cpuBefore;
    double cpuPointer = cpuFound;
    double pointerMs = -1, allMs = -1, pointerRecognitionMs = -1;
    int characters = 0;
    if (pin && pin->getOcrState() == 2 && pin->textLayer() && pin->textLayer()->recognitionItem()) {
        // The line nearest the picture's middle.
        const OcrTextLineItem *line = nullptr;
        double nearest = 1e18;
        const QPointF middle = pin->view()->mapToScene(pin->view()->viewport()->rect().center());
        for (const OcrTextBlockItem *block : pin->textLayer()->recognitionItem()->blockItems()) {
            for (const OcrTextLineItem *candidate : block->lineItems()) {
                const QPointF d = candidate->sceneBoundingRect().center() - middle;
                if (QPointF::dotProduct(d, d) < nearest) {
                    nearest = QPointF::dotProduct(d, d);
                    line = candidate;
                }
            }
        }
        QWidget *viewport = pin->view()->viewport();
        const QPoint at = pin->view()->mapFromScene(line->sceneBoundingRect().center());
        const double recognitionBefore = stages.ms(2);
        QElapsedTimer pointer;
        pointer.start();
        QMouseEvent move(QEvent::MouseMove, at, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &move);
        waitUntil([pin] { return pin->textLayer() && !pin->textLayer()->getAllText(ZorOcr::Auto).trimmed().isEmpty(); });
        pointerMs = pointer.nsecsElapsed() / 1e6;
        pointerRecognitionMs = stages.ms(2) - recognitionBefore;
        cpuPointer = processCpuSeconds() - cpuBefore;
        // Rested: the user reads a moment before select all; the rest of the
        // text is read meanwhile, unasked.
        if (rested)
            waitUntil([pin] { return !pin->isReadingText() && !pin->isTextUnread(); });
        QElapsedTimer all;
        all.start();
        pin->selectAllText();
        waitUntil([pin] { return !pin->isReadingText() && !pin->isTextUnread(); });
        allMs = all.nsecsElapsed() / 1e6;
        characters = pin->textLayer() ? pin->textLayer()->getAllText(ZorOcr::Auto).size() : 0;
    }
    std::printf("%.1f %.1f %.1f %.3f %d %.1f %.3f %.3f %.3f %.3f %.3f %.3f\n", foundMs, pointerMs, allMs,
                processCpuSeconds() - cpuBefore, characters, pointerRecognitionMs, cpuFound, cpuPointer,
                kernelCpuSeconds() - kernelBefore, stages.cpuMs(0) / 1e3, stages.cpuMs(1) / 1e3, stages.cpuMs(2) / 1e3);
    std::fflush(stdout);
    if (qEnvironmentVariableIsSet("ZORBEL_BENCH_VERBOSE")) {
        stages.printStages();
        std::fprintf(stderr, "process: %ld page faults since the pin\n", minorFaults() - faultsBefore);
    }
    std::_Exit(0);
}

// The share of the truth's lines found, blanks aside, in the text read.
double shareOfLinesRead(QString text, const QStringList &truth)
{
    text.remove(QLatin1Char(' ')).remove(QLatin1Char('\n'));
    int found = 0;
    for (QString line : truth)
        found += text.contains(line.remove(QLatin1Char(' '))) ? 1 : 0;
    return truth.isEmpty() ? 0.0 : double(found) / truth.size();
}

ZorOcrTestPages::Page printedPage()
{
    return ZorOcrTestPages::documentPage({QStringLiteral("DejaVu Sans"), 10, 1, 300});
}

// The child of row (f): the page's file pinned, Ctrl+A and Ctrl+C as the pin
// shows. Prints "<ms to the text on the clipboard> <processor seconds>
// <share of the page's lines on the clipboard> <detection ms> <layout ms>
// <recognition ms>", the stages' times summed over the threads they ran on.
int pageCopyChild(const QString &file)
{
    setUpTextPins(true);
    gSet.systemCopyTextConfirmation = 0; // the copy goes to the clipboard directly
    QApplication::clipboard()->setText(QStringLiteral("old"));
    StageTotals stages;
    stages.install();
    const double cpuBefore = processCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(file)});
    PinWindowPixmap *pin = nullptr;
    PinWindowRoute::instance()->LoadPinWindowFromMimeDataThen(&mime, [&pin](QWidget *made) {
        pin = qobject_cast<PinWindowPixmap *>(made);
        if (!pin)
            return;
        pin->selectAllText();
        pin->actionCopy()->trigger();
    });
    const bool copied = waitUntil([] { return QApplication::clipboard()->text() != QLatin1String("old"); });
    const double ms = clock.nsecsElapsed() / 1e6;
    std::printf("%.1f %.3f %.3f %.1f %.1f %.1f\n", copied ? ms : -1.0, processCpuSeconds() - cpuBefore,
                shareOfLinesRead(QApplication::clipboard()->text(), printedPage().truth), stages.ms(0), stages.ms(1),
                stages.ms(2));
    std::fflush(stdout);
    std::_Exit(0);
}

// Processor seconds of the children waited for so far.
double childrenCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Processor seconds and milliseconds of `tesseract <file> -` at `threads`
// (0: its default); false when it could not read the file.
bool tesseractRun(const QString &file, int threads, double *cpuSeconds, double *ms, QString *text = nullptr)
{
    QProcess tesseract;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (threads > 0)
        environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QString::number(threads));
    else
        environment.remove(QStringLiteral("OMP_THREAD_LIMIT"));
    tesseract.setProcessEnvironment(environment);
    const double cpuBefore = childrenCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    tesseract.start(QStringLiteral("tesseract"), {file, QStringLiteral("-")});
    if (!tesseract.waitForFinished(180000) || tesseract.exitCode() != 0) {
        tesseract.kill();
        tesseract.waitForFinished();
        return false;
    }
    *ms = clock.nsecsElapsed() / 1e6;
    *cpuSeconds = childrenCpuSeconds() - cpuBefore;
    if (text)
        *text = QString::fromUtf8(tesseract.readAllStandardOutput());
    return true;
}

// Row (f).
void printPageCopy()
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("page.png"));
    const ZorOcrTestPages::Page page = printedPage();
    if (!page.image.save(file)) {
        std::printf("a 300 dpi page pinned from its file: cannot write the page\n");
        return;
    }
    std::vector<double> ours, oursCpu, theirs, theirsCpu, detection, layout, recognition;
    double share = 0, theirShare = 0;
    for (int run = 0; run <= 3; ++run) { // run 0 warms both up: their files come from the disk
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--page-copy"), file});
        if (!child.waitForFinished(180000)) {
            child.kill();
            child.waitForFinished();
            continue;
        }
        const QList<QByteArray> values = child.readAllStandardOutput().trimmed().split(' ');
        double theirMs = 0, theirCpuSeconds = 0;
        QString theirText;
        if (!tesseractRun(file, 0, &theirCpuSeconds, &theirMs, &theirText)) {
            std::printf("a 300 dpi page pinned from its file: tesseract did not read it\n");
            return;
        }
        if (run == 0 || values.size() != 6 || values[0].toDouble() < 0)
            continue;
        ours.push_back(values[0].toDouble());
        oursCpu.push_back(values[1].toDouble());
        share = values[2].toDouble();
        detection.push_back(values[3].toDouble());
        layout.push_back(values[4].toDouble());
        recognition.push_back(values[5].toDouble());
        theirs.push_back(theirMs);
        theirsCpu.push_back(theirCpuSeconds);
        theirShare = shareOfLinesRead(theirText, page.truth);
        if (qEnvironmentVariableIsSet("ZORBEL_BENCH_VERBOSE"))
            std::fprintf(stderr, "page run %d: ours %.0f ms (%.2f s processor time), tesseract %.0f ms\n", run,
                         ours.back(), oursCpu.back(), theirMs);
    }
    if (ours.empty() || theirs.empty()) {
        std::printf("a 300 dpi page pinned from its file, Ctrl+A, Ctrl+C: no figures\n");
        return;
    }
    const double ratio = median(ours) / median(theirs);
    const QString missed = QStringLiteral("; missed: its reading took detection %1 ms, layout %2 ms, recognition "
                                          "%3 ms (summed over their threads)")
                               .arg(median(detection), 0, 'f', 0)
                               .arg(median(layout), 0, 'f', 0)
                               .arg(median(recognition), 0, 'f', 0);
    std::printf("a 300 dpi page pinned from its file, Ctrl+A, Ctrl+C at once: its text on the clipboard %.0f ms after "
                "the request, %.2f s processor time, %.0f %% of its lines; tesseract at its default threads %.0f ms, "
                "%.2f s processor time, %.0f %% of its lines; ratio %.2f (target <= 1.0)%s\n",
                median(ours), median(oursCpu), 100 * share, median(theirs), median(theirsCpu), 100 * theirShare, ratio,
                ratio <= 1.0 ? "" : qPrintable(missed));
    std::fflush(stdout);
}

constexpr int kMemoryPinCounts[] = {5, 20};

// The child of row (e): whole-screen 1920x1080 pins with the text layer on,
// their lines found and all their text read (select all), one after
// another; after the 5th and the 20th the resident memory as the last
// reading ends and 1 s, 3 s and 12 s later: "<pins> <MiB> <MiB> <MiB> <MiB>"
// a line each.
int memoryPinsChild()
{
    setUpTextPins(true);
    QList<PinWindowPixmap *> pins;
    for (int count : kMemoryPinCounts) {
        while (pins.size() < count) {
            QMimeData mime;
            mime.setImageData(desktopPicture(1920, 1080, pins.size()));
            ClipMetaData meta;
            meta.pastePos = QPoint(0, 0);
            SetClipMetaDataToMimeData(&mime, &meta);
            auto *pin = qobject_cast<PinWindowPixmap *>(PinWindowRoute::instance()->LoadPinWindowFromMimeData(&mime));
            if (!pin)
                return 1;
            pins << pin;
            waitUntil([&] { return pin->getOcrState() >= 2; });
            if (pin->getOcrState() == 2) {
                pin->selectAllText();
                waitUntil([&] { return !pin->isReadingText() && !pin->isTextUnread(); });
            }
        }
        const double atEnd = residentMiB();
        waitWithEvents(1000);
        const double afterOne = residentMiB();
        waitWithEvents(2000);
        const double afterThree = residentMiB();
        // The recognition's models go after ten idle seconds.
        waitWithEvents(9000);
        std::printf("%d %.1f %.1f %.1f %.1f\n", count, atEnd, afterOne, afterThree, residentMiB());
        std::fflush(stdout);
    }
    std::_Exit(0);
}

struct TextPinsFigures
{
    double cpuSeconds = -1;
    double residentMiB = -1;
    int recognised = 0;
    double firstUseMs = -1;
    double firstUseCpuSeconds = -1;
    int charactersRead = 0;
    double pointerBlockMs = -1;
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
    if (values.size() == 7) {
        figures.cpuSeconds = values[0].toDouble();
        figures.residentMiB = values[1].toDouble();
        figures.recognised = values[2].toInt();
        figures.firstUseMs = values[3].toDouble();
        figures.firstUseCpuSeconds = values[4].toDouble();
        figures.charactersRead = values[5].toInt();
        figures.pointerBlockMs = values[6].toDouble();
    }
    return figures;
}

// Row (d): pin + first use of each picture, medians of kFirstUseRounds
// children, beside tesseract's processor time at one thread on the same
// picture (run after each child): select all at once after the text under
// the pointer, and after a rest in which the rest of the text is read
// unasked.
constexpr int kFirstUseRounds = 5;

struct FirstUseFigures
{
    std::vector<double> found, pointer, all, cpu, pointerRecognition, cpuFound, cpuPointer, kernel, detection, layout,
        recognition;
    int characters = 0;
};

FirstUseFigures runFirstUse(const char *picture, bool rested, const QString &file, std::vector<double> &theirCpu)
{
    FirstUseFigures figures;
    for (int run = 0; run < kFirstUseRounds; ++run) {
        QProcess child;
        QStringList arguments{QStringLiteral("--first-use"), QString::fromLatin1(picture)};
        if (rested)
            arguments << QStringLiteral("rested");
        child.start(QCoreApplication::applicationFilePath(), arguments);
        if (!child.waitForFinished(180000)) {
            child.kill();
            child.waitForFinished();
            continue;
        }
        const QList<QByteArray> values = child.readAllStandardOutput().trimmed().split(' ');
        double theirs = 0, theirMs = 0;
        if (tesseractRun(file, 1, &theirs, &theirMs))
            theirCpu.push_back(theirs);
        if (values.size() != 12)
            continue;
        figures.found.push_back(values[0].toDouble());
        figures.pointer.push_back(values[1].toDouble());
        figures.all.push_back(values[2].toDouble());
        figures.cpu.push_back(values[3].toDouble());
        figures.characters = values[4].toInt();
        figures.pointerRecognition.push_back(values[5].toDouble());
        figures.cpuFound.push_back(values[6].toDouble());
        figures.cpuPointer.push_back(values[7].toDouble() - values[6].toDouble());
        figures.kernel.push_back(values[8].toDouble());
        figures.detection.push_back(values[9].toDouble());
        figures.layout.push_back(values[10].toDouble());
        figures.recognition.push_back(values[11].toDouble());
        if (qEnvironmentVariableIsSet("ZORBEL_BENCH_VERBOSE"))
            std::fprintf(stderr, "first use of %s%s, run %d: %s; tesseract %.2f s\n", picture, rested ? " (rested)" : "",
                         run, values.join(' ').constData(), theirs);
    }
    return figures;
}

// Where the processor time of a first use went, for a missed target: the
// part over tesseract's, by step and by kind.
QString firstUseShare(const FirstUseFigures &f, double tesseractCpu, const char *selectAll)
{
    const double cpu = median(f.cpu);
    return QStringLiteral(" (missed by %1 s, %2 of tesseract's: the pin until its lines were found took %3 s, the "
                          "text under the pointer %4 s, %5 %6 s; by kind: the engine's detection %7 s, layout %8 s, "
                          "recognition %9 s (the model runs, their lines' inputs and decoding, the sessions its workers make), outside the engine %10 s "
                          "(start-up, the models' sessions, the pin and its text layer); the kernel %11 s of all)")
        .arg(cpu - tesseractCpu, 0, 'f', 2)
        .arg(tesseractCpu > 0 ? (cpu - tesseractCpu) / tesseractCpu : 0.0, 0, 'f', 2)
        .arg(median(f.cpuFound), 0, 'f', 2)
        .arg(median(f.cpuPointer), 0, 'f', 2)
        .arg(QString::fromLatin1(selectAll))
        .arg(cpu - median(f.cpuFound) - median(f.cpuPointer), 0, 'f', 2)
        .arg(median(f.detection), 0, 'f', 2)
        .arg(median(f.layout), 0, 'f', 2)
        .arg(median(f.recognition), 0, 'f', 2)
        .arg(cpu - median(f.detection) - median(f.layout) - median(f.recognition), 0, 'f', 2)
        .arg(median(f.kernel), 0, 'f', 2);
}

void printFirstUse(const char *picture, const char *description)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("picture.png"));
    (QByteArray(picture) == "dense" ? densePagePicture(0) : desktopPicture(1920, 1080, 0)).save(file);
    std::vector<double> theirCpu;
    const FirstUseFigures atOnce = runFirstUse(picture, false, file, theirCpu);
    const FirstUseFigures rested = runFirstUse(picture, true, file, theirCpu);
    if (atOnce.cpu.empty() || rested.cpu.empty()) {
        std::printf("pin + first use of %s: no figures\n", description);
        return;
    }
    const double tesseractCpu = theirCpu.empty() ? -1 : median(theirCpu);
    const QString pointerMissed =
        median(atOnce.pointer) <= 300
            ? QString()
            : QStringLiteral(" (missed: recognition %1 ms of it, the rest outside the engine's stages)")
                  .arg(median(atOnce.pointerRecognition), 0, 'f', 0);
    const auto ratio = [tesseractCpu](const FirstUseFigures &f) {
        return tesseractCpu > 0 ? median(f.cpu) / tesseractCpu : -1.0;
    };
    const auto missed = [&](const FirstUseFigures &f, const char *selectAll) {
        return ratio(f) >= 0 && ratio(f) <= 1.0 ? QString() : firstUseShare(f, tesseractCpu, selectAll);
    };
    std::printf("pin + first use of %s (load %.1f): lines found in %.0f ms, the text under the pointer in %.0f ms "
                "(target <= 300)%s; select all at once read in %.0f ms more, %.2f s processor time in all, %.2f of "
                "tesseract's %.2f s at one thread on the same picture (target <= 1.0)%s; select all after the rest "
                "was read unasked (one thread, the lowest priority): %.2f s processor time in all, %.2f of "
                "tesseract's (target <= 1.0)%s; %d characters\n",
                description, loadAverage(), median(atOnce.found), median(atOnce.pointer), qPrintable(pointerMissed),
                median(atOnce.all), median(atOnce.cpu), ratio(atOnce), tesseractCpu,
                qPrintable(missed(atOnce, "select all at once the rest")), median(rested.cpu), ratio(rested),
                qPrintable(missed(rested, "the rest read unasked and select all")), atOnce.characters);
    std::fflush(stdout);
}

// Row (e), in a child of its own.
void printMemoryPins()
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--memory-pins")});
    if (!child.waitForFinished(20 * 120000)) {
        child.kill();
        child.waitForFinished();
    }
    for (const QByteArray &line : child.readAllStandardOutput().trimmed().split('\n')) {
        const QList<QByteArray> values = line.split(' ');
        if (values.size() != 5)
            continue;
        std::printf("%s whole-screen 1920x1080 pins, their text read: %s MiB resident as the last reading ends, %s MiB "
                    "1 s later, %s MiB 3 s later, %s MiB 12 s later (peer: 207 MiB at 5 pins, 453 MiB at 20)\n",
                    values[0].constData(), values[1].constData(), values[2].constData(), values[3].constData(),
                    values[4].constData());
    }
}


// Where the pin's time goes, by the program's own log: the time before each
// line it writes while the pin is made, the longest named.
class PinLogSteps
{
public:
    void start()
    {
        s_self = this;
        m_steps.clear();
        m_clock.start();
        m_last = 0;
        m_previous = qInstallMessageHandler(&PinLogSteps::record);
    }
    void stop()
    {
        qInstallMessageHandler(m_previous);
        m_steps.append({m_clock.nsecsElapsed() / 1e6 - m_last, QStringLiteral("the end of the call")});
        s_self = nullptr;
    }
    QString longest(int count) const
    {
        QVector<QPair<double, QString>> sorted = m_steps;
        std::sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
        QStringList named;
        for (int i = 0; i < std::min(count, int(sorted.size())); ++i)
            named << QStringLiteral("%1 ms before \"%2\"").arg(sorted[i].first, 0, 'f', 1).arg(sorted[i].second.left(90));
        return named.join(QStringLiteral(", "));
    }

private:
    static void record(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        if (!s_self)
            return;
        const double now = s_self->m_clock.nsecsElapsed() / 1e6;
        s_self->m_steps.append({now - s_self->m_last, message});
        s_self->m_last = now;
    }
    static inline PinLogSteps *s_self = nullptr;
    QElapsedTimer m_clock;
    double m_last = 0;
    QVector<QPair<double, QString>> m_steps;
    QtMessageHandler m_previous = nullptr;
};
} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    // The children share the parent's folder of optimised model forms;
    // ZORBEL_BENCH_MODEL_FORMS= (empty) keeps none.
    if (!qEnvironmentVariableIsSet("ZORBEL_BENCH_MODEL_FORMS"))
        qputenv("ZORBEL_BENCH_MODEL_FORMS", (home.path() + QStringLiteral("/cache/models")).toUtf8());
    if (argc == 2 && QByteArray(argv[1]) == "--memory-pins") {
        // As the program starts: two allocator arenas, widgets painted
        // without GL.
        LimitAllocatorArenas();
        QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
    }
    QApplication app(argc, argv);
    initQVariantUtils();
    if (argc == 3 && QByteArray(argv[1]) == "--text-pins")
        return textPinsChild(QByteArray(argv[2]) == "on");
    if (argc == 3 && QByteArray(argv[1]) == "--first-use")
        return firstUseChild(QByteArray(argv[2]), false);
    if (argc == 4 && QByteArray(argv[1]) == "--first-use")
        return firstUseChild(QByteArray(argv[2]), QByteArray(argv[3]) == "rested");
    if (argc == 3 && QByteArray(argv[1]) == "--page-copy")
        return pageCopyChild(QString::fromLocal8Bit(argv[2]));
    if (qEnvironmentVariableIsSet("ZORBEL_BENCH_PAGE_ONLY")) {
        printPageCopy();
        ThreadWorker::shutdown(60000);
        return 0;
    }
    // ZORBEL_BENCH_FIRST_USE_ONLY=1: row (d) alone.
    if (qEnvironmentVariableIsSet("ZORBEL_BENCH_FIRST_USE_ONLY")) {
        printFirstUse("desktop", "a 1920x1080 desktop");
        printFirstUse("dense", "a dense page (four columns of 44 lines of 13 pt text)");
        ThreadWorker::shutdown(60000);
        return 0;
    }
    if (argc == 2 && QByteArray(argv[1]) == "--memory-pins")
        return memoryPinsChild();
    if (argc == 2 && QByteArray(argv[1]) == "--memory-only") {
        printMemoryPins();
        return 0;
    }
    PinWindowRoute::registerInstance(new PinWindowManager);

    std::vector<double> pinTimes;
    std::vector<double> saveTimes;
    PinLogSteps steps;
    for (int run = 0; run < kRuns; ++run) {
        const QImage capture = captureLikePicture(3840, 2160, run);
        QMimeData mime;
        mime.setImageData(capture);
        ClipMetaData meta;
        meta.pastePos = QPoint(0, 0);
        SetClipMetaDataToMimeData(&mime, &meta);
        QWidget *pin = nullptr;
        steps.start();
        pinTimes.push_back(elapsedMs([&] { pin = PinWindowRoute::instance()->LoadPinWindowFromMimeData(&mime); }));
        steps.stop();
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
    const QString pinMissed = QStringLiteral("; missed: the longest steps of the last run, by the program's own log: ")
                              + steps.longest(3);
    std::printf("pin 3840x2160 capture: %.1f ms (GUI thread), QImage::save PNG: %.1f ms, ratio %.3f (target <= 0.3)%s\n",
                pinMs, saveMs, pinMs / saveMs, pinMs / saveMs <= 0.3 ? "" : qPrintable(pinMissed));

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
    // The windows' own part: as many stored pins of tiny pictures, restored
    // the same way.
    {
        auto *manager = new PinWindowManager;
        PinWindowRoute::registerInstance(manager);
        manager->initPinWindow();
        for (QWidget *pin : PinWindowRoute::instance()->pinWindowList())
            PinWindowRoute::instance()->destoryPinNoConfirm(pin);
        settle();
        for (int i = 0; i < kStoredPins; ++i) {
            QMimeData mime;
            mime.setImageData(captureLikePicture(48, 27, i));
            ClipMetaData meta;
            meta.pastePos = QPoint(i * 10, i * 5);
            SetClipMetaDataToMimeData(&mime, &meta);
            PinWindowRoute::instance()->LoadPinWindowFromMimeData(&mime);
        }
        settle();
        PinWindowRoute::release();
    }
    std::vector<double> windowTimes;
    for (int run = 0; run < 3; ++run) {
        auto *manager = new PinWindowManager;
        PinWindowRoute::registerInstance(manager);
        windowTimes.push_back(elapsedMs([&] { manager->initPinWindow(); }));
        PinWindowRoute::release();
        QCoreApplication::processEvents();
    }
    const double windowsMs = median(windowTimes);
    const double restoreRatio = restoreMs / decodeMs;
    std::printf("restore %d stored 1920x1080 pins: %.1f ms, QImageReader decoding their PNGs: %.1f ms, ratio %.3f "
                "(target <= 1.5); %d pins of 48x27 pictures restore in %.1f ms (%.2f of the decoding)%s\n",
                kStoredPins, restoreMs, decodeMs, restoreRatio, kStoredPins, windowsMs, windowsMs / decodeMs,
                restoreRatio <= 1.5 ? ""
                                    : qPrintable(QStringLiteral("; missed: the windows themselves take %1 of the "
                                                                "decoding, the pictures %2, decoded on the processors "
                                                                "this run shares (load %3 on %4)")
                                                     .arg(windowsMs / decodeMs, 0, 'f', 2)
                                                     .arg((restoreMs - windowsMs) / decodeMs, 0, 'f', 2)
                                                     .arg(loadAverage(), 0, 'f', 1)
                                                     .arg(QThread::idealThreadCount())));

    if (qEnvironmentVariableIsSet("ZORBEL_BENCH_SAVE")) {
        for (int i = 0; i < kTextPins; ++i)
            desktopPicture(1920, 1080, i).save(QStringLiteral("%1/bench-pin-desktop-%2.png").arg(qEnvironmentVariable("ZORBEL_BENCH_SAVE")).arg(i));
    }
    const TextPinsFigures on = runTextPinsChild(true);
    const TextPinsFigures off = runTextPinsChild(false);
    // Only pins whose text layer is ready count: a pin still reading when
    // the time is up has not paid its whole cost yet.
    std::printf("%d new 1920x1080 desktop pins, text layer on: %.2f s processor time, %d of %d ready (%s s per pin "
                "ready, target <= 2), %.0f MiB resident %d s after the last; off: %.2f s, %.0f MiB; resident ratio "
                "%.2f (target <= 1.2)\n",
                kTextPins, on.cpuSeconds, on.recognised, kTextPins,
                on.recognised > 0 ? qPrintable(QString::number((on.cpuSeconds - off.cpuSeconds) / on.recognised, 'f', 2))
                                  : "no pin",
                on.residentMiB, kAfterLastPinMs / 1000, off.cpuSeconds, off.residentMiB,
                on.residentMiB / off.residentMiB);
    std::printf("first use of a pin's text: the pointer over a line, its block read in %.0f ms (models loaded anew); "
                "select all on another pin, all read in %.0f ms, %.2f s processor time, %d characters\n",
                on.pointerBlockMs, on.firstUseMs, on.firstUseCpuSeconds, on.charactersRead);
    printFirstUse("desktop", "a 1920x1080 desktop");
    printFirstUse("dense", "a dense page (four columns of 44 lines of 13 pt text)");
    printPageCopy();
    printMemoryPins();
    ThreadWorker::shutdown(60000);
    return 0;
}
