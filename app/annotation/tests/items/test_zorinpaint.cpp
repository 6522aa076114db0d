// The erasing engine on real pictures: the window it works in, its size
// budget, the plain-background source, the texture synthesis and the model
// path (through tiny generated models and the real model runner).

#include "zorcolordifference.h"
#include "zorinpaint.h"

#include <QFile>
#include <QPainter>
#include <QtTest>

#include <opencv2/imgproc.hpp>

namespace {

QImage whiteWithBlackStroke(QImage *mask)
{
    QImage image(240, 160, QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 4));
    painter.drawLine(60, 80, 180, 80);
    painter.drawText(QRectF(60, 40, 120, 30), Qt::AlignCenter, QStringLiteral("Erase me"));
    painter.end();
    *mask = QImage(image.size(), QImage::Format_Grayscale8);
    mask->fill(0);
    QPainter maskPainter(mask);
    maskPainter.fillRect(QRect(55, 38, 130, 50), Qt::white);
    return image;
}

// A busy, non-repeating picture: no plain background anywhere.
QImage noisyPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    quint32 state = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            image.setPixelColor(x, y, QColor((x * 7 + (state >> 24)) & 255, (y * 5 + (state >> 16)) & 255,
                                             ((x ^ y) * 3) & 255));
        }
    }
    return image;
}

QImage blobMask(const QSize &size, const QRect &blob)
{
    QImage mask(size, QImage::Format_Grayscale8);
    mask.fill(0);
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(blob);
    return mask;
}

QByteArray readModel(const char *name)
{
    QFile file(QStringLiteral(ZORBEL_TEST_DATA_DIR "/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool maskSet(const QImage &mask, int x, int y) { return qGray(mask.pixel(x, y)) != 0; }

} // namespace

class TestZorInpaint : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cropWindow_data();
    void cropWindow();
    void pixelBudget_data();
    void pixelBudget();
    void unsuitableInput_data();
    void unsuitableInput();
    void strokeOnWhiteFilledWhite();
    void sameInputSameOutput();
    void busyBackgroundUsesRing();
    void modelMethods_data();
    void modelMethods();
    void solidFill_data();
    void solidFill();
    void ciede2000_data();
    void ciede2000();
    void colourConversions();
};

void TestZorInpaint::cropWindow_data()
{
    QTest::addColumn<QRect>("box");
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QRect>("window");
    // Small box (factor 16), margin 20, pushed in from the right and bottom edge.
    QTest::newRow("right and bottom edge") << QRect(180, 90, 20, 10) << QSize(200, 100) << QRect(140, 50, 60, 50);
    // Margin 15 on the left and top edge: the window grows to the other side instead.
    QTest::newRow("left and top edge") << QRect(0, 0, 10, 10) << QSize(200, 100) << QRect(0, 0, 40, 40);
    // Area 8192 takes factor 8: margin floor((sqrt(192^2 + 4*7*8192) - 192) / 4) = 80.
    QTest::newRow("factor 8") << QRect(100, 100, 128, 64) << QSize(600, 400) << QRect(20, 20, 288, 224);
    // A box as large as the picture: the window is the picture.
    QTest::newRow("whole picture") << QRect(0, 0, 200, 100) << QSize(200, 100) << QRect(0, 0, 200, 100);
}

void TestZorInpaint::cropWindow()
{
    QFETCH(QRect, box);
    QFETCH(QSize, image);
    QFETCH(QRect, window);
    const cv::Rect got = ZorInpaint::cropWindow(cv::Rect(box.x(), box.y(), box.width(), box.height()),
                                                cv::Size(image.width(), image.height()));
    QCOMPARE(QRect(got.x, got.y, got.width, got.height), window);
}

void TestZorInpaint::pixelBudget_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("large");
    QTest::addColumn<QSize>("reduced");
    QTest::newRow("65536 kept") << QSize(256, 256) << 0 << QSize(256, 256);
    // 65537 is prime: one row, shortened by one pixel.
    QTest::newRow("65537 reduced") << QSize(65537, 1) << 0 << QSize(65536, 1);
    QTest::newRow("quarter") << QSize(512, 512) << 0 << QSize(256, 256);
    QTest::newRow("large budget kept") << QSize(1024, 1024) << 1 << QSize(1024, 1024);
    QTest::newRow("large budget reduced") << QSize(2048, 1024) << 1 << QSize(1448, 724);
}

void TestZorInpaint::pixelBudget()
{
    QFETCH(QSize, size);
    QFETCH(int, large);
    QFETCH(QSize, reduced);
    QImage image(size, QImage::Format_RGB888);
    image.fill(Qt::gray);
    QImage mask(size, QImage::Format_Grayscale8);
    mask.fill(255);
    const auto [small, smallMask] = ZorInpaint::resizeSmall(image, mask, large);
    QCOMPARE(QSize(small.cols, small.rows), reduced);
    QCOMPARE(QSize(smallMask.cols, smallMask.rows), reduced);
    QCOMPARE(smallMask.channels(), 1);
}

void TestZorInpaint::unsuitableInput_data()
{
    QTest::addColumn<QSize>("imageSize");
    QTest::addColumn<QSize>("maskSize");
    QTest::addColumn<bool>("maskEmpty");
    QTest::newRow("empty image") << QSize(0, 0) << QSize(10, 10) << false;
    QTest::newRow("sizes differ") << QSize(10, 10) << QSize(10, 11) << false;
    QTest::newRow("no masked pixel") << QSize(10, 10) << QSize(10, 10) << true;
}

void TestZorInpaint::unsuitableInput()
{
    QFETCH(QSize, imageSize);
    QFETCH(QSize, maskSize);
    QFETCH(bool, maskEmpty);
    QImage image(imageSize, QImage::Format_RGB888);
    image.fill(Qt::white);
    QImage mask(maskSize, QImage::Format_Grayscale8);
    mask.fill(maskEmpty ? 0 : 255);
    QVERIFY(ZorInpaint::Inpaint(image, mask, ZorInpaint::InpaintParams()).isNull());
}

void TestZorInpaint::strokeOnWhiteFilledWhite()
{
    QImage mask;
    const QImage image = whiteWithBlackStroke(&mask);
    const QImage out = ZorInpaint::Inpaint(image, mask, ZorInpaint::InpaintParams());
    QVERIFY(!out.isNull());
    QCOMPARE(out.size(), image.size());
    QCOMPARE(out.format(), QImage::Format_RGBA8888);
    int worst = 0;
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x) {
            const QColor colour = out.pixelColor(x, y);
            if (!maskSet(mask, x, y)) {
                QCOMPARE(colour.alpha(), 0);
                continue;
            }
            QCOMPARE(colour.alpha(), 255);
            worst = qMax(worst, 255 - qMin(colour.red(), qMin(colour.green(), colour.blue())));
        }
    }
    QVERIFY2(worst <= 8, qPrintable(QStringLiteral("channel error %1").arg(worst)));
}

void TestZorInpaint::sameInputSameOutput()
{
    const QImage image = noisyPicture(160, 120);
    const QImage mask = blobMask(image.size(), QRect(50, 40, 50, 30));
    const QImage first = ZorInpaint::Inpaint(image, mask, ZorInpaint::InpaintParams());
    const QImage second = ZorInpaint::Inpaint(image, mask, ZorInpaint::InpaintParams());
    QVERIFY(!first.isNull());
    QCOMPARE(first, second);
}

// A busy background has no plain source: method 0 copies from the ring
// around the hole, so every filled pixel is one of the picture's own colours
// near it; method 2 has no model to fall back on and fails.
void TestZorInpaint::busyBackgroundUsesRing()
{
    const QImage image = noisyPicture(160, 120);
    const QImage mask = blobMask(image.size(), QRect(60, 50, 20, 16));
    const QImage out = ZorInpaint::Inpaint(image, mask, ZorInpaint::InpaintParams());
    QVERIFY(!out.isNull());
    QSet<QRgb> nearby;
    for (int y = 20; y < 100; ++y) {
        for (int x = 30; x < 110; ++x) {
            if (!maskSet(mask, x, y))
                nearby.insert(image.pixel(x, y) & 0xFFFFFF);
        }
    }
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x) {
            if (maskSet(mask, x, y))
                QVERIFY(nearby.contains(out.pixelColor(x, y).rgb() & 0xFFFFFF));
        }
    }
    ZorInpaint::InpaintParams solidOnly;
    solidOnly.method = 2;
    QVERIFY(ZorInpaint::Inpaint(image, mask, solidOnly).isNull());
}

void TestZorInpaint::modelMethods_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("method");
    QTest::addColumn<bool>("filled");
    QTest::newRow("pass-through") << "inpaint_passthrough.onnx" << 1 << true;
    // A busy picture: the plain-background synthesis does not run, the model does.
    QTest::newRow("pass-through after synthesis") << "inpaint_passthrough.onnx" << 2 << true;
    QTest::newRow("wrong output shape") << "inpaint_wrong_shape.onnx" << 1 << false;
    QTest::newRow("model throws") << "inpaint_throws.onnx" << 1 << false;
    QTest::newRow("no model") << "" << 1 << false;
}

void TestZorInpaint::modelMethods()
{
    QFETCH(QString, model);
    QFETCH(int, method);
    QFETCH(bool, filled);
    const QByteArray bytes = model.isEmpty() ? QByteArray() : readModel(qPrintable(model));
    QVERIFY(model.isEmpty() || !bytes.isEmpty());
    const QImage image = noisyPicture(90, 70);
    const QImage mask = blobMask(image.size(), QRect(30, 20, 30, 25));
    ZorInpaint::InpaintParams params;
    params.method = method;
    params.modelData = reinterpret_cast<const unsigned char *>(bytes.constData());
    params.modelSize = size_t(bytes.size());
    const QImage out = ZorInpaint::Inpaint(image, mask, params);
    QCOMPARE(!out.isNull(), filled);
    if (!filled)
        return;
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x) {
            if (maskSet(mask, x, y))
                QCOMPARE(out.pixelColor(x, y).rgb(), image.pixelColor(x, y).rgb());
            else
                QCOMPARE(out.pixelColor(x, y).alpha(), 0);
        }
    }
}

void TestZorInpaint::solidFill_data()
{
    QTest::addColumn<int>("darkEdgePixels");
    QTest::addColumn<bool>("solid");
    // An 11 by 11 square mask has 40 outline pixels.
    QTest::newRow("all light") << 0 << true;
    QTest::newRow("37 of 40 light") << 3 << true;
    QTest::newRow("exactly 90 percent") << 4 << false;
    QTest::newRow("half") << 20 << false;
}

// White with a black mark inside the mask: the white masked pixels are the
// source, the mark's are not; a darkened outline makes the background mixed.
void TestZorInpaint::solidFill()
{
    QFETCH(int, darkEdgePixels);
    QFETCH(bool, solid);
    cv::Mat image(40, 40, CV_8UC3, cv::Scalar(255, 255, 255));
    cv::Mat mask = cv::Mat::zeros(40, 40, CV_8UC1);
    cv::rectangle(mask, cv::Rect(10, 10, 11, 11), cv::Scalar(255), cv::FILLED);
    cv::line(image, cv::Point(13, 15), cv::Point(17, 15), cv::Scalar(0, 0, 0), 2);
    // Near white: within 30 summed and an invisible difference, it joins the source.
    image.at<cv::Vec3b>(12, 12) = cv::Vec3b(254, 254, 254);
    std::vector<cv::Point> outline;
    for (int x = 10; x <= 20; ++x)
        outline.push_back({x, 10});
    for (int y = 11; y <= 20; ++y)
        outline.push_back({20, y});
    for (int x = 19; x >= 10; --x)
        outline.push_back({x, 20});
    for (int y = 19; y >= 11; --y)
        outline.push_back({10, y});
    QCOMPARE(int(outline.size()), 40);
    for (int i = 0; i < darkEdgePixels; ++i)
        image.at<cv::Vec3b>(outline[size_t(i)]) = cv::Vec3b(0, 0, 0);

    const cv::Mat valid = ZorInpaint::SolidFillDetector(image, mask).generateValidMask();
    QCOMPARE(valid.size(), image.size());
    if (!solid) {
        QCOMPARE(cv::countNonZero(valid), 0);
        return;
    }
    QCOMPARE(int(valid.at<uchar>(19, 12)), 255);
    QCOMPARE(int(valid.at<uchar>(12, 12)), 255);
    QCOMPARE(int(valid.at<uchar>(15, 15)), 0);
    QCOMPARE(int(valid.at<uchar>(5, 5)), 0);
}

void TestZorInpaint::ciede2000_data()
{
    QTest::addColumn<double>("l1");
    QTest::addColumn<double>("a1");
    QTest::addColumn<double>("b1");
    QTest::addColumn<double>("l2");
    QTest::addColumn<double>("a2");
    QTest::addColumn<double>("b2");
    QTest::addColumn<double>("difference");
    // Reference pairs published with the formula's implementation notes.
    QTest::newRow("1") << 50.0 << 2.6772 << -79.7751 << 50.0 << 0.0 << -82.7485 << 2.0425;
    QTest::newRow("2") << 50.0 << 3.1571 << -77.2803 << 50.0 << 0.0 << -82.7485 << 2.8615;
    QTest::newRow("3") << 50.0 << 2.8361 << -74.0200 << 50.0 << 0.0 << -82.7485 << 3.4412;
    QTest::newRow("17") << 50.0 << 2.5 << 0.0 << 73.0 << 25.0 << -18.0 << 27.1492;
    QTest::newRow("18") << 50.0 << 2.5 << 0.0 << 61.0 << -5.0 << 29.0 << 22.8977;
    QTest::newRow("19") << 50.0 << 2.5 << 0.0 << 56.0 << -27.0 << -3.0 << 31.9030;
    QTest::newRow("20") << 50.0 << 2.5 << 0.0 << 58.0 << 24.0 << 15.0 << 19.4535;
    QTest::newRow("21") << 50.0 << 2.5 << 0.0 << 50.0 << 3.1736 << 0.5854 << 1.0000;
    QTest::newRow("25") << 60.2574 << -34.0099 << 36.2677 << 60.4626 << -34.1751 << 39.4387 << 1.2644;
    QTest::newRow("26") << 63.0109 << -31.0961 << -5.8663 << 62.8187 << -29.7946 << -4.0864 << 1.2630;
    QTest::newRow("27") << 61.2901 << 3.7196 << -5.3901 << 61.4292 << 2.2480 << -4.9620 << 1.8731;
    QTest::newRow("28") << 35.0831 << -44.1164 << 3.7933 << 35.0232 << -40.0716 << 1.5901 << 1.8645;
    QTest::newRow("29") << 22.7233 << 20.0904 << -46.6940 << 23.0331 << 14.9730 << -42.5619 << 2.0373;
    QTest::newRow("30") << 36.4612 << 47.8580 << 18.3852 << 36.2715 << 50.5065 << 21.2231 << 1.4146;
    QTest::newRow("31") << 90.8027 << -2.0831 << 1.4410 << 91.1528 << -1.6435 << 0.0447 << 1.4441;
    QTest::newRow("32") << 90.9257 << -0.5406 << -0.9208 << 88.6381 << -0.8985 << -0.7239 << 1.5381;
    QTest::newRow("33") << 6.7747 << -0.2908 << -2.4247 << 5.8714 << -0.0985 << -2.2286 << 0.6377;
    QTest::newRow("34") << 2.0776 << 0.0795 << -1.1350 << 0.9033 << -0.0636 << -0.5514 << 0.9082;
}

void TestZorInpaint::ciede2000()
{
    QFETCH(double, l1);
    QFETCH(double, a1);
    QFETCH(double, b1);
    QFETCH(double, l2);
    QFETCH(double, a2);
    QFETCH(double, b2);
    QFETCH(double, difference);
    const double first[3] = {l1, a1, b1};
    const double second[3] = {l2, a2, b2};
    QVERIFY2(std::abs(cie2000Lab(first, second) - difference) < 1e-4,
             qPrintable(QString::number(cie2000Lab(first, second), 'f', 6)));
    QVERIFY(std::abs(cie2000Lab(second, first) - difference) < 1e-4);
}

void TestZorInpaint::colourConversions()
{
    // sRGB white is L* 100 with no colour; equal colours differ by nothing.
    const double white[3] = {255, 255, 255};
    double lab[3];
    ColorSpaces::RGBtoLAB(white, lab);
    QVERIFY(std::abs(lab[0] - 100.0) < 0.01);
    QVERIFY(std::abs(lab[1]) < 0.05 && std::abs(lab[2]) < 0.05);
    QCOMPARE(Cie2000Comparison(white, white), 0.0);
    const double nearWhite[3] = {254, 254, 254};
    QVERIFY(Cie2000Comparison(white, nearWhite) < 1.0);
    // The linear Adobe RGB round trip returns the colour.
    const double colour[3] = {200, 120, 40};
    double back[3];
    ColorConverter::RGBtoLAB(colour, lab);
    ColorConverter::LABtoRGB(lab, back);
    for (int i = 0; i < 3; ++i)
        QVERIFY2(std::abs(back[i] - colour[i]) < 0.5, qPrintable(QString::number(back[i])));
    const double same[3] = {50, 10, 10};
    QCOMPARE(deltaE(same, same), 0.0);
}

QTEST_MAIN(TestZorInpaint)
#include "test_zorinpaint.moc"
