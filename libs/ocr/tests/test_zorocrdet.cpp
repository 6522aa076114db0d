#include "zorocrdet_p.h"
#include "zorocrimage_p.h"
#include "zorocrprofile_p.h"
#include "zorocrtestmodels.h"
#include "zorocrtestpages.h"
#include "zorocrtesttext.h"
#include "zorocrtestthreads.h"
#include "zorlogcapture.h"

#include <QtTest>

#include <opencv2/imgproc.hpp>

#include <mutex>
#include <set>
#include <thread>

using namespace ZorOcr;
using ZorOcrTestThreads::ThreadLimit;

Q_DECLARE_METATYPE(std::vector<cv::Rect>)
Q_DECLARE_METATYPE(std::vector<ZorOcr::DetDetail::Band>)

namespace {

TextBoxList boxesOf(const cv::Mat &map, TextBoxParams params = {})
{
    cv::Mat copy = map.clone();
    TextBoxList boxes;
    calcTextBox(copy, params, boxes);
    return boxes;
}

// The detection tiles of one call and the threads that read them.
struct TileLog
{
    TileLog() { setStageSink([this](const StageTime &time) { add(time); }); }
    ~TileLog() { setStageSink({}); }
    void add(const StageTime &time)
    {
        if (QLatin1String(time.stage) != QLatin1String("detection: tiles"))
            return;
        const std::lock_guard<std::mutex> lock(mutex);
        ++tiles;
        threads.insert(std::this_thread::get_id());
    }
    std::mutex mutex;
    int tiles = 0;
    std::set<std::thread::id> threads;
};

DetParams realDetection()
{
    DetParams params;
    params.modelPath = ZorOcrTestText::modelPath(getDefaultDetModelFileName());
    return params;
}

cv::Mat panelPicture(QSize size, int pixelSize)
{
    ZorOcrTestPages::PanelStyle style;
    style.size = size;
    style.pixelSize = pixelSize;
    style.panelWidth = 400;
    return ZorOcr::toCVMat(ZorOcrTestPages::panelScreen(style).image);
}

} // namespace

class TestZorOcrDet : public QObject
{
    Q_OBJECT
private slots:
    void detectionSize_data();
    void detectionSize();
    void detectsAgain_data();
    void detectsAgain();
    void padding_data();
    void padding();
    void tiles_data();
    void tiles();
    void parallelTiles_data();
    void parallelTiles();
    void readingTilesOfAScreen_data();
    void readingTilesOfAScreen();
    void sameMapAtEveryThreadCount_data();
    void sameMapAtEveryThreadCount();
    void cancelStopsBeforeTheNextTile();
    void threadsDriveTheTileWorkers_data();
    void threadsDriveTheTileWorkers();
    void bands_data();
    void bands();
    void longScreenshotLinesAcrossBandsAreFoundOnce();
    void finalRect_data();
    void finalRect();
    void cornerOrder();
    void emptyMapGivesNoBox();
    void levelBlobBecomesAxisAligned();
    void slightTiltIsStraightened();
    void thinLineSkipsTheScore();
    void unsureBlobIsDropped();
    void tinyBlobsAreDropped();
    void mapOfTheWrongSizeFails();
    void tilesRunOneAtATime();
    void backgroundPicturesKeepTheWorkingMemory_data();
    void backgroundPicturesKeepTheWorkingMemory();
    void pictureOverThePixelCapIsRefused();
    void smallImageBoxesComeBackInItsCoordinates();
    void scaledPictureBoxesComeBackInItsCoordinates();
    void largeScreenSmallTextIsAllRead_data();
    void largeScreenSmallTextIsAllRead();
    void letterHeightOfPrint_data();
    void letterHeightOfPrint();
    void printedPageIsReadAtItsLettersSize_data();
    void printedPageIsReadAtItsLettersSize();

private:
    QTemporaryDir m_dir;
};

void TestZorOcrDet::detectionSize_data()
{
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QSize>("read");
    QTest::newRow("small screen as it is") << QSize(640, 400) << QSize(640, 400);
    QTest::newRow("960 long side as it is") << QSize(540, 960) << QSize(540, 960);
    QTest::newRow("wide page to 960") << QSize(1000, 420) << QSize(960, 403);
    QTest::newRow("1280x720 screen to 960") << QSize(1280, 720) << QSize(960, 540);
    QTest::newRow("tall page at the smallest scale") << QSize(1200, 1600) << QSize(900, 1200);
    QTest::newRow("long screenshot as it is") << QSize(1920, 24000) << QSize(1920, 24000);
    QTest::newRow("just under three widths tall, scaled") << QSize(1000, 3000) << QSize(750, 2250);
    QTest::newRow("1440p screen at the smallest scale") << QSize(2560, 1440) << QSize(1920, 1080);
    QTest::newRow("4K screen at the smallest scale") << QSize(3840, 2160) << QSize(2880, 1620);
}

void TestZorOcrDet::detectionSize()
{
    QFETCH(QSize, image);
    QFETCH(QSize, read);
    const cv::Size size = DetDetail::detectionSize(image.width(), image.height());
    QCOMPARE(QSize(size.width, size.height), read);
}

void TestZorOcrDet::detectsAgain_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<double>("letterHeight"); // as measured, 0: not measured
    QTest::addColumn<double>("scale");        // the scale its text is read at
    QTest::addColumn<bool>("again");
    // Read at 0.38 by its letters, then at 1/2 for its lines, which reads
    // the half-size page at 0.75: 0.375 of the page, the same size.
    QTest::newRow("300 dpi page of 10 pt text") << QSize(2480, 3508) << 23.8 << 0.5 << false;
    QTest::newRow("300 dpi page of 12 pt text") << QSize(2480, 3508) << 22.0 << 0.5 << false;
    QTest::newRow("page read at a third of its size") << QSize(2480, 3508) << 30.0 << 1.0 / 3 << false;
    // Read at 0.75, then at 1/2: the half-size screen as it is, 0.5.
    QTest::newRow("1080p screen of large text") << QSize(1920, 1080) << 0.0 << 0.5 << true;
    QTest::newRow("small picture of large text") << QSize(640, 240) << 0.0 << 0.5 << true;
    // Letters of 20 px read at 0.45; its half-size copy at 0.375 of it.
    QTest::newRow("4K screen of large letters") << QSize(3840, 2160) << 20.0 << 0.5 << false;
    // Letters of 12 px read at 0.75; a half-size copy would be read at 0.375.
    QTest::newRow("4K screen of desktop letters at half") << QSize(3840, 2160) << 12.0 << 0.5 << true;
    QTest::newRow("long screenshot of large text") << QSize(1000, 12000) << 0.0 << 0.5 << true;
}

// A picture scaled for its text is detected again unless the detection
// already read it at about the size the scaled one would be read at.
void TestZorOcrDet::detectsAgain()
{
    QFETCH(QSize, picture);
    QFETCH(double, letterHeight);
    QFETCH(double, scale);
    QFETCH(bool, again);
    const bool measured = qint64(picture.width()) * picture.height() > DetDetail::kMeasuredLetterPixels;
    DetectionRead read;
    read.letterHeight = measured ? letterHeight : 0.0;
    read.scale = DetDetail::detectionScale(picture.width(), picture.height(), read.letterHeight);
    QCOMPARE(DetDetail::detectsAgain(cv::Size(picture.width(), picture.height()), read, scale), again);
}

void TestZorOcrDet::padding_data()
{
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QSize>("padded");
    QTest::newRow("100x50") << QSize(100, 50) << QSize(128, 128);
    QTest::newRow("1439x1439") << QSize(1439, 1439) << QSize(1440, 1440);
    QTest::newRow("3000x200") << QSize(3000, 200) << QSize(3008, 224);
    QTest::newRow("1408x1000") << QSize(1408, 1000) << QSize(1408, 1024);
}

void TestZorOcrDet::padding()
{
    QFETCH(QSize, image);
    QFETCH(QSize, padded);
    const cv::Size size = DetDetail::paddedSize(image.width(), image.height());
    QCOMPARE(QSize(size.width, size.height), padded);
}

void TestZorOcrDet::tiles_data()
{
    QTest::addColumn<QSize>("padded");
    QTest::addColumn<std::vector<cv::Rect>>("tiles");
    QTest::newRow("one tile below 1440") << QSize(1408, 1024) << std::vector<cv::Rect>{ { 0, 0, 1408, 1024 } };
    QTest::newRow("1440 square") << QSize(1440, 1440)
                                 << std::vector<cv::Rect>{ { 864, 864, 576, 576 }, { 864, 0, 576, 960 },
                                                           { 0, 864, 960, 576 }, { 0, 0, 960, 960 } };
    QTest::newRow("wide strip") << QSize(3008, 224)
                                << std::vector<cv::Rect>{ { 2592, 0, 416, 224 }, { 0, 0, 960, 224 },
                                                          { 864, 0, 960, 224 }, { 1728, 0, 960, 224 } };
    // Over three times as tall as wide: a long screenshot, in smaller tiles.
    QTest::newRow("tall strip") << QSize(640, 2048)
                                << std::vector<cv::Rect>{ { 0, 1664, 640, 384 }, { 0, 0, 640, 512 }, { 0, 416, 640, 512 },
                                                          { 0, 832, 640, 512 }, { 0, 1248, 640, 512 } };
}

void TestZorOcrDet::tiles()
{
    QFETCH(QSize, padded);
    QFETCH(std::vector<cv::Rect>, tiles);
    QCOMPARE(DetDetail::tileLayout(padded.width(), padded.height()), tiles);
}

void TestZorOcrDet::parallelTiles_data()
{
    QTest::addColumn<QSize>("padded");
    QTest::addColumn<bool>("tall");
    for (const QSize size : { QSize(128, 128), QSize(640, 384), QSize(1280, 736), QSize(928, 1216), QSize(1440, 832),
                              QSize(2880, 1632), QSize(3008, 224) })
        QTest::addRow("%dx%d", size.width(), size.height()) << size << false;
    QTest::addRow("tall 640x2048") << QSize(640, 2048) << true;
    QTest::addRow("tall band 1920x4352") << QSize(1920, 4352) << true;
}

// Tiles cover the picture, overlap far enough that every pixel lies well
// inside one of them and have sides the model takes; a long screenshot reads
// its small tiles.
void TestZorOcrDet::parallelTiles()
{
    QFETCH(QSize, padded);
    QFETCH(bool, tall);
    const int W = padded.width(), H = padded.height();
    const std::vector<cv::Rect> tiles = DetDetail::readingTiles(W, H, tall);
    QVERIFY(!tiles.empty());
    if (tall) {
        QCOMPARE(tiles, DetDetail::tileLayout(W, H, tall));
        return;
    }
    cv::Mat inside = cv::Mat::zeros(H, W, CV_8U);
    const int margin = 96 / 2;
    for (const cv::Rect &tile : tiles) {
        QVERIFY2((cv::Rect(0, 0, W, H) & tile) == tile, qPrintable(QString("%1,%2").arg(tile.x).arg(tile.y)));
        QCOMPARE(tile.width % 32, 0);
        QCOMPARE(tile.height % 32, 0);
        QVERIFY(qint64(tile.area()) <= DetDetail::runningTilePixels(W, H));
        // The rows and columns a tile reads well inside: away from its cut edges.
        const int left = tile.x == 0 ? 0 : tile.x + margin;
        const int top = tile.y == 0 ? 0 : tile.y + margin;
        const int right = tile.br().x == W ? W : tile.br().x - margin;
        const int bottom = tile.br().y == H ? H : tile.br().y - margin;
        inside(cv::Rect(left, top, right - left, bottom - top)).setTo(255);
    }
    QCOMPARE(cv::countNonZero(inside), W * H);
    // A picture of several 256 tiles' width is shared out, without a tile
    // more than the workers, unless it reads as one tile.
    if (DetDetail::readsAsOneTile(W, H))
        QCOMPARE(tiles, std::vector<cv::Rect>{ cv::Rect(0, 0, W, H) });
    else if (qint64(W) * H >= 4 * 256 * 256 && W >= 512 && H >= 256)
        QVERIFY(tiles.size() > 1);
    // The overlaps add at most half the picture's reading.
    qint64 read = 0;
    for (const cv::Rect &tile : tiles)
        read += tile.area();
    QVERIFY2(read <= qint64(W) * H * 3 / 2, qPrintable(QString::number(double(read) / (double(W) * H))));
}

void TestZorOcrDet::readingTilesOfAScreen_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("tiles");
    // A 1080p screen is read at 1440x810, padded to 1440x832: one tile.
    QTest::newRow("1080p screen") << QSize(1920, 1080) << 1;
    QTest::newRow("1440p screen") << QSize(2560, 1440) << 12;
}

// The tiles a screen is read in, the same on every road and thread count.
void TestZorOcrDet::readingTilesOfAScreen()
{
    QFETCH(QSize, screen);
    QFETCH(int, tiles);
    const cv::Size read = DetDetail::detectionSize(screen.width(), screen.height());
    const cv::Size padded = DetDetail::paddedSize(read.width, read.height);
    QCOMPARE(int(DetDetail::readingTiles(padded.width, padded.height, false).size()), tiles);
}

void TestZorOcrDet::sameMapAtEveryThreadCount_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("pixelSize");
    QTest::newRow("1280x720 screen, 14 px") << QSize(1280, 720) << 14;
    QTest::newRow("800x1200 page, 16 px") << QSize(800, 1200) << 16;
}

// The map, and so every box, does not depend on the thread count: a
// picture is read in the same tiles, handing over at the same seams, on one
// worker as on eight.
void TestZorOcrDet::sameMapAtEveryThreadCount()
{
    QFETCH(QSize, size);
    QFETCH(int, pixelSize);
    const cv::Mat picture = panelPicture(size, pixelSize);
    const cv::Size padded = DetDetail::paddedSize(picture.cols, picture.rows);
    QVERIFY(DetDetail::readingTiles(padded.width, padded.height, false).size() > 1);
    cv::Mat one;
    TextBoxList oneBoxes;
    for (const int threads : { 1, 2, 8 }) {
        const ThreadLimit limit(threads);
        if (ZorModelRunner::threadCount() != threads)
            continue; // fewer CPUs
        const cv::Mat map = DetDetail::probabilityMap(picture, realDetection(), false, {});
        const TextBoxList boxes = ZorOcrDetSplitRaw(picture, realDetection());
        if (one.empty()) {
            one = map;
            oneBoxes = boxes;
            QVERIFY(cv::countNonZero(map > 0.3 * 255) > 1000);
            QVERIFY(boxes.size() > 20);
            continue;
        }
        QCOMPARE(map.size(), one.size());
        QVERIFY2(cv::countNonZero(map != one) == 0, qPrintable(QStringLiteral("%1 threads").arg(threads)));
        QCOMPARE(boxes, oneBoxes);
    }
}

// Once cancelled during a tile, no other tile starts and no box comes back.
void TestZorOcrDet::cancelStopsBeforeTheNextTile()
{
    const ThreadLimit limit(1);
    const cv::Mat picture(2000, 1500, CV_8UC3, cv::Scalar(255, 255, 255));
    const cv::Size read = DetDetail::detectionSize(picture.cols, picture.rows);
    const cv::Size padded = DetDetail::paddedSize(read.width, read.height);
    QVERIFY(DetDetail::readingTiles(padded.width, padded.height, false).size() > 1);
    TileLog tiles;
    const auto cancel = [&] {
        const std::lock_guard<std::mutex> lock(tiles.mutex);
        return tiles.tiles >= 1;
    };
    QVERIFY(ZorOcrDetSplitRaw(picture, realDetection(), cancel).isEmpty());
    QCOMPARE(tiles.tiles, 1);
}

void TestZorOcrDet::threadsDriveTheTileWorkers_data()
{
    QTest::addColumn<int>("threads");
    QTest::newRow("1") << 1;
    QTest::newRow("2") << 2;
    QTest::newRow("4") << 4;
}

// A screen's tiles are shared out over ZORBEL_OCR_THREADS workers, one tile at one thread.
void TestZorOcrDet::threadsDriveTheTileWorkers()
{
    QFETCH(int, threads);
    if (threads > ZorModelRunner::threadCount())
        QSKIP("fewer CPUs than workers");
    const ThreadLimit limit(threads);
    QCOMPARE(ZorModelRunner::threadCount(), threads);
    const cv::Mat picture(720, 1280, CV_8UC3, cv::Scalar(255, 255, 255));
    TileLog log;
    ZorOcrDetSplitRaw(picture, realDetection());
    const cv::Size read = DetDetail::detectionSize(picture.cols, picture.rows);
    const cv::Size padded = DetDetail::paddedSize(read.width, read.height);
    QCOMPARE(log.tiles, int(DetDetail::readingTiles(padded.width, padded.height, false).size()));
    QVERIFY(log.tiles > 1);
    QVERIFY(int(log.threads.size()) <= threads);
}

void TestZorOcrDet::bands_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<std::vector<DetDetail::Band>>("bands");
    const int rows = DetDetail::kBandRows, overlap = DetDetail::kBandOverlap, half = overlap / 2;
    QTest::newRow("one band up to rows and overlap") << rows + overlap
                                                     << std::vector<DetDetail::Band>{ { 0, rows + overlap, 0, rows + overlap } };
    QTest::newRow("two bands") << rows + overlap + 1
                               << std::vector<DetDetail::Band>{ { 0, rows, 0, rows - half },
                                                                { rows - overlap, rows + overlap + 1, rows - half, rows + overlap + 1 } };
    QTest::newRow("1920x24000 in seven bands")
        << 24000
        << std::vector<DetDetail::Band>{ { 0, 4096, 0, 3968 },           { 3840, 7936, 3968, 7808 },
                                         { 7680, 11776, 7808, 11648 },   { 11520, 15616, 11648, 15488 },
                                         { 15360, 19456, 15488, 19328 }, { 19200, 23296, 19328, 23168 },
                                         { 23040, 24000, 23168, 24000 } };
}

// Each row belongs to exactly one band, and a band reads the rows it keeps.
void TestZorOcrDet::bands()
{
    QFETCH(int, height);
    QFETCH(std::vector<DetDetail::Band>, bands);
    const std::vector<DetDetail::Band> layout = DetDetail::bandLayout(height);
    QCOMPARE(layout, bands);
    int owned = 0;
    for (const DetDetail::Band &band : layout) {
        QCOMPARE(band.ownTop, owned);
        QVERIFY(band.top <= band.ownTop && band.ownBottom <= band.bottom);
        QVERIFY(band.bottom - band.top <= DetDetail::kBandRows + DetDetail::kBandOverlap);
        owned = band.ownBottom;
    }
    QCOMPARE(owned, height);
}

// Lines on, beside and across the rows where one band hands over to the
// next are each found once, where they are drawn.
void TestZorOcrDet::longScreenshotLinesAcrossBandsAreFoundOnce()
{
    const int width = 640, height = 9000;
    const std::vector<DetDetail::Band> layout = DetDetail::bandLayout(height);
    QCOMPARE(int(layout.size()), 3);
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(Qt::white);
    QList<QRect> lines;
    for (const DetDetail::Band &band : layout) {
        if (band.ownBottom == height)
            break;
        // Centres above, on and below the hand-over row, and one inside the overlap's far end.
        for (int centre : { band.ownBottom - 60, band.ownBottom, band.ownBottom + 60, band.bottom - 16 })
            lines.append(QRect(40, centre - 14, 360, 28));
    }
    lines.append(QRect(40, 1000, 360, 28));
    {
        QPainter painter(&image);
        QFont font("DejaVu Sans");
        font.setPixelSize(22);
        painter.setFont(font);
        painter.setPen(Qt::black);
        for (int i = 0; i < lines.size(); ++i)
            painter.drawText(lines.at(i), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Capture%1Pinned").arg(i));
    }
    DetParams params;
    params.modelPath = ZorOcrTestText::modelPath(getDefaultDetModelFileName());
    const TextBoxList boxes = ZorOcrDetSplitRaw(ZorOcr::toCVMat(image), params);
    QCOMPARE(boxes.size(), lines.size());
    for (const QRect &line : lines) {
        int found = 0;
        for (const TextBox &box : boxes) {
            if (QRectF(line).contains(QPolygonF(box).boundingRect().center()))
                ++found;
        }
        QVERIFY2(found == 1, qPrintable(QString("line at %1: %2 boxes").arg(line.center().y()).arg(found)));
    }
}

void TestZorOcrDet::finalRect_data()
{
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<float>("angle");
    QTest::addColumn<QSizeF>("finalSize");
    QTest::addColumn<float>("finalAngle");
    QTest::newRow("tall at 89") << QSizeF(10, 100) << 89.f << QSizeF(100, 10) << 0.f;
    QTest::newRow("wide at 89") << QSizeF(100, 10) << 89.f << QSizeF(100, 10) << 90.f;
    QTest::newRow("wide at 30") << QSizeF(100, 10) << 30.f << QSizeF(100, 10) << 30.f;
}

void TestZorOcrDet::finalRect()
{
    QFETCH(QSizeF, size);
    QFETCH(float, angle);
    QFETCH(QSizeF, finalSize);
    QFETCH(float, finalAngle);
    const cv::RotatedRect r = DetDetail::normaliseFinalRect(
        cv::RotatedRect(cv::Point2f(50, 50), cv::Size2f(float(size.width()), float(size.height())), angle));
    QCOMPARE(QSizeF(r.size.width, r.size.height), finalSize);
    QCOMPARE(r.angle, finalAngle);
}

void TestZorOcrDet::cornerOrder()
{
    const std::vector<cv::Point2f> corners
        = DetDetail::orderedCorners(cv::RotatedRect(cv::Point2f(60, 35), cv::Size2f(100, 30), 0));
    QCOMPARE(corners, (std::vector<cv::Point2f>{ { 10, 20 }, { 110, 20 }, { 110, 50 }, { 10, 50 } }));
}

void TestZorOcrDet::emptyMapGivesNoBox()
{
    QVERIFY(boxesOf(cv::Mat(100, 200, CV_8UC1, cv::Scalar(70))).isEmpty());
}

void TestZorOcrDet::levelBlobBecomesAxisAligned()
{
    cv::Mat map = cv::Mat::zeros(100, 200, CV_8UC1);
    cv::rectangle(map, cv::Rect(40, 30, 100, 20), cv::Scalar(230), cv::FILLED);
    const TextBoxList boxes = boxesOf(map);
    QCOMPARE(boxes.size(), 1);
    const TextBox &box = boxes.first();
    QCOMPARE(box.at(0).y(), box.at(1).y());
    QCOMPARE(box.at(0).x(), box.at(3).x());
    QVERIFY(box.at(0).x() < 40 && box.at(1).x() > 140); // grown by unclipping
}

void TestZorOcrDet::slightTiltIsStraightened()
{
    cv::Mat map = cv::Mat::zeros(200, 300, CV_8UC1);
    const cv::RotatedRect tilted(cv::Point2f(150, 100), cv::Size2f(160, 24), 2.5f);
    cv::Point2f corners[4];
    tilted.points(corners);
    std::vector<cv::Point> polygon(corners, corners + 4);
    cv::fillConvexPoly(map, polygon, cv::Scalar(230));
    const TextBoxList boxes = boxesOf(map);
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().at(0).y(), boxes.first().at(1).y());
}

void TestZorOcrDet::thinLineSkipsTheScore()
{
    cv::Mat map = cv::Mat::zeros(100, 300, CV_8UC1);
    cv::rectangle(map, cv::Rect(20, 40, 200, 10), cv::Scalar(100), cv::FILLED); // score ~0.39
    QCOMPARE(boxesOf(map).size(), 1);
}

void TestZorOcrDet::unsureBlobIsDropped()
{
    cv::Mat map = cv::Mat::zeros(100, 300, CV_8UC1);
    cv::rectangle(map, cv::Rect(20, 20, 60, 40), cv::Scalar(100), cv::FILLED);
    QVERIFY(boxesOf(map).isEmpty());
}

void TestZorOcrDet::tinyBlobsAreDropped()
{
    cv::Mat map = cv::Mat::zeros(100, 100, CV_8UC1);
    cv::rectangle(map, cv::Rect(10, 10, 3, 3), cv::Scalar(255), cv::FILLED);
    QVERIFY(boxesOf(map).isEmpty());
}

void TestZorOcrDet::mapOfTheWrongSizeFails()
{
    DetParams params;
    params.modelPath = ZorOcrTestModels::packedModel(QDir(m_dir.path()), "det_half.onnx");
    QVERIFY(!params.modelPath.isEmpty());
    const cv::Mat image(64, 64, CV_8UC3, cv::Scalar(255, 255, 255));
    try {
        ZorOcrDetSplitRaw(image, params);
        QFAIL("no exception");
    } catch (const std::runtime_error &e) {
        QCOMPARE(QString::fromUtf8(e.what()), QString("Detection output [1,1,64,64] does not match its 128x128 tile."));
    }
}

// A long screenshot's tiles go to the model one by one, never all inputs at once.
void TestZorOcrDet::tilesRunOneAtATime()
{
    const cv::Mat image(2000, 1500, CV_8UC3, cv::Scalar(255, 255, 255));
    const cv::Size read = DetDetail::detectionSize(image.cols, image.rows);
    const cv::Size padded = DetDetail::paddedSize(read.width, read.height);
    const size_t tiles = DetDetail::readingTiles(padded.width, padded.height, false).size();
    QVERIFY(tiles > 1);
    DetParams params;
    params.modelPath = ZorOcrTestText::modelPath(getDefaultDetModelFileName());
    ZorLogCapture log;
    QVERIFY(ZorOcrDetSplitRaw(image, params).isEmpty());
    const QStringList calls = log.lines().filter("Starting inference.");
    // Read in parallel, a picture this large has a smallest tile alone hand the working memory back.
    const int handBack = ZorModelRunner::threadCount() > 1 ? 1 : 0;
    QCOMPARE(calls.size(), int(tiles) + handBack);
    QCOMPARE(calls.filter("inputTensorCount: 1 ").size(), int(tiles) + handBack);
}

void TestZorOcrDet::backgroundPicturesKeepTheWorkingMemory_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("background");
    QTest::addColumn<int>("handBackRuns");
    // A 1080p screen is one tile, which hands the memory back itself.
    QTest::newRow("1080p screen, foreground") << QSize(1920, 1080) << false << 0;
    QTest::newRow("1440p screen, foreground") << QSize(2560, 1440) << false << 1;
    QTest::newRow("1080p screen, background") << QSize(1920, 1080) << true << 0;
    QTest::newRow("1440p screen, background") << QSize(2560, 1440) << true << 0;
    // A 4K screen's tiles hold too much to keep waiting for the next picture:
    // read in parallel, a smallest tile alone hands it back; read on one
    // thread, the last tile does itself.
    QTest::newRow("4K screen, background") << QSize(3840, 2160) << true << (ZorModelRunner::kBackgroundThreads > 1 ? 1 : 0);
}

// The pictures of new pins, read one after another on the background road,
// share the detection's working memory: no smallest tile runs alone to hand
// it back after each (the runner hands it back once no picture follows). A
// user's own request hands back a tiled picture's at once.
void TestZorOcrDet::backgroundPicturesKeepTheWorkingMemory()
{
    QFETCH(QSize, size);
    QFETCH(bool, background);
    QFETCH(int, handBackRuns);
    const ThreadLimit threads(4);
    const cv::Mat image(size.height(), size.width(), CV_8UC3, cv::Scalar(250, 250, 250));
    DetParams params;
    params.modelPath = ZorOcrTestText::modelPath(getDefaultDetModelFileName());
    ZorLogCapture log;
    std::thread reader([&] {
        if (background)
            ZorModelRunner::makeThisThreadBackground();
        ZorOcrDetSplitRaw(image, params);
    });
    reader.join();
    ZorModelRunner::getInstance()->handBackWorkingMemory();
    const QStringList calls = log.lines().filter("Starting inference.");
    QVERIFY(!calls.isEmpty());
    // The hand-back run reads a 32x32 tile: 3 * 32 * 32 floats.
    QCOMPARE(calls.filter("inputTensorBytes: 12288 ").size(), handBackRuns);
}

void TestZorOcrDet::pictureOverThePixelCapIsRefused()
{
    DetParams params;
    params.modelPath = ZorOcrTestText::modelPath(getDefaultDetModelFileName());
    QVERIFY(detectionSizeError(10000, 5000).isEmpty());
    QVERIFY(detectionSizeError(1920, 24000).isEmpty());
    const cv::Mat image(5001, 10000, CV_8UC1, cv::Scalar(0));
    try {
        ZorOcrDetSplitRaw(image, params);
        QFAIL("no exception");
    } catch (const std::invalid_argument &e) {
        QCOMPARE(QString::fromUtf8(e.what()), QString("Picture of 10000x5001 pixels is too large to read: at most 50000000 pixels"));
    }
}

void TestZorOcrDet::smallImageBoxesComeBackInItsCoordinates()
{
    QImage image(100, 50, QImage::Format_RGB888);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        QFont font("DejaVu Sans");
        font.setPixelSize(24);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRect(0, 0, 100, 50), Qt::AlignCenter, "Pin");
    }
    DetParams params;
    params.modelPath = ZorOcrTestText::modelPath(getDefaultDetModelFileName());
    const TextBoxList boxes = ZorOcrDetSplitRaw(ZorOcr::toCVMat(image), params);
    QCOMPARE(boxes.size(), 1);
    const QRectF bounds = QPolygonF(boxes.first()).boundingRect();
    QVERIFY2(bounds.left() > 15 && bounds.right() < 85 && bounds.top() > 5 && bounds.bottom() < 45,
             qPrintable(QString("%1 %2 %3 %4").arg(bounds.left()).arg(bounds.top()).arg(bounds.right()).arg(bounds.bottom())));
}

// A picture read at a smaller scale gives its boxes in its own pixels.
void TestZorOcrDet::scaledPictureBoxesComeBackInItsCoordinates()
{
    QImage image(1600, 400, QImage::Format_RGB888);
    image.fill(Qt::white);
    const QRect text(1100, 150, 300, 80);
    {
        QPainter painter(&image);
        QFont font("DejaVu Sans");
        font.setPixelSize(40);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(text, Qt::AlignCenter, "Pinned");
    }
    QVERIFY(DetDetail::detectionScale(image.width(), image.height()) < 1.0);
    DetParams params;
    params.modelPath = ZorOcrTestText::modelPath(getDefaultDetModelFileName());
    const TextBoxList boxes = ZorOcrDetSplitRaw(ZorOcr::toCVMat(image), params);
    QCOMPARE(boxes.size(), 1);
    const QRectF bounds = QPolygonF(boxes.first()).boundingRect();
    QVERIFY2(QRectF(text).contains(bounds) && bounds.width() > 120 && bounds.height() > 30,
             qPrintable(QString("%1 %2 %3 %4").arg(bounds.left()).arg(bounds.top()).arg(bounds.right()).arg(bounds.bottom())));
}

void TestZorOcrDet::largeScreenSmallTextIsAllRead_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("pixelSize");
    QTest::newRow("4K, 12 px") << QSize(3840, 2160) << 12;
    QTest::newRow("1440p, 13 px") << QSize(2560, 1440) << 13;
}

// Desktop-sized text on a large screen is read at a reduced scale: every line
// must still be found, each on its own, and read letter for letter (a blank
// the recogniser drops between two words is the only slip allowed).
void TestZorOcrDet::largeScreenSmallTextIsAllRead()
{
    QFETCH(QSize, screen);
    QFETCH(int, pixelSize);
    ZorOcrTestPages::PanelStyle style;
    style.size = screen;
    style.pixelSize = pixelSize;
    style.rowsPerPanel = 12;
    const ZorOcrTestPages::Page page = ZorOcrTestPages::panelScreen(style);
    QVERIFY(DetDetail::detectionScale(screen.width(), screen.height()) < 1.0);
    page.image.save(QDir(qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QDir::tempPath()))
                        .filePath(QStringLiteral("ocr-det-large-%1x%2.png").arg(screen.width()).arg(screen.height())));
    const QStringList read = ZorOcrTestText::readLines(page.image, QStringLiteral("en-us"), false);
    QCOMPARE(read.size(), page.truth.size());
    auto withoutBlanks = [](QString text) { return text.remove(QLatin1Char(' ')); };
    QStringList unread;
    QStringList found;
    for (const QString &line : read)
        found << withoutBlanks(line);
    for (const QString &line : page.truth) {
        const int at = found.indexOf(withoutBlanks(line));
        if (at < 0)
            unread << line;
        else
            found.removeAt(at);
    }
    QVERIFY2(unread.isEmpty(), qPrintable(QStringLiteral("not read: %1\nleft over: %2").arg(unread.join(" | "), found.join(" | "))));
}

void TestZorOcrDet::letterHeightOfPrint_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<double>("lowest");
    QTest::addColumn<double>("highest");
    // 300 dpi: a point is 4.17 pixels; letters run from the x-height to the capitals.
    QTest::newRow("serif 10 pt") << "DejaVu Serif" << 10 << 20.0 << 34.0;
    QTest::newRow("sans 12 pt") << "DejaVu Sans" << 12 << 24.0 << 40.0;
    QTest::newRow("mono 9 pt") << "DejaVu Sans Mono" << 9 << 18.0 << 31.0;
}

void TestZorOcrDet::letterHeightOfPrint()
{
    QFETCH(QString, family);
    QFETCH(int, pointSize);
    QFETCH(double, lowest);
    QFETCH(double, highest);
    const ZorOcrTestPages::Page page = ZorOcrTestPages::documentPage({ family, pointSize, 1, 300 });
    const double height = DetDetail::letterHeight(ZorOcr::toCVMat(page.image));
    QVERIFY2(height >= lowest && height <= highest, qPrintable(QString::number(height)));
}

void TestZorOcrDet::printedPageIsReadAtItsLettersSize_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<int>("columns");
    QTest::newRow("serif 10 pt") << "DejaVu Serif" << 10 << 1;
    QTest::newRow("sans 9 pt, two columns") << "DejaVu Sans" << 9 << 2;
}

// A page scanned at 300 dpi has letters three times a screen's: it is read at
// under two fifths of the pixels the 0.75 floor gave, and every line is
// still found on its own.
void TestZorOcrDet::printedPageIsReadAtItsLettersSize()
{
    QFETCH(QString, family);
    QFETCH(int, pointSize);
    QFETCH(int, columns);
    const ZorOcrTestPages::Page page = ZorOcrTestPages::documentPage({ family, pointSize, columns, 300 });
    QCOMPARE(page.image.size(), QSize(2480, 3508));
    const cv::Mat mat = ZorOcr::toCVMat(page.image);
    const cv::Size read = DetDetail::detectionSize(mat.cols, mat.rows, DetDetail::letterHeight(mat));
    QVERIFY2(qint64(read.width) * read.height * 5 <= qint64(mat.cols * 0.75) * qint64(mat.rows * 0.75) * 2,
             qPrintable(QStringLiteral("%1x%2").arg(read.width).arg(read.height)));
    DetParams params;
    params.modelPath = ZorOcrTestText::modelPath(getDefaultDetModelFileName());
    const TextBoxList boxes = ZorOcrDetSplitRaw(mat, params);
    QCOMPARE(boxes.size(), page.truth.size());
}

QTEST_MAIN(TestZorOcrDet)
#include "test_zorocrdet.moc"
