// The model-free object detector on synthetic pictures.

#include "zormosaicobjdet.h"

#include <QTest>

#include <opencv2/imgproc.hpp>

using namespace ZorMosaicObjDet;

namespace {

// A square of many grey levels, as a profile picture has.
void drawPhoto(cv::Mat &image, const cv::Rect &rect)
{
    for (int y = 0; y < rect.height; ++y) {
        for (int x = 0; x < rect.width; ++x) {
            const int v = (x * 7 + y * 13) % 200 + 20;
            image.at<cv::Vec3b>(rect.y + y, rect.x + x) = cv::Vec3b(uchar(v), uchar((v * 3) % 230), uchar(255 - v));
        }
    }
}

cv::Mat whiteImage(int width, int height) { return cv::Mat(height, width, CV_8UC3, cv::Scalar(255, 255, 255)); }

Contour squareContour(const cv::Rect &rect)
{
    return {{rect.x, rect.y},
            {rect.x + rect.width - 1, rect.y},
            {rect.x + rect.width - 1, rect.y + rect.height - 1},
            {rect.x, rect.y + rect.height - 1}};
}

} // namespace

class TestAutoMosaicDetector : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void identicalAvatarsShareAnId();
    void longLines_data();
    void longLines();
    void mostlyWhite_data();
    void mostlyWhite();
    void flatShareDecidesAvatar_data();
    void flatShareDecidesAvatar();
    void nestedButtons_data();
    void nestedButtons();
    void shieldedRects_data();
    void shieldedRects();
    void idsStartAtOneWithoutGaps();
    void overlapAndDistance();
};

void TestAutoMosaicDetector::identicalAvatarsShareAnId()
{
    cv::Mat image = whiteImage(640, 480);
    drawPhoto(image, cv::Rect(100, 100, 48, 48));
    drawPhoto(image, cv::Rect(100, 300, 48, 48));
    DetectParams params;
    params.image = &image;
    const ObjectList objects = detect(params);
    QList<Object> avatars;
    for (const Object &object : objects) {
        if (object.type == Object::Avatar)
            avatars.append(object);
    }
    QCOMPARE(avatars.size(), 2);
    QCOMPARE(avatars[0].id, avatars[1].id);
    QCOMPARE(avatars[0].rect.width, 48);
    QVERIFY(avatars[0].rect.y != avatars[1].rect.y);
}

void TestAutoMosaicDetector::longLines_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("removed");
    QTest::newRow("800 wide: limit 100") << 800 << true;
    QTest::newRow("801 wide: limit 150") << 801 << false;
}

void TestAutoMosaicDetector::longLines()
{
    QFETCH(int, width);
    QFETCH(bool, removed);
    cv::Mat image = whiteImage(width, 800);
    cv::line(image, cv::Point(100, 400), cv::Point(219, 400), cv::Scalar(0, 0, 0), 1, cv::LINE_8);
    const cv::Mat edges = preprocessImage(image, nullptr);
    const cv::Rect stroke(100, 399, 120, 3);
    QVERIFY(cv::countNonZero(edges(stroke)) >= 118);
    const cv::Mat cleaned = removeLongLines(edges, image);
    QCOMPARE(cv::countNonZero(cleaned(stroke)) == 0, removed);
}

void TestAutoMosaicDetector::mostlyWhite_data()
{
    QTest::addColumn<int>("brightPixels");
    QTest::addColumn<int>("brightValue");
    QTest::addColumn<bool>("white");
    QTest::newRow("81 % brighter than 245") << 81 << 246 << true;
    QTest::newRow("exactly 80 %") << 80 << 246 << false;
    QTest::newRow("245 itself is not brighter") << 100 << 245 << false;
}

void TestAutoMosaicDetector::mostlyWhite()
{
    QFETCH(int, brightPixels);
    QFETCH(int, brightValue);
    QFETCH(bool, white);
    cv::Mat grey(10, 10, CV_8U, cv::Scalar(0));
    for (int i = 0; i < brightPixels; ++i)
        grey.at<uchar>(i / 10, i % 10) = uchar(brightValue);
    QCOMPARE(isMostlyWhite(grey, 245, 0.8), white);
    // A region that is mostly white is never classified.
    cv::Mat colour;
    cv::cvtColor(grey, colour, cv::COLOR_GRAY2BGR);
    const ObjectList objects = classifyAvatarAndButton({squareContour(cv::Rect(0, 0, 10, 10))}, colour);
    QCOMPARE(objects.empty(), white);
}

void TestAutoMosaicDetector::flatShareDecidesAvatar_data()
{
    QTest::addColumn<int>("peakPixels");
    QTest::addColumn<int>("type");
    QTest::newRow("exactly 40 %: avatar") << 500 << int(Object::Avatar);
    QTest::newRow("above 40 %: button") << 501 << int(Object::Button);
}

void TestAutoMosaicDetector::flatShareDecidesAvatar()
{
    QFETCH(int, peakPixels);
    QFETCH(int, type);
    // 50 x 50: two levels of peakPixels each, the rest spread thinly.
    cv::Mat grey(50, 50, CV_8U);
    for (int i = 0; i < 2500; ++i) {
        uchar value = uchar(30 + (i % 200));
        if (i < peakPixels)
            value = 10;
        else if (i < 2 * peakPixels)
            value = 20;
        grey.at<uchar>(i / 50, i % 50) = value;
    }
    cv::Mat image;
    cv::cvtColor(grey, image, cv::COLOR_GRAY2BGR);
    const ObjectList objects = classifyAvatarAndButton({squareContour(cv::Rect(0, 0, 50, 50))}, image);
    QCOMPARE(int(objects.size()), 1);
    QCOMPARE(objects[0].type, type);
}

void TestAutoMosaicDetector::nestedButtons_data()
{
    QTest::addColumn<QRect>("outer");
    QTest::addColumn<QRect>("inner");
    QTest::addColumn<int>("kept");
    QTest::newRow("inside a larger button") << QRect(0, 0, 100, 100) << QRect(10, 10, 20, 20) << 1;
    QTest::newRow("edges touching, inside") << QRect(0, 0, 100, 100) << QRect(0, 0, 100, 50) << 1;
    QTest::newRow("equal area, same place") << QRect(0, 0, 100, 100) << QRect(0, 0, 100, 100) << 2;
    QTest::newRow("reaching outside") << QRect(0, 0, 100, 100) << QRect(90, 10, 20, 20) << 2;
}

void TestAutoMosaicDetector::nestedButtons()
{
    QFETCH(QRect, outer);
    QFETCH(QRect, inner);
    QFETCH(int, kept);
    ObjectList objects(2);
    objects[0].rect = cv::Rect(outer.x(), outer.y(), outer.width(), outer.height());
    objects[1].rect = cv::Rect(inner.x(), inner.y(), inner.width(), inner.height());
    removeContainedSmallRects(&objects);
    QCOMPARE(int(objects.size()), kept);
    QCOMPARE(objects[0].rect.width, outer.width());
}

void TestAutoMosaicDetector::shieldedRects_data()
{
    QTest::addColumn<QRect>("shielded");
    QTest::addColumn<int>("blankPixels");
    // Half the pixels of the checkerboard (the dark ones) are edges.
    QTest::newRow("reaching past the top-left edge") << QRect(-10, -10, 30, 30) << 200;
    QTest::newRow("wholly outside") << QRect(-50, -50, 20, 20) << 0;
    QTest::newRow("reaching past the bottom-right edge") << QRect(90, 90, 40, 40) << 50;
}

void TestAutoMosaicDetector::shieldedRects()
{
    QFETCH(QRect, shielded);
    QFETCH(int, blankPixels);
    // A checkerboard: every dark pixel is an edge.
    cv::Mat image(100, 100, CV_8UC3);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            image.at<cv::Vec3b>(y, x) = (x + y) % 2 ? cv::Vec3b(0, 0, 0) : cv::Vec3b(255, 255, 255);
    DetectParams params;
    params.image = &image;
    params.shieldedRects.emplace_back(shielded.x(), shielded.y(), shielded.width(), shielded.height());
    const int unshielded = cv::countNonZero(preprocessImage(image, nullptr));
    QCOMPARE(unshielded, 5000);
    QCOMPARE(unshielded - cv::countNonZero(preprocessImage(image, &params)), blankPixels);
}

void TestAutoMosaicDetector::idsStartAtOneWithoutGaps()
{
    cv::Mat image = whiteImage(300, 100);
    drawPhoto(image, cv::Rect(10, 10, 40, 40));
    cv::rectangle(image, cv::Rect(100, 10, 40, 40), cv::Scalar(0, 0, 255), cv::FILLED);
    cv::circle(image, cv::Point(220, 30), 18, cv::Scalar(20, 200, 20), cv::FILLED);
    ObjectList objects(4);
    objects[0].rect = cv::Rect(10, 10, 40, 40);
    objects[0].type = Object::Avatar;
    objects[1].rect = cv::Rect(100, 10, 40, 40);
    objects[2].rect = cv::Rect(200, 10, 40, 40);
    objects[3].rect = cv::Rect(10, 10, 40, 40); // a button looking like the avatar
    assignObjectIDs(&objects, image);
    QCOMPARE(objects[0].id, 1);
    QCOMPARE(objects[1].id, 2);
    QCOMPARE(objects[2].id, 3);
    QCOMPARE(objects[3].id, 4);
}

void TestAutoMosaicDetector::overlapAndDistance()
{
    QCOMPARE(calculateOverlapArea(cv::Rect(0, 0, 10, 10), cv::Rect(5, 5, 10, 10)), 25.0);
    QCOMPARE(calculateOverlapArea(cv::Rect(0, 0, 10, 10), cv::Rect(10, 0, 10, 10)), 0.0);
    QCOMPARE(horizontalDistance(cv::Point(0, 5), cv::Rect(10, 0, 10, 10)), 10);
    QCOMPARE(horizontalDistance(cv::Point(25, 5), cv::Rect(10, 0, 10, 10)), 5);
    QCOMPARE(horizontalDistance(cv::Point(15, 5), cv::Rect(10, 0, 10, 10)), 0);
    QCOMPARE(horizontalDistance(cv::Point(15, 11), cv::Rect(10, 0, 10, 10)), INT_MAX);
}

QTEST_GUILESS_MAIN(TestAutoMosaicDetector)
#include "test_automosaicdetector.moc"
