#include "zorocrcrop_p.h"
#include "zorocrtestboxes.h"

#include <QtTest>

#include <QImage>

using namespace ZorOcr;
using ZorOcrTestBoxes::rectBox;

class TestZorOcrCrop : public QObject
{
    Q_OBJECT
private slots:
    void sizes_data();
    void sizes();
    void packSkipsBoxesWithoutACrop();
};

void TestZorOcrCrop::sizes_data()
{
    QTest::addColumn<TextBox>("box");
    QTest::addColumn<int>("target");
    QTest::addColumn<bool>("scaleAlways");
    QTest::addColumn<bool>("rotateTall");
    QTest::addColumn<QSize>("size");
    QTest::newRow("no upscaling") << rectBox(10, 10, 200, 40) << 48 << false << false << QSize(200, 40);
    QTest::newRow("scale always") << rectBox(10, 10, 200, 40) << 48 << true << false << QSize(240, 48);
    QTest::newRow("down to 48") << rectBox(10, 10, 200, 80) << 48 << false << false << QSize(120, 48);
    QTest::newRow("down to 48, scale always") << rectBox(10, 10, 200, 80) << 48 << true << false << QSize(120, 48);
    QTest::newRow("tall turns") << rectBox(10, 10, 30, 90) << 0 << false << true << QSize(90, 30);
    QTest::newRow("short stays") << rectBox(10, 10, 30, 40) << 0 << false << true << QSize(30, 40);
    QTest::newRow("one column") << TextBox{ { 5, 5 }, { 5.2, 5 }, { 5.2, 50 }, { 5, 50 } } << 0 << false << false
                                << QSize(0, 0);
    QTest::newRow("one row") << TextBox{ { 5, 5 }, { 50, 5 }, { 50, 5.3 }, { 5, 5.3 } } << 48 << true << false
                             << QSize(0, 0);
    QTest::newRow("partly outside") << rectBox(-20, 100, 100, 40) << 0 << false << false << QSize(100, 40);
}

void TestZorOcrCrop::sizes()
{
    QFETCH(TextBox, box);
    QFETCH(int, target);
    QFETCH(bool, scaleAlways);
    QFETCH(bool, rotateTall);
    QFETCH(QSize, size);
    const cv::Mat image(200, 300, CV_8UC3, cv::Scalar(200, 100, 50));
    const cv::Mat crop = getTextImage(image, box, target, scaleAlways, rotateTall, false);
    QCOMPARE(QSize(crop.cols, crop.rows), size);
}

void TestZorOcrCrop::packSkipsBoxesWithoutACrop()
{
    const cv::Mat image(200, 300, CV_8UC3, cv::Scalar(200, 100, 50));
    const TextBoxList boxes{ rectBox(10, 10, 100, 30), TextBox{ { 5, 5 }, { 5, 5 }, { 5, 5 }, { 5, 5 } },
                             rectBox(10, 60, 120, 40) };
    const QByteArray packed = packTextBoxImagesB64(image, boxes, 48, false);
    const QList<QByteArray> parts = packed.split('|');
    QCOMPARE(parts.size(), 2);
    for (const QByteArray &part : parts) {
        const QByteArray jpeg = QByteArray::fromBase64(part);
        const QImage decoded = QImage::fromData(jpeg, "JPG");
        QVERIFY(!decoded.isNull());
    }
    QVERIFY(packTextBoxImagesB64(image, {}, 48, false).isEmpty());
}

QTEST_GUILESS_MAIN(TestZorOcrCrop)
#include "test_zorocrcrop.moc"
