#include "zorocrimage_p.h"
#include "zorlogcapture.h"

#include <QtTest>

Q_DECLARE_METATYPE(cv::Rect2f)

using namespace ZorOcr;

class TestZorOcrImage : public QObject
{
    Q_OBJECT
private slots:
    void toCVMatCopiesRgb888();
    void toCVMatRejectsOtherFormats();
    void toQImage_data();
    void toQImage();
    void chw();
    void newSize_data();
    void newSize();
    void paddingTo32();
    void angles_data();
    void angles();
    void horizontal();
    void gaps_data();
    void gaps();
    void rotatePoint();
};

void TestZorOcrImage::toCVMatCopiesRgb888()
{
    QImage image(3, 2, QImage::Format_RGB888); // lines padded to 12 bytes
    QCOMPARE(image.bytesPerLine(), 12);
    image.fill(QColor(10, 20, 30));
    const cv::Mat mat = toCVMat(image);
    QCOMPARE(mat.cols, 3);
    QCOMPARE(mat.rows, 2);
    QVERIFY(mat.isContinuous());
    QCOMPARE(mat.at<cv::Vec3b>(1, 2), cv::Vec3b(10, 20, 30));
}

void TestZorOcrImage::toCVMatRejectsOtherFormats()
{
    ZorLogCapture log;
    QVERIFY(toCVMat(QImage(4, 4, QImage::Format_ARGB32)).empty());
    QCOMPARE(log.count("Warning: image is not a RGB888 image"), 1);
}

void TestZorOcrImage::toQImage_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("format");
    QTest::newRow("grey") << CV_8UC1 << int(QImage::Format_Grayscale8);
    QTest::newRow("rgb") << CV_8UC3 << int(QImage::Format_RGB888);
    QTest::newRow("rgba") << CV_8UC4 << int(QImage::Format_RGBA8888);
    QTest::newRow("16-bit") << CV_16UC1 << int(QImage::Format_Invalid);
}

void TestZorOcrImage::toQImage()
{
    QFETCH(int, type);
    QFETCH(int, format);
    const QImage image = ZorOcr::toQImage(cv::Mat(5, 7, type, cv::Scalar::all(9)));
    QCOMPARE(int(image.format()), format);
    if (format != QImage::Format_Invalid)
        QCOMPARE(image.size(), QSize(7, 5));
    QVERIFY(ZorOcr::toQImage(cv::Mat()).isNull());
}

void TestZorOcrImage::chw()
{
    cv::Mat image(2, 2, CV_32FC3);
    for (int i = 0; i < 4; ++i)
        image.at<cv::Vec3f>(i / 2, i % 2) = cv::Vec3f(float(i), 10.f + i, 20.f + i);
    QVector<float> out;
    ConvertImageToCHW(image, out);
    QCOMPARE(out, (QVector<float>{ 0, 1, 2, 3, 10, 11, 12, 13, 20, 21, 22, 23 }));
    QVector<float> untouched{ 1.f };
    ConvertImageToCHW(cv::Mat(2, 2, CV_8UC3), untouched);
    QCOMPARE(untouched, QVector<float>{ 1.f });
}

void TestZorOcrImage::newSize_data()
{
    QTest::addColumn<uint>("width");
    QTest::addColumn<uint>("height");
    QTest::addColumn<uint>("newWidth");
    QTest::addColumn<uint>("newHeight");
    QTest::newRow("small grows to 32s") << 100u << 50u << 128u << 64u;
    QTest::newRow("large shrinks") << 2000u << 1000u << 960u << 480u;
    QTest::newRow("tall") << 500u << 1000u << 480u << 960u;
}

void TestZorOcrImage::newSize()
{
    QFETCH(uint, width);
    QFETCH(uint, height);
    QFETCH(uint, newWidth);
    QFETCH(uint, newHeight);
    unsigned int w = 0, h = 0;
    CalcNewSizeByMaxSideLen(width, height, 960, &w, &h, 32);
    QCOMPARE(w, newWidth);
    QCOMPARE(h, newHeight);
}

void TestZorOcrImage::paddingTo32()
{
    cv::Mat mat(64, 64, CV_8UC1, cv::Scalar(1));
    AddPaddingTo32(mat);
    QCOMPARE(mat.rows, 96);
    QCOMPARE(mat.cols, 96);
}

void TestZorOcrImage::angles_data()
{
    QTest::addColumn<float>("a");
    QTest::addColumn<float>("b");
    QTest::addColumn<float>("diff");
    QTest::newRow("across zero") << 350.f << 10.f << 20.f;
    QTest::newRow("opposite") << -90.f << 90.f << 180.f;
    QTest::newRow("same") << 45.f << 405.f << 0.f;
}

void TestZorOcrImage::angles()
{
    QFETCH(float, a);
    QFETCH(float, b);
    QFETCH(float, diff);
    QCOMPARE(angleDiff(a, b), diff);
}

void TestZorOcrImage::horizontal()
{
    QVERIFY(isHorizontal(cv::RotatedRect(cv::Point2f(0, 0), cv::Size2f(10, 10), 45.f)));
    QVERIFY(!isHorizontal(cv::RotatedRect(cv::Point2f(0, 0), cv::Size2f(10, 10), 45.5f)));
    QVERIFY(!isHorizontal(cv::RotatedRect(cv::Point2f(0, 0), cv::Size2f(5, 10), 0.f)));
}

void TestZorOcrImage::gaps_data()
{
    QTest::addColumn<cv::Rect2f>("a");
    QTest::addColumn<cv::Rect2f>("b");
    QTest::addColumn<double>("gap");
    QTest::newRow("apart") << cv::Rect2f(0, 0, 10, 5) << cv::Rect2f(15, 0, 10, 5) << 5.0;
    QTest::newRow("apart, swapped") << cv::Rect2f(15, 0, 10, 5) << cv::Rect2f(0, 0, 10, 5) << 5.0;
    QTest::newRow("overlap") << cv::Rect2f(0, 0, 10, 5) << cv::Rect2f(8, 0, 10, 5) << -2.0;
    QTest::newRow("touch") << cv::Rect2f(0, 0, 10, 5) << cv::Rect2f(10, 0, 10, 5) << 0.0;
}

void TestZorOcrImage::gaps()
{
    QFETCH(cv::Rect2f, a);
    QFETCH(cv::Rect2f, b);
    QFETCH(double, gap);
    QCOMPARE(clacRectHorizontalGap(a, b) + 0.0, gap);
    const cv::Rect2f ta(a.y, a.x, a.height, a.width), tb(b.y, b.x, b.height, b.width);
    QCOMPARE(clacRectVerticalGap(ta, tb) + 0.0, gap);
}

void TestZorOcrImage::rotatePoint()
{
    const cv::Point2f p = RotatePoint(cv::Point2f(1, 0), 90.f, cv::Point2f(0, 0));
    QVERIFY(std::fabs(p.x) < 1e-6f);
    QVERIFY(std::fabs(p.y - 1.f) < 1e-6f);
}

QTEST_GUILESS_MAIN(TestZorOcrImage)
#include "test_zorocrimage.moc"
