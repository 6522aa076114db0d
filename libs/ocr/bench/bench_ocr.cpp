// Milliseconds per image and character error rate of our detection +
// recognition and of Tesseract 5 on one fixed set of 20 rendered pages
// (1280x720, several fonts and sizes, dark-on-light and light-on-dark).
//
//   ZORBEL_OCR_THREADS=1 build/benchmarks/bench_ocr
//   ZORBEL_OCR_THREADS=$(nproc) build/benchmarks/bench_ocr
//
// Both engines get the same thread count: ZORBEL_OCR_THREADS (default: the
// CPUs this process may use) for ONNX Runtime's pool, and OMP_THREAD_LIMIT
// for Tesseract, whose OpenMP runtime reads it only at start-up, so the
// program starts itself again with it set.

#include "zorocrtesttext.h"

#include <benchmark/benchmark.h>
#include <tesseract/baseapi.h>

#include <QFile>
#include <QGuiApplication>

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

struct Page
{
    QImage image;
    QString truth; // lines joined by "\n"
};

const QStringList &sentences()
{
    static const QStringList lines{
        "The quick brown fox jumps over the lazy dog",
        "Pin 2024 hello",
        "Screenshots can be pinned to the screen",
        "Invoice 4711 due on 12 March 2025",
        "Press Ctrl+Shift+A to capture a region",
        "Version 3.14 released with 27 fixes",
        "Meeting moved to room B at 10:30",
        "Total amount: 1,280.50 EUR",
        "Recognised text stays on your computer",
        "Sphinx of black quartz, judge my vow",
        "Open the settings window to change keys",
        "Call 555 0199 before Friday",
        "Download complete: 98 files, 0 errors",
        "Pack my box with five dozen liquor jugs",
    };
    return lines;
}

const std::vector<Page> &pages()
{
    static const std::vector<Page> set = [] {
        const QStringList families{ "DejaVu Sans", "DejaVu Serif", "Noto Sans", "Noto Serif", "DejaVu Sans Mono" };
        const int sizes[] = { 22, 28, 34, 40 };
        std::vector<Page> out;
        for (int i = 0; i < 20; ++i) {
            ZorOcrTestText::Style style;
            style.family = families.at(i % families.size());
            style.pixelSize = sizes[i % 4];
            if (i % 2 == 1) {
                style.ink = QColor(235, 235, 235);
                style.paper = QColor(36, 40, 48);
            } else {
                style.ink = QColor(20, 20, 20);
                style.paper = QColor(252, 252, 248);
            }
            const int count = std::min(6, 640 / (2 * style.pixelSize));
            QStringList lines;
            for (int k = 0; k < count; ++k)
                lines << sentences().at((i * 3 + k) % sentences().size());
            out.push_back({ ZorOcrTestText::render(lines, style), lines.join('\n') });
        }
        return out;
    }();
    return set;
}

int benchThreads()
{
    bool ok = false;
    const int wanted = qEnvironmentVariableIntValue("ZORBEL_OCR_THREADS", &ok);
    cpu_set_t set;
    CPU_ZERO(&set);
    const int allowed = sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set) : 1;
    return ok && wanted > 0 ? std::min(wanted, allowed) : allowed;
}

double residentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? double(fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE)) / 1048576.0 : -1;
}

int editDistance(const QString &a, const QString &b)
{
    std::vector<int> row(size_t(b.size()) + 1);
    for (int j = 0; j <= b.size(); ++j)
        row[size_t(j)] = j;
    for (int i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = i;
        for (int j = 1; j <= b.size(); ++j) {
            const int above = row[size_t(j)];
            row[size_t(j)] = std::min({ above + 1, row[size_t(j) - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1) });
            diagonal = above;
        }
    }
    return row[size_t(b.size())];
}

// Lines without surrounding blanks, empty lines dropped, joined by "\n".
QString normalised(const QString &text)
{
    QStringList lines;
    for (const QString &line : text.split('\n')) {
        const QString simple = line.simplified();
        if (!simple.isEmpty())
            lines << simple;
    }
    return lines.join('\n');
}

template <typename Reader>
void runPages(benchmark::State &state, const char *label, Reader read)
{
    const std::vector<Page> &set = pages();
    std::vector<QString> outputs(set.size());
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (size_t i = 0; i < set.size(); ++i)
            outputs[i] = read(set[i].image);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    int errors = 0, characters = 0;
    for (size_t i = 0; i < set.size(); ++i) {
        const QString read = normalised(outputs[i]);
        const int distance = editDistance(read, set[i].truth);
        if (distance > 0) {
            fprintf(stderr, "%s page %d: %d edits\n  read:  %s\n  truth: %s\n", label, int(i), distance,
                    qPrintable(QString(read).replace('\n', " | ")), qPrintable(QString(set[i].truth).replace('\n', " | ")));
        }
        errors += distance;
        characters += set[i].truth.size();
    }
    state.counters["ms_per_image"] = seconds * 1000.0 / double(state.iterations() * set.size());
    state.counters["CER_percent"] = 100.0 * errors / std::max(1, characters);
    state.counters["threads"] = benchThreads();
}

// state.range(0): 1 refines the detected boxes by projection (as the OCR runner does), 0 reads them raw.
void BM_ZorbelOcr(benchmark::State &state)
{
    const bool refine = state.range(0) != 0;
    ZorOcrTestText::readLines(pages().front().image); // sessions are built once, outside the timing
    runPages(state, refine ? "ours (refined)" : "ours (raw boxes)", [refine](const QImage &image) {
        return ZorOcrTestText::readLines(image, QStringLiteral("en-us"), refine).join('\n');
    });
    state.counters["idle_RSS_MB"] = residentMegabytes();
}

// Detection alone, to tell its share of the time from recognition's.
void BM_ZorbelDetectionOnly(benchmark::State &state)
{
    ZorOcr::DetParams det;
    det.modelPath = ZorOcrTestText::modelPath(ZorOcr::getDefaultDetModelFileName());
    std::vector<cv::Mat> mats;
    for (const Page &page : pages())
        mats.push_back(ZorOcr::toCVMat(page.image));
    ZorOcr::ZorOcrDetSplitRaw(mats.front(), det);
    double boxes = 0;
    for (auto _ : state) {
        for (const cv::Mat &mat : mats)
            boxes += ZorOcr::ZorOcrDetSplitRaw(mat, det).size();
    }
    state.counters["ms_per_image"] = benchmark::Counter(double(state.iterations() * mats.size()),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["boxes_per_image"] = boxes / double(state.iterations() * mats.size());
}

void BM_Tesseract(benchmark::State &state)
{
    auto api = std::make_unique<tesseract::TessBaseAPI>();
    if (api->Init(nullptr, "eng") != 0) {
        state.SkipWithError("Tesseract has no eng data");
        return;
    }
    api->SetPageSegMode(tesseract::PSM_AUTO);
    runPages(state, "tesseract", [&api](const QImage &image) {
        api->SetImage(image.constBits(), image.width(), image.height(), 3, image.bytesPerLine());
        std::unique_ptr<char[]> text(api->GetUTF8Text());
        return QString::fromUtf8(text.get());
    });
    api->End();
}

} // namespace

BENCHMARK(BM_ZorbelOcr)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ZorbelDetectionOnly)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Tesseract)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char **argv)
{
    const QByteArray threads = QByteArray::number(benchThreads());
    qputenv("ZORBEL_OCR_THREADS", threads);
    if (qgetenv("OMP_THREAD_LIMIT") != threads) {
        qputenv("OMP_THREAD_LIMIT", threads);
        execv("/proc/self/exe", argv);
        perror("bench_ocr: cannot start again with OMP_THREAD_LIMIT");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg)
            fprintf(stderr, "%s\n", qPrintable(message));
    });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
