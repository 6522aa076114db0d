// The image translation view's painting: a 1600x12000 page with 600
// translated blocks at 150 %, 50 scrolls of 40 px up and down inside the
// sharp tiles, the foreground painted from tiles against drawing the same
// frames directly (medians); the same for 50 scrolls down past the sharp
// tiles (base tiles scaled up until the sharp ones are made again, printed
// without a target); and the peak memory of the base tiles with and
// without their total cap, at ratio 2, each in a fresh process.
//
// Then two roads of the translation window against stand-in services on
// 127.0.0.1 (bench_translate_roads.h): an image's reply to its painted
// result, and a click on Speak to the first sound and the gaps between
// chunks (inside scripts/test-session.sh, for its sound server).
//
//   bench_translate_view                 every part (the memory runs and roads re-run this program)
//   bench_translate_view --paint-only    the painting part
//   bench_translate_view --rss cap|nocap one memory run
//   bench_translate_view --image-road [N] the image road, N rounds (3)
//   bench_translate_view --speech-road [N] the speech road, N rounds from the cache (5)

#include "bench_translate_roads.h"
#include "zorimagetranslateresultwidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QPainter>
#include <QProcess>
#include <QScrollBar>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <vector>

namespace {

constexpr int kBlocks = 600;
const QSize kPage(1600, 12000);

QImage page()
{
    QImage image(kPage, QImage::Format_RGB32);
    image.fill(QColor(248, 246, 240));
    QPainter painter(&image);
    for (int y = 8; y < kPage.height(); y += 20)
        painter.fillRect(QRect(30, y, kPage.width() - 60, 8), QColor(110, 110, 110));
    return image;
}

// Two columns of 300 rows, pitch 40: the same blocks every run.
QJsonObject result(double width)
{
    QJsonArray blocks;
    for (int i = 0; i < kBlocks; ++i) {
        const double x = 20 + (i % 2) * 790, y = 4 + (i / 2) * 40;
        const QJsonArray box{QJsonArray{x, y}, QJsonArray{x + width, y}, QJsonArray{x + width, y + 36},
                             QJsonArray{x, y + 36}};
        blocks << QJsonObject{{"box", box},
                              {"sourceText", QStringLiteral("source %1").arg(i)},
                              {"translatedText", QStringLiteral("Translated line number %1 of the page").arg(i)},
                              {"backgroundColor", i % 7 == 0 ? "#203040" : "#ffffff"},
                              {"foregroundColor", i % 7 == 0 ? "#f0d080" : "#000000"}};
    }
    return QJsonObject{{"blocks", blocks}};
}

class View : public ImageTranslateResultWidget
{
public:
    // The foreground of the current frame, as the viewport's paint draws it.
    void paintFrame(QImage *frame)
    {
        frame->fill(Qt::transparent);
        QPainter painter(frame);
        painter.setTransform(viewportTransform());
        drawForeground(&painter, mapToScene(viewport()->rect()).boundingRect());
    }
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Milliseconds per frame over 50 scrolls of 40 px from the same place, with
// the sharp tiles made there: down and up again in turn (inside the sharp
// tiles), or all down (past them after the first few).
std::vector<double> scrollFrames(View &view, bool tiles, bool insideSharpTiles)
{
    view.setTilesEnabled(tiles);
    view.centerOn(QPointF(800, 3000));
    QApplication::processEvents();
    view.refreshHighResolutionTiles();
    QImage frame(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> times;
    for (int i = 0; i < 50; ++i) {
        const int step = insideSharpTiles && i % 2 == 1 ? -40 : 40;
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->value() + step);
        QElapsedTimer timer;
        timer.start();
        view.paintFrame(&frame);
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    return times;
}

int paintRun()
{
    View view;
    view.setViewBorderMargin(0);
    view.resize(1000, 800);
    view.show();
    view.setSourceImage(page());
    view.setTranslationResult(result(760));
    view.resetViewTransform(1.5);
    view.centerOn(QPointF(800, 3000));
    QApplication::processEvents();
    view.refreshHighResolutionTiles();
    std::printf("page %dx%d, %d blocks, zoom 150 %%, viewport %dx%d: %d base tiles, %d sharp tiles\n",
                kPage.width(), kPage.height(), kBlocks, view.viewport()->width(), view.viewport()->height(), int(view.baseTileList().size()),
                int(view.highResTileList().size()));

    const std::vector<double> tiled = scrollFrames(view, true, true);
    const std::vector<double> direct = scrollFrames(view, false, true);
    const double ratio = median(tiled) / median(direct);
    std::printf("foreground per frame, median of 50 scrolls of 40 px inside the sharp tiles: tiles %.3f ms, direct "
                "%.3f ms, ratio %.3f (target <= 0.2: %s)\n",
                median(tiled), median(direct), ratio, ratio <= 0.2 ? "met" : "MISSED");
    const std::vector<double> pastTiled = scrollFrames(view, true, false);
    const std::vector<double> pastDirect = scrollFrames(view, false, false);
    std::printf("  50 scrolls down past the sharp tiles: tiles %.3f ms, direct %.3f ms, ratio %.3f\n",
                median(pastTiled), median(pastDirect), median(pastTiled) / median(pastDirect));
    return ratio <= 0.2 ? 0 : 1;
}

long peakRssKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

int rssRun(bool capped)
{
    View view;
    view.setPixelRatio(2.0);
    if (!capped)
        view.setBaseTilePixelCap(std::numeric_limits<qint64>::max());
    view.setSourceImage(page());
    const long before = peakRssKiB();
    view.setTranslationResult(result(780));
    qint64 pixels = 0;
    for (const auto &tile : view.baseTileList())
        pixels += qint64(tile.image.width()) * tile.image.height();
    std::printf("%s: %d base tiles, %lld tile pixels, %d blocks drawn directly, peak RSS %ld MiB (%ld MiB before "
                "the result)\n",
                capped ? "with the cap" : "without the cap", int(view.baseTileList().size()),
                static_cast<long long>(pixels), int(view.untiledBlockIndexes().size()), peakRssKiB() / 1024,
                before / 1024);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QFont font(QStringLiteral("DejaVu Sans"));
    QApplication::setFont(font);
    const QStringList args = app.arguments();
    const int rss = args.indexOf(QStringLiteral("--rss"));
    if (rss > 0 && rss + 1 < args.size())
        return rssRun(args.at(rss + 1) == QLatin1String("cap"));
    if (args.contains(QStringLiteral("--paint-only")))
        return paintRun();
    const struct
    {
        const char *option;
        int (*run)(int rounds);
        int rounds;
    } roads[] = {{"--image-road", &imageResultRun, 3}, {"--speech-road", &speechRun, 5}};
    for (const auto &road : roads) {
        const int at = args.indexOf(QLatin1String(road.option));
        if (at > 0) {
            const int rounds = at + 1 < args.size() ? args.at(at + 1).toInt() : 0;
            return road.run(rounds > 0 ? rounds : road.rounds);
        }
    }

    int status = paintRun();
    std::fflush(stdout);
    const QList<QStringList> children{{QStringLiteral("--rss"), QStringLiteral("cap")},
                                      {QStringLiteral("--rss"), QStringLiteral("nocap")},
                                      {QStringLiteral("--image-road")},
                                      {QStringLiteral("--speech-road")}};
    for (const QStringList &childArgs : children) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QApplication::applicationFilePath(), childArgs);
        child.waitForFinished(-1);
        if (childArgs.first() != QLatin1String("--rss") && child.exitCode() == 1)
            status = 1;
    }
    return status;
}
