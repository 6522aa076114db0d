// Displacement detection between two frames of a scrolling region, on
// textured frames and on a rendered text page with and without sticky bars.

#include "DetectDisplacement.h"
#include "zorlogcapture.h"
#include "zorlongshottestpage.h"

#include <QGuiApplication>
#include <QtTest>

#include <opencv2/imgproc.hpp>

#include <cfloat>

using namespace ZorLongShotTestPage;

namespace {

// A grey frame whose every row is different: rows top … top + height - 1 of
// an endless pseudo-random texture.
cv::Mat textured(int width, int top, int height, quint32 seed = 11)
{
    cv::Mat image(height, width, CV_8UC1);
    for (int y = 0; y < height; ++y) {
        auto *row = image.ptr<uchar>(y);
        for (int x = 0; x < width; ++x) {
            quint32 h = quint32(top + y) * 73856093u ^ quint32(x) * 19349663u ^ seed * 83492791u;
            h ^= h >> 13;
            h *= 0x5bd1e995u;
            h ^= h >> 15;
            row[x] = uchar(h & 0xff);
        }
    }
    return image;
}

// BGRA matrix owning a copy of the frame's pixels.
cv::Mat toBgra(const QImage &frame)
{
    const QImage rgb = frame.convertToFormat(QImage::Format_RGB32);
    return cv::Mat(rgb.height(), rgb.width(), CV_8UC4, const_cast<uchar *>(rgb.constBits()),
                   std::size_t(rgb.bytesPerLine()))
        .clone();
}

const QImage &page()
{
    static const QImage rendered = renderPage(800, 3000, 5);
    return rendered;
}

} // namespace

class TestDetectDisplacement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void texturedShift_data();
    void texturedShift();
    void pageShift_data();
    void pageShift();
    void numberedLines_data();
    void numberedLines();
    void notMoved_data();
    void notMoved();
    void smallScrolledAreaIsNoMove();
    void equalFitsPreferTheExpectedMove_data();
    void equalFitsPreferTheExpectedMove();
    void noMatch();
    void oneRowRectangleWarns();
    void normalisesWideColourInput();
    void sameAnswerOnEveryThreadCount();
    void equalScoresPreferTheShorterMove();
    void matchImageFastChecksItsInputs();
    void matchImageFastCountsEveryPixel_data();
    void matchImageFastCountsEveryPixel();
};

void TestDetectDisplacement::texturedShift_data()
{
    QTest::addColumn<int>("k");
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("expected");
    for (int k : {1, 17, 150, 299}) {
        QTest::addRow("forward %d, both", k) << k << int(SlideDirection::Both) << -k;
        QTest::addRow("forward %d, up", k) << k << int(SlideDirection::Up) << -k;
        QTest::addRow("back %d, both", k) << -k << int(SlideDirection::Both) << k;
        QTest::addRow("back %d, down", k) << -k << int(SlideDirection::Down) << k;
    }
}

void TestDetectDisplacement::texturedShift()
{
    QFETCH(int, k);
    QFETCH(int, direction);
    QFETCH(int, expected);
    cv::Mat first = textured(800, 1000, 600);
    cv::Mat second = textured(800, 1000 + k, 600);
    QCOMPARE(DetectDisplacement(first, second, SlideDirection(direction)), expected);
}

void TestDetectDisplacement::pageShift_data()
{
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("k");
    QTest::addColumn<int>("header");
    QTest::addColumn<int>("footer");
    QTest::addColumn<int>("noise");
    QTest::newRow("text forward 3") << 400 << 3 << 0 << 0 << 0;
    QTest::newRow("text forward 120") << 400 << 120 << 0 << 0 << 0;
    QTest::newRow("text back 90") << 900 << -90 << 0 << 0 << 0;
    QTest::newRow("list rows forward 44") << 0 << 44 << 0 << 0 << 0;
    QTest::newRow("sticky bars forward 60") << 600 << 60 << 56 << 40 << 0;
    QTest::newRow("sticky bars back 25") << 600 << -25 << 56 << 40 << 0;
    QTest::newRow("sticky bars forward 1") << 1200 << 1 << 56 << 40 << 0;
    QTest::newRow("noise forward 80") << 1500 << 80 << 0 << 0 << 8;
    QTest::newRow("noise and bars back 33") << 1500 << -33 << 48 << 0 << 8;
}

// Real content: text in real fonts, a list of look-alike rows, pictures.
void TestDetectDisplacement::pageShift()
{
    QFETCH(int, top);
    QFETCH(int, k);
    QFETCH(int, header);
    QFETCH(int, footer);
    QFETCH(int, noise);
    QImage before = frameAt(page(), top, 500, header, footer);
    QImage after = frameAt(page(), top + k, 500, header, footer);
    if (noise > 0) {
        before = withNoise(before, noise, 1);
        after = withNoise(after, noise, 2);
    }
    cv::Mat first = toBgra(before);
    cv::Mat second = toBgra(after);
    QCOMPARE(DetectDisplacement(first, second, SlideDirection::Both), -k);
}

void TestDetectDisplacement::numberedLines_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("direction");
    const QString both = QStringLiteral("Line %03d The quick brown fox %03d");
    const QString leading = QStringLiteral("Line %03d The quick brown fox");
    for (int lines : {1, 3, 5, 20, -1, -5, -20}) {
        QTest::addRow("number at both ends, %d", lines) << both << lines << int(SlideDirection::Both);
        QTest::addRow("number first, %d", lines) << leading << lines << int(SlideDirection::Both);
    }
    QTest::newRow("number first, 5, up only") << leading << 5 << int(SlideDirection::Up);
    QTest::newRow("number first, -5, down only") << leading << -5 << int(SlideDirection::Down);
}

// Terminal lines differ only in their digits: a scroll by whole lines
// changes nothing else, and only one offset explains every row.
void TestDetectDisplacement::numberedLines()
{
    QFETCH(QString, pattern);
    QFETCH(int, lines);
    QFETCH(int, direction);
    constexpr int kLineHeight = 13;
    const QImage page = renderNumberedLines(497, 200, kLineHeight, pattern.toLatin1().constData());
    const int top = 1000;
    cv::Mat first = toBgra(page.copy(0, top, page.width(), 599));
    cv::Mat second = toBgra(page.copy(0, top + lines * kLineHeight, page.width(), 599));
    QCOMPARE(DetectDisplacement(first, second, SlideDirection(direction)), -lines * kLineHeight);
}

void TestDetectDisplacement::notMoved_data()
{
    QTest::addColumn<QRect>("changed");
    QTest::newRow("identical") << QRect();
    QTest::newRow("blinking caret") << QRect(300, 200, 2, 18);
    QTest::newRow("animation under 30 percent") << QRect(100, 100, 400, 170);
}

// Identical frames and changes in a small area count as not moved.
void TestDetectDisplacement::notMoved()
{
    QFETCH(QRect, changed);
    cv::Mat first = textured(800, 0, 600);
    cv::Mat second = first.clone();
    if (!changed.isNull()) {
        cv::Mat area = second(cv::Rect(changed.x(), changed.y(), changed.width(), changed.height()));
        area = textured(changed.width(), 5000, changed.height(), 99);
    }
    QCOMPARE(DetectDisplacement(first, second, SlideDirection::Both), 0);
}

// A small panel scrolled inside a still page: the page did not move, so no
// move of the whole frame may be reported.
void TestDetectDisplacement::smallScrolledAreaIsNoMove()
{
    const QImage page = renderNumberedLines(497, 200, 13, "Line %03d The quick brown fox %03d");
    cv::Mat first = toBgra(page.copy(0, 400, page.width(), 599));
    cv::Mat second = first.clone();
    const cv::Rect panel(300, 100, 150, 160);
    toBgra(page.copy(300, 1000, 150, 160)).copyTo(first(panel));
    toBgra(page.copy(300, 1039, 150, 160)).copyTo(second(panel));
    QCOMPARE(DetectDisplacement(first, second, SlideDirection::Both), 0);
}

void TestDetectDisplacement::equalFitsPreferTheExpectedMove_data()
{
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("found");
    QTest::newRow("no expectation: the shortest") << 0 << -30;
    QTest::newRow("the previous step") << -90 << -90;
    QTest::newRow("near the previous step") << -100 << -90;
    QTest::newRow("far along") << -290 << -300;
    QTest::newRow("the other way: the nearest fit") << 60 << -30;
}

// Rows that repeat every 30 rows between a unique top and bottom: every
// multiple of 30 explains the frame equally well.
void TestDetectDisplacement::equalFitsPreferTheExpectedMove()
{
    QFETCH(int, expected);
    QFETCH(int, found);
    const cv::Mat period = textured(400, 0, 30, 5);
    cv::Mat first(600, 400, CV_8UC1);
    cv::Mat second(600, 400, CV_8UC1);
    for (int y = 0; y < 600; ++y) {
        period.row(y % 30).copyTo(first.row(y));
        period.row(y % 30).copyTo(second.row(y));
    }
    textured(400, 0, 30, 6).copyTo(first.rowRange(0, 30));
    textured(400, 0, 30, 7).copyTo(second.rowRange(570, 600));
    QCOMPARE(DetectDisplacement(first, second, SlideDirection::Both, expected), found);
}

void TestDetectDisplacement::noMatch()
{
    // Two unrelated parts of the same document, and two unrelated textures.
    cv::Mat first = toBgra(frameAt(page(), 0, 500));
    cv::Mat second = toBgra(frameAt(page(), 2000, 500));
    QCOMPARE(DetectDisplacement(first, second, SlideDirection::Both), 500);

    cv::Mat one = textured(640, 0, 480, 1);
    cv::Mat other = textured(640, 0, 480, 2);
    QCOMPARE(DetectDisplacement(one, other, SlideDirection::Both), 480);
}

// Once per measurement, not once per pyramid level.
void TestDetectDisplacement::oneRowRectangleWarns()
{
    cv::Mat first = textured(100, 0, 1);
    cv::Mat second = textured(100, 7, 1);
    ZorLogCapture log;
    QCOMPARE(DetectDisplacement(first, second, SlideDirection::Both), 1);
    QCOMPARE(log.count(QStringLiteral("[DetectDisplacement::clearOffsetMaskByScore] No valid offset candidates "
                                      "maskRows: 2 scoreRows: 2")),
             1);
}

void TestDetectDisplacement::normalisesWideColourInput()
{
    cv::Mat bgra(300, 1000, CV_8UC4, cv::Scalar(10, 20, 30, 255));
    normalizeDisplacementInput(bgra);
    QCOMPARE(bgra.channels(), 1);
    QCOMPARE(bgra.cols, 512);
    QCOMPARE(bgra.rows, 300);

    // The measurement itself narrows both frames in place and still finds
    // the shift, in the caller's rows.
    QImage before = frameAt(page(), 700, 400).scaled(1000, 400);
    QImage after = frameAt(page(), 745, 400).scaled(1000, 400);
    cv::Mat first = toBgra(before);
    cv::Mat second = toBgra(after);
    QCOMPARE(DetectDisplacement(first, second, SlideDirection::Both), -45);
    QCOMPARE(first.type(), CV_8UC1);
    QCOMPARE(second.cols, 512);
}

void TestDetectDisplacement::sameAnswerOnEveryThreadCount()
{
    const int threads = cv::getNumThreads();
    QVector<int> answers;
    for (int count : {1, 2, 8}) {
        cv::setNumThreads(count);
        cv::Mat first = toBgra(frameAt(page(), 0, 400));
        cv::Mat second = toBgra(frameAt(page(), 88, 400));
        answers << DetectDisplacement(first, second, SlideDirection::Both);
    }
    cv::setNumThreads(threads);
    QCOMPARE(answers, QVector<int>({-88, -88, -88}));
}

void TestDetectDisplacement::equalScoresPreferTheShorterMove()
{
    // Offsets -4 … 3; -3, 2 and 3 score equally best.
    cv::Mat mask = cv::Mat::zeros(8, 1, CV_8UC1);
    cv::Mat score(8, 1, CV_32F, cv::Scalar(0.5f));
    for (int offset : {-3, -2, -1, 1, 2, 3})
        mask.at<uchar>(4 + offset) = 255;
    for (int offset : {-3, 2, 3})
        score.at<float>(4 + offset) = 0.1f;
    int best = 0;
    float bestScore = 0;
    clearOffsetMaskByScore(mask, score, 0.5, &best, &bestScore);
    QCOMPARE(best, 2);
    QCOMPARE(bestScore, 0.1f);
    QCOMPARE(cv::countNonZero(mask), 3);
    QCOMPARE(int(mask.at<uchar>(4 - 3)), 255);
    QCOMPARE(int(mask.at<uchar>(4 + 3)), 255);
}

void TestDetectDisplacement::matchImageFastChecksItsInputs()
{
    const cv::Mat grey(10, 10, CV_8UC1, cv::Scalar(0));
    const cv::Mat colour(10, 10, CV_8UC3, cv::Scalar(0));
    const cv::Mat small(9, 10, CV_8UC1, cv::Scalar(0));
    const auto failure = [](const cv::Mat &a, const cv::Mat &b, const cv::Mat &mask) -> QString {
        try {
            matchImageFast(a, b, mask, 1);
        } catch (const cv::Exception &error) {
            if (error.code != cv::Error::StsAssert || error.func != "matchImageFast"
                || error.file.find("ZorStitching/src/DetectDisplacement") == std::string::npos)
                return QStringLiteral("wrong error");
            return QString::fromStdString(error.err);
        }
        return QString();
    };
    QCOMPARE(failure(grey, colour, grey),
             QStringLiteral("img1.type() == CV_8UC1 && img2.type() == CV_8UC1 && cmpMask.type() == CV_8UC1"));
    QCOMPARE(failure(grey, grey, small),
             QStringLiteral("img1.size() == img2.size() && img1.size() == cmpMask.size()"));

    // Nothing changed anywhere: no pixel is compared.
    QCOMPARE(matchImageFast(grey, grey, grey, 1), FLT_MAX);
}

void TestDetectDisplacement::matchImageFastCountsEveryPixel_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("cols");
    QTest::addColumn<bool>("view");
    QTest::addColumn<int>("offset");
    QTest::newRow("one pixel") << 1 << 1 << false << 0;
    QTest::newRow("16 wide, forward") << 300 << 16 << false << -7;
    QTest::newRow("37 wide, back") << 600 << 37 << false << 150;
    QTest::newRow("512 wide, long runs") << 1100 << 512 << false << -300;
    QTest::newRow("inside a wider frame") << 400 << 45 << true << 33;
}

// Every pixel changed in either place counts once, and a difference of 11
// or more is a mismatch, however the work is split: values sit around the
// threshold and masks hold any non-zero value.
void TestDetectDisplacement::matchImageFastCountsEveryPixel()
{
    QFETCH(int, rows);
    QFETCH(int, cols);
    QFETCH(bool, view);
    QFETCH(int, offset);
    cv::RNG random(uint64(rows * 1000 + cols));
    const int fullCols = view ? cols + 20 : cols;
    cv::Mat a(rows, fullCols, CV_8UC1);
    cv::Mat noise(rows, fullCols, CV_8UC1);
    cv::Mat mask(rows, fullCols, CV_8UC1);
    random.fill(a, cv::RNG::UNIFORM, 20, 230);
    random.fill(noise, cv::RNG::UNIFORM, 0, 24);
    random.fill(mask, cv::RNG::UNIFORM, 0, 4);
    cv::Mat b = a + noise - 12;
    mask.setTo(7, mask == 3);
    if (view) {
        const cv::Rect inner(10, 0, cols, rows);
        a = a(inner);
        b = b(inner);
        mask = mask(inner);
    }
    long long compared = 0;
    long long mismatched = 0;
    for (int y = std::max(0, -offset); y < std::min(rows, rows - offset); ++y) {
        for (int c = 0; c < cols; ++c) {
            if (mask.at<uchar>(y, c) == 0 && mask.at<uchar>(y + offset, c) == 0)
                continue;
            ++compared;
            mismatched += std::abs(int(a.at<uchar>(y, c)) - int(b.at<uchar>(y + offset, c))) > 10;
        }
    }
    QVERIFY(compared > 0);
    QCOMPARE(matchImageFast(a, b, mask, offset), float(mismatched) / float(compared));
}

QTEST_MAIN(TestDetectDisplacement)
#include "test_longshot_displacement.moc"
