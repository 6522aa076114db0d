#include "zorocrimage_p.h"
#include "zorocrlab_p.h"
#include "zorocrlayout_p.h"
#include "zorocrtestboxes.h"
#include "zorocrtext.h"

#include <QPainter>
#include <QtTest>

#include <opencv2/imgproc.hpp>

#include <cmath>

using namespace ZorOcr;
using ZorOcrTestBoxes::rectBox;

namespace {

// A box of the given size around a centre, turned by `degrees`.
TextBox rotatedBox(QPointF centre, double width, double height, double degrees)
{
    const double a = degrees * M_PI / 180.0;
    const QPointF u(std::cos(a), std::sin(a)), n(-std::sin(a), std::cos(a));
    const QPointF hu = u * (width / 2), hn = n * (height / 2);
    return TextBox{ centre - hu - hn, centre + hu - hn, centre + hu + hn, centre - hu + hn };
}

cv::Mat page(const QColor &paper, const QColor &ink, const QList<QRect> &textRects, QSize size = QSize(400, 200))
{
    QImage image(size, QImage::Format_RGB888);
    image.fill(paper);
    QPainter painter(&image);
    QFont font("DejaVu Sans");
    font.setPixelSize(18);
    painter.setFont(font);
    painter.setPen(ink);
    for (const QRect &r : textRects)
        painter.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, "Hamburgefonts");
    painter.end();
    return toCVMat(image);
}

ParagraphLineRecord record(const TextBox &box, float shortEdge, QVector<float> fg = { 0, 0, 0 },
                           QVector<float> bg = { 0, 0, 0 })
{
    ParagraphLineRecord r;
    r.box = box;
    r.shortEdge = shortEdge;
    r.foregroundFeature = fg;
    r.backgroundFeature = bg;
    return r;
}

// The block's ink as the layout found it with OpenCV's Lab conversion: line
// pixels at least 0.6 of the farthest one's distance from the background.
QColor foregroundWithOpenCvLab(const cv::Mat &image, const cv::Rect &region, const cv::Mat &lineMask,
                               const QColor &background)
{
    cv::Mat rgb;
    if (image.channels() == 4)
        cv::cvtColor(image(region), rgb, cv::COLOR_RGBA2RGB);
    else if (image.channels() == 1)
        cv::cvtColor(image(region), rgb, cv::COLOR_GRAY2RGB);
    else
        rgb = image(region).clone();
    cv::Mat lab, bgLab;
    cv::cvtColor(rgb, lab, cv::COLOR_RGB2Lab);
    cv::cvtColor(cv::Mat(1, 1, CV_8UC3, cv::Scalar(background.red(), background.green(), background.blue())), bgLab,
                 cv::COLOR_RGB2Lab);
    const cv::Vec3b bg = bgLab.at<cv::Vec3b>(0, 0);
    cv::Mat distance(region.size(), CV_64F, cv::Scalar(0));
    double largest = 0;
    for (int y = 0; y < region.height; ++y)
        for (int x = 0; x < region.width; ++x) {
            if (!lineMask.at<uchar>(y, x))
                continue;
            const cv::Vec3b p = lab.at<cv::Vec3b>(y, x);
            const double dl = (double(p[0]) - bg[0]) / 2.55, da = double(p[1]) - bg[1], db = double(p[2]) - bg[2];
            distance.at<double>(y, x) = std::sqrt(dl * dl + da * da + db * db);
            largest = std::max(largest, distance.at<double>(y, x));
        }
    cv::Mat textMask = lineMask.clone();
    const double cut = std::max(0.6 * largest, 8.0);
    for (int y = 0; y < region.height; ++y)
        for (int x = 0; x < region.width; ++x)
            textMask.at<uchar>(y, x) = textMask.at<uchar>(y, x) && distance.at<double>(y, x) >= cut ? 255 : 0;
    return LayoutDetail::DominantColorInMask(image, region, textMask);
}

} // namespace

class TestZorOcrLayout : public QObject
{
    Q_OBJECT
private slots:
    void directions_data();
    void directions();
    void documentInfo_data();
    void documentInfo();
    void documentColours_data();
    void documentColours();
    void averageColour_data();
    void averageColour();
    void blockColours_data();
    void blockColours();
    void dominantColourOfGrey();
    void labLevelsAsOpenCv();
    void foregroundAsWithOpenCvLab_data();
    void foregroundAsWithOpenCvLab();
    void layoutEmpty();
    void layoutOneBox();
    void layoutRotatedLines();
    void layoutTwoColumnsInColumnOrder();
};

void TestZorOcrLayout::directions_data()
{
    QTest::addColumn<TextBoxList>("boxes");
    QTest::addColumn<double>("minAspectRatio");
    QTest::addColumn<QVector<int>>("expected");
    QTest::newRow("empty") << TextBoxList{} << 1.2 << QVector<int>{};
    QTest::newRow("wide and square") << TextBoxList{ rectBox(0, 0, 100, 20), rectBox(0, 50, 20, 20) } << 1.2
                                     << QVector<int>{ 0, 0 };
    QTest::newRow("tall only") << TextBoxList{ rectBox(0, 0, 20, 100), rectBox(50, 0, 20, 80) } << 1.2 << QVector<int>{ 1, 1 };
    QTest::newRow("squares, most elongated tall") << TextBoxList{ rectBox(0, 0, 20, 22), rectBox(50, 0, 20, 20) } << 1.2
                                                  << QVector<int>{ 1, 1 };
    QTest::newRow("degenerate") << TextBoxList{ TextBox{ { 1, 1 } }, TextBox{ { 0, 0 }, { 0, 0 }, { 5, 5 }, { 5, 5 } } }
                                << 1.2 << QVector<int>{ 0, 0 };
    // The square's nearest anchor is the wide box.
    QTest::newRow("square near the wide box") << TextBoxList{ rectBox(0, 0, 100, 20), rectBox(500, 0, 20, 100),
                                                              rectBox(10, 30, 20, 20) }
                                              << 1.2 << QVector<int>{ 0, 1, 0 };
    // A chain of squares leading away from the tall box.
    QTest::newRow("chain from the tall box") << TextBoxList{ rectBox(0, 0, 100, 20), rectBox(500, 0, 20, 100),
                                                             rectBox(530, 0, 20, 20), rectBox(570, 0, 20, 20) }
                                             << 1.2 << QVector<int>{ 0, 1, 1, 1 };
    QTest::newRow("ratio 0.5 acts as 1") << TextBoxList{ rectBox(0, 0, 20, 20), rectBox(50, 0, 20, 21), rectBox(90, 0, 21, 20) }
                                         << 0.5 << QVector<int>{ 0, 1, 0 };
    QTest::newRow("45 degrees is horizontal") << TextBoxList{ TextBox{ { 0, 0 }, { 100, 100 }, { 90, 110 }, { -10, 10 } } } << 1.2
                                              << QVector<int>{ 0 };
}

void TestZorOcrLayout::directions()
{
    QFETCH(TextBoxList, boxes);
    QFETCH(double, minAspectRatio);
    QFETCH(QVector<int>, expected);
    TextDirectionParams params;
    params.minAspectRatio = minAspectRatio;
    QCOMPARE(ResolveTextBoxDirectionsByProximity(boxes, params), expected);
}

void TestZorOcrLayout::documentInfo_data()
{
    QTest::addColumn<TextBoxList>("boxes");
    QTest::addColumn<float>("scale");
    QTest::addColumn<QPointF>("direction");
    QTest::newRow("one 100x20 box") << TextBoxList{ rectBox(0, 0, 100, 20) } << 1.6f << QPointF(1, 0);
    QTest::newRow("four heights") << TextBoxList{ rectBox(0, 0, 100, 10), rectBox(0, 0, 100, 20), rectBox(0, 0, 100, 30),
                                                  rectBox(0, 0, 100, 40) }
                                  << 1.28f << QPointF(1, 0);
    QTest::newRow("three heights") << TextBoxList{ rectBox(0, 0, 100, 10), rectBox(0, 0, 100, 20), rectBox(0, 0, 100, 30) }
                                   << 1.6f << QPointF(1, 0);
    QTest::newRow("up and down fold") << TextBoxList{ TextBox{ { 0, 0 }, { 0, 100 }, { 10, 100 }, { 10, 0 } },
                                                      TextBox{ { 0, 100 }, { 0, 0 }, { 10, 0 }, { 10, 100 } } }
                                      << 3.2f << QPointF(0, 1);
    QTest::newRow("leftwards folds") << TextBoxList{ TextBox{ { 100, 0 }, { 0, 0 }, { 0, 20 }, { 100, 20 } } } << 1.6f << QPointF(1, 0);
    QTest::newRow("three points") << TextBoxList{ TextBox{ { 0, 0 }, { 10, 0 }, { 10, 10 } } } << 1.0f << QPointF(1, 0);
}

void TestZorOcrLayout::documentInfo()
{
    QFETCH(TextBoxList, boxes);
    QFETCH(float, scale);
    QFETCH(QPointF, direction);
    const ParagraphDocumentInfo info = BuildParagraphDocumentInfo(cv::Mat(), boxes);
    QCOMPARE(info.lines.size(), boxes.size());
    QCOMPARE(info.lines.first().heightScale, scale);
    QCOMPARE(QPointF(info.directionX, info.directionY), direction);
    for (const ParagraphLineRecord &r : info.lines) {
        QCOMPARE(r.foregroundFeature, (QVector<float>{ 0, 0, 0 }));
        QCOMPARE(r.contrastFeature.size(), 3);
    }
}

void TestZorOcrLayout::documentColours_data()
{
    QTest::addColumn<QColor>("paper");
    QTest::addColumn<QColor>("ink");
    QTest::newRow("black on white") << QColor(Qt::white) << QColor(Qt::black);
    QTest::newRow("white on dark") << QColor(30, 30, 30) << QColor(Qt::white);
}

void TestZorOcrLayout::documentColours()
{
    QFETCH(QColor, paper);
    QFETCH(QColor, ink);
    const cv::Mat image = page(paper, ink, { QRect(20, 20, 300, 30) });
    const ParagraphDocumentInfo info = BuildParagraphDocumentInfo(image, { rectBox(14, 16, 200, 38) });
    const ParagraphLineRecord &r = info.lines.first();
    QVERIFY(std::abs(r.backgroundFeature.at(2) - paper.valueF()) < 0.1);
    QVERIFY(std::abs(r.foregroundFeature.at(2) - ink.valueF()) < 0.35);
    QVERIFY(r.contrastFeature.at(1) > 0.4);
    QCOMPARE(r.longEdge, 200.0f);
    QCOMPARE(r.shortEdge, 38.0f);
}

void TestZorOcrLayout::averageColour_data()
{
    QTest::addColumn<QVector<QVector<float>>>("features");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("none") << QVector<QVector<float>>{} << QColor();
    QTest::newRow("too short") << QVector<QVector<float>>{ { 0.5f, 0.5f } } << QColor();
    QTest::newRow("white") << QVector<QVector<float>>{ { 0, 0, 1 } } << QColor::fromHsvF(0, 0, 1);
    // An unmeasured line does not pull a white block towards black.
    QTest::newRow("white and unmeasured") << QVector<QVector<float>>{ { 0, 0, 1 }, { 0, 0, 0 } } << QColor::fromHsvF(0, 0, 1);
    QTest::newRow("only unmeasured") << QVector<QVector<float>>{ { 0, 0, 0 } } << QColor();
    QTest::newRow("red") << QVector<QVector<float>>{ { 1, 0, 1 } } << QColor::fromHsvF(0, 1, 1);
}

void TestZorOcrLayout::averageColour()
{
    QFETCH(QVector<QVector<float>>, features);
    QFETCH(QColor, expected);
    QVector<ParagraphLineRecord> lines;
    QVector<int> group;
    for (const QVector<float> &f : features) {
        group << lines.size();
        lines << record(rectBox(0, 0, 10, 10), 10, f, f);
    }
    QCOMPARE(LayoutDetail::AverageLineColor(group, lines, true), expected);
}

void TestZorOcrLayout::blockColours_data()
{
    QTest::addColumn<QColor>("paper");
    QTest::addColumn<QColor>("ink");
    QTest::addColumn<QColor>("fallback");
    QTest::newRow("black on white") << QColor(Qt::white) << QColor(Qt::black) << QColor(Qt::black);
    QTest::newRow("white on blue") << QColor(20, 40, 120) << QColor(Qt::white) << QColor(Qt::white);
    QTest::newRow("mid grey paper, no ink") << QColor(128, 128, 128) << QColor(128, 128, 128) << QColor(Qt::black);
}

void TestZorOcrLayout::blockColours()
{
    QFETCH(QColor, paper);
    QFETCH(QColor, ink);
    QFETCH(QColor, fallback);
    const cv::Mat image = page(paper, ink, { QRect(40, 40, 300, 30) });
    const TextBox box = rectBox(36, 40, 160, 30);
    const QVector<ParagraphLineRecord> lines{ record(box, 30) };
    const QColor background = ResolveOuterRingBackgroundColor(image, box, { 0 }, lines);
    QCOMPARE(background, paper);
    const QColor foreground = ResolveBlockForegroundColor(image, box, { 0 }, lines, background);
    const QColor wanted = ink == paper ? fallback : ink;
    QVERIFY2(std::abs(foreground.red() - wanted.red()) < 40 && std::abs(foreground.blue() - wanted.blue()) < 40,
             qPrintable(foreground.name()));
    QCOMPARE(ResolveBlockForegroundColor(cv::Mat(), box, { 0 }, lines, paper), fallback);
    QVERIFY(!ResolveBlockForegroundColor(image, box, { 0 }, lines, QColor()).isValid());
    QVERIFY(!ResolveOuterRingBackgroundColor(image, rectBox(1000, 1000, 10, 10), { 0 }, lines).isValid());
}

void TestZorOcrLayout::dominantColourOfGrey()
{
    cv::Mat grey(10, 10, CV_8UC1, cv::Scalar(77));
    const cv::Mat mask(10, 10, CV_8UC1, cv::Scalar(255));
    QCOMPARE(LayoutDetail::DominantColorInMask(grey, cv::Rect(0, 0, 10, 10), mask), QColor(77, 77, 77));
    QVERIFY(!LayoutDetail::DominantColorInMask(grey, cv::Rect(0, 0, 10, 10), cv::Mat::zeros(10, 10, CV_8UC1)).isValid());
}

// Every 8-bit colour against OpenCV's own conversions, whose tables the
// layout no longer builds: its float path rounded and its
// 8-bit path, which interpolates a coarse table in fixed point and is up to
// three levels off the float path itself.
void TestZorOcrLayout::labLevelsAsOpenCv()
{
    cv::Mat rgb(4096, 4096, CV_8UC3);
    for (int y = 0; y < rgb.rows; ++y) {
        auto *row = rgb.ptr<cv::Vec3b>(y);
        for (int x = 0; x < rgb.cols; ++x) {
            const int colour = y * rgb.cols + x;
            row[x] = cv::Vec3b(uchar(colour >> 16), uchar(colour >> 8), uchar(colour));
        }
    }
    cv::Mat lab8, rgbFloat, labFloat;
    cv::cvtColor(rgb, lab8, cv::COLOR_RGB2Lab);
    rgb.convertTo(rgbFloat, CV_32F, 1.0 / 255.0);
    cv::cvtColor(rgbFloat, labFloat, cv::COLOR_RGB2Lab);
    int offExact = 0, off8 = 0;
    for (int y = 0; y < rgb.rows; ++y) {
        const auto *in = rgb.ptr<cv::Vec3b>(y);
        const auto *levels = lab8.ptr<cv::Vec3b>(y);
        const auto *exact = labFloat.ptr<cv::Vec3f>(y);
        for (int x = 0; x < rgb.cols; ++x) {
            const std::array<std::uint8_t, 3> ours = ZorOcr::labOfRgb8(in[x][0], in[x][1], in[x][2]);
            const float exactLevels[3] = { exact[x][0] * 2.55f, exact[x][1] + 128.0f, exact[x][2] + 128.0f };
            int off = 0;
            for (int k = 0; k < 3; ++k) {
                off = std::max(off, std::abs(int(ours[k]) - int(cv::saturate_cast<uchar>(exactLevels[k]))));
                off8 = std::max(off8, std::abs(int(ours[k]) - int(levels[x][k])));
            }
            offExact = std::max(offExact, off);
        }
    }
    QVERIFY2(offExact <= 1, qPrintable(QStringLiteral("%1 levels off the float path").arg(offExact)));
    QVERIFY2(off8 <= 3, qPrintable(QStringLiteral("%1 levels off OpenCV's 8-bit path").arg(off8)));
}

void TestZorOcrLayout::foregroundAsWithOpenCvLab_data()
{
    QTest::addColumn<QColor>("paper");
    QTest::addColumn<QColor>("ink");
    QTest::addColumn<int>("channels");
    const QList<QPair<QColor, QColor>> pairs{ { Qt::white, Qt::black },        { QColor(20, 40, 120), Qt::white },
                                              { QColor(104, 163, 147), QColor(240, 247, 245) },
                                              { QColor(250, 250, 245), QColor(200, 30, 40) },
                                              { QColor(30, 30, 30), QColor(120, 220, 90) },
                                              { QColor(240, 240, 240), QColor(90, 90, 90) } };
    for (const auto &pair : pairs)
        for (int channels : { 1, 3, 4 })
            QTest::addRow("%s on %s, %d channels", qPrintable(pair.second.name()), qPrintable(pair.first.name()),
                          channels)
                << pair.first << pair.second << channels;
}

// Drawn lines with smoothed edges, whose many colours pass the layout's
// colour cache: its ink within a level of what OpenCV's Lab made of it.
void TestZorOcrLayout::foregroundAsWithOpenCvLab()
{
    QFETCH(QColor, paper);
    QFETCH(QColor, ink);
    QFETCH(int, channels);
    cv::Mat image = page(paper, ink, { QRect(20, 20, 360, 30), QRect(20, 60, 360, 30), QRect(20, 100, 360, 30) });
    if (channels == 4)
        cv::cvtColor(image, image, cv::COLOR_RGB2RGBA);
    else if (channels == 1)
        cv::cvtColor(image, image, cv::COLOR_RGB2GRAY);
    const QVector<ParagraphLineRecord> lines{ record(rectBox(16, 20, 170, 30), 30), record(rectBox(16, 60, 170, 30), 30),
                                              record(rectBox(16, 100, 170, 30), 30) };
    const TextBox block = rectBox(16, 20, 170, 110);
    const QColor background = ResolveOuterRingBackgroundColor(image, block, { 0, 1, 2 }, lines);
    QVERIFY(background.isValid());
    const QColor foreground = ResolveBlockForegroundColor(image, block, { 0, 1, 2 }, lines, background);
    const cv::Rect region(16, 20, 171, 111);
    cv::Mat lineMask = cv::Mat::zeros(region.size(), CV_8UC1);
    for (const ParagraphLineRecord &line : lines) {
        std::vector<cv::Point> points;
        for (const QPointF &p : line.box)
            points.emplace_back(int(std::lround(p.x())) - region.x, int(std::lround(p.y())) - region.y);
        cv::fillPoly(lineMask, std::vector<std::vector<cv::Point>>{ points }, cv::Scalar(255));
    }
    const QColor wanted = foregroundWithOpenCvLab(image, region, lineMask, background);
    QVERIFY(wanted.isValid());
    QVERIFY2(std::abs(foreground.red() - wanted.red()) <= 1 && std::abs(foreground.green() - wanted.green()) <= 1
                 && std::abs(foreground.blue() - wanted.blue()) <= 1,
             qPrintable(foreground.name() + QStringLiteral(" against ") + wanted.name()));
}

void TestZorOcrLayout::layoutEmpty()
{
    const TextBlockList list = ZorOcrLayout(cv::Mat(), {}, ParagraphModelParams(), Vertical);
    QVERIFY(list.blocks.isEmpty());
    QCOMPARE(list.textDirection, int(Horizontal));
}

void TestZorOcrLayout::layoutOneBox()
{
    ParagraphModelParams params;
    params.modelPath = "/nonexistent/paragraph_recognition.onnx";
    const TextBlockList list = ZorOcrLayout(page(Qt::white, Qt::black, { QRect(20, 20, 300, 30) }),
                                            { rectBox(14, 16, 200, 38) }, params, Horizontal);
    QCOMPARE(list.blocks.size(), 1);
    QCOMPARE(list.blocks.first().textLines.size(), 1);
    QCOMPARE(list.blocks.first().textAlignment, int(Center));
    QCOMPARE(list.blocks.first().backgroundColor, QColor(Qt::white));
}

void TestZorOcrLayout::layoutRotatedLines()
{
    const QPointF below(-std::sin(M_PI / 6) * 24, std::cos(M_PI / 6) * 24); // the next line, 24 px down the normal
    const TextBox a = rotatedBox(QPointF(200, 100), 200, 20, 30), b = rotatedBox(QPointF(200, 100) + below, 200, 20, 30);
    const QVector<ParagraphLineRecord> lines{ record(a, 20), record(b, 20) };
    const TextBox box = LayoutDetail::OrientedBlockBox({ 0, 1 }, lines);
    QCOMPARE(box.size(), 4);
    const QPointF edge = box.at(1) - box.at(0);
    QVERIFY(std::abs(std::atan2(edge.y(), edge.x()) * 180 / M_PI - 30) < 1e-6);
    QVERIFY(std::abs(QLineF(box.at(0), box.at(1)).length() - 200) < 1e-6);
    // A reversed outline adds to the same axis.
    const TextBox reversed{ a.at(2), a.at(3), a.at(0), a.at(1) };
    const TextBox box2 = LayoutDetail::OrientedBlockBox({ 0 }, { record(reversed, 20) });
    const QPointF edge2 = box2.at(1) - box2.at(0);
    QVERIFY(std::abs(std::atan2(edge2.y(), edge2.x()) * 180 / M_PI - 30) < 1e-6);
    QVERIFY(LayoutDetail::OrientedBlockBox({ 0 }, { record(TextBox(), 0) }).isEmpty());
}

void TestZorOcrLayout::layoutTwoColumnsInColumnOrder()
{
    TextBoxList boxes;
    for (int r = 0; r < 5; ++r) {
        boxes << rectBox(620, 40 + r * 30, 500, 22); // right column listed first
        boxes << rectBox(40, 40 + r * 30, 500, 22);
    }
    const TextBlockList list = ZorOcrLayout(cv::Mat(), boxes, ParagraphModelParams(), Horizontal);
    QCOMPARE(list.blocks.size(), 10);
    for (int i = 0; i < 10; ++i) {
        const QRectF r = list.blocks.at(i).boundingRect();
        QCOMPARE(r.left() < 600, i < 5);
        QCOMPARE(r.top(), 40.0 + (i % 5) * 30);
    }
}

QTEST_MAIN(TestZorOcrLayout)
#include "test_zorocrlayout.moc"
