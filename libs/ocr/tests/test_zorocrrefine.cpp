#include "zorocrrefine_p.h"
#include "zorocrtestboxes.h"

#include <QtTest>

#include <opencv2/imgproc.hpp>

Q_DECLARE_METATYPE(cv::Mat)

using namespace ZorOcr;
using ZorOcrTestBoxes::rectBox;

namespace {

// A page with one dark (or light) bar of "ink" at (60, 40, 120 x 20).
cv::Mat page(bool lightInk)
{
    cv::Mat image(120, 260, CV_8UC3, lightInk ? cv::Scalar(30, 30, 30) : cv::Scalar(245, 245, 245));
    cv::rectangle(image, cv::Rect(60, 40, 120, 20), lightInk ? cv::Scalar(240, 240, 240) : cv::Scalar(10, 10, 10),
                  cv::FILLED);
    return image;
}

} // namespace

class TestZorOcrRefine : public QObject
{
    Q_OBJECT
private slots:
    void unchanged_data();
    void unchanged();
    void tightensToTheInk_data();
    void tightensToTheInk();
    void edgesMoveInAtMostATenth();
    void clampedIntoTheImage();
};

void TestZorOcrRefine::unchanged_data()
{
    QTest::addColumn<cv::Mat>("image");
    QTest::addColumn<TextBox>("box");
    QTest::newRow("3 long") << page(false) << rectBox(60, 40, 3, 20);
    QTest::newRow("5 thick") << page(false) << rectBox(60, 40, 120, 5);
    QTest::newRow("empty area") << page(false) << rectBox(10, 70, 100, 30);
    QTest::newRow("two channels") << cv::Mat(120, 260, CV_8UC2, cv::Scalar(0, 255)) << rectBox(50, 30, 140, 40);
    QTest::newRow("three points") << page(false) << TextBox{ { 0, 0 }, { 10, 0 }, { 10, 10 } };
}

void TestZorOcrRefine::unchanged()
{
    QFETCH(cv::Mat, image);
    QFETCH(TextBox, box);
    TextBox refined = box;
    RefineBoxByProjection(image, refined, Mixed, 1.0, 1.0);
    QCOMPARE(refined, box);
}

void TestZorOcrRefine::tightensToTheInk_data()
{
    QTest::addColumn<bool>("lightInk");
    QTest::newRow("dark on light") << false;
    QTest::newRow("light on dark") << true;
}

void TestZorOcrRefine::tightensToTheInk()
{
    QFETCH(bool, lightInk);
    TextBoxList boxes{ rectBox(50, 32, 140, 36) };
    RefineTextBoxesByProjection(page(lightInk), boxes, Horizontal);
    const QRectF bounds = QPolygonF(boxes.first()).boundingRect();
    // Ink at x 60..180, y 40..60; one pixel of margin each way.
    QVERIFY2(std::abs(bounds.left() - 59) <= 1.5 && std::abs(bounds.right() - 181) <= 1.5
                 && std::abs(bounds.top() - 39) <= 1.5 && std::abs(bounds.bottom() - 61) <= 1.5,
             qPrintable(QString("%1 %2 %3 %4").arg(bounds.left()).arg(bounds.top()).arg(bounds.right()).arg(bounds.bottom())));
}

void TestZorOcrRefine::edgesMoveInAtMostATenth()
{
    cv::Mat image(120, 260, CV_8UC3, cv::Scalar(245, 245, 245));
    cv::rectangle(image, cv::Rect(60, 40, 50, 20), cv::Scalar(10, 10, 10), cv::FILLED);
    TextBox box = rectBox(60, 40, 100, 20); // ink only in the left half
    RefineBoxByProjection(image, box, Horizontal, 1.0, 1.0);
    // The right edge moves in by round(0.1 * 100) = 10, then out by the 1-pixel margin.
    QVERIFY2(std::abs(box.at(1).x() - 151) <= 1.0, qPrintable(QString::number(box.at(1).x())));
}

void TestZorOcrRefine::clampedIntoTheImage()
{
    cv::Mat image(60, 100, CV_8UC3, cv::Scalar(245, 245, 245));
    cv::rectangle(image, cv::Rect(0, 20, 60, 20), cv::Scalar(10, 10, 10), cv::FILLED);
    TextBox box = rectBox(-5, 15, 70, 30);
    RefineBoxByProjection(image, box, Horizontal, 1.0, 1.0);
    for (const QPointF &p : box)
        QVERIFY(p.x() >= 0 && p.x() <= 99 && p.y() >= 0 && p.y() <= 59);
}

QTEST_GUILESS_MAIN(TestZorOcrRefine)
#include "test_zorocrrefine.moc"
