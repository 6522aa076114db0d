#include "zorlinepath.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QtTest>

class TestZorLinePath : public QObject
{
    Q_OBJECT
private slots:
    void straightArrowGeometry_data();
    void straightArrowGeometry();
    void unknownTypesAreEmpty_data();
    void unknownTypesAreEmpty();
    void outlineAndFillAreTheSame();
    void polylineOverload_data();
    void polylineOverload();
    void repeatedPointsStayFinite();
    void shapeFromPath_data();
    void shapeFromPath();
    void easing();
    void renderAllShapes();
};

void TestZorLinePath::straightArrowGeometry_data()
{
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<bool>("inside");
    // Pen 4, (0, 0) to (100, 0): tip (100, 0), barbs (86.8, +-6.6), notch (91.2, 0).
    QTest::newRow("near the tip") << QPointF(99, 0) << true;
    QTest::newRow("inside a barb") << QPointF(88, 5.5) << true;
    QTest::newRow("behind the notch, off the shaft") << QPointF(87.5, 3.5) << false;
    QTest::newRow("shaft start") << QPointF(0.5, 1.9) << true;
    QTest::newRow("beside the shaft") << QPointF(50, 2.2) << false;
    QTest::newRow("beyond the tip") << QPointF(100.5, 0) << false;
}

void TestZorLinePath::straightArrowGeometry()
{
    QFETCH(QPointF, point);
    QFETCH(bool, inside);
    QPen pen(Qt::black, 4);
    pen.setCapStyle(Qt::FlatCap);
    const QPainterPath path = genLineArrowPath(QPointF(0, 0), QPointF(100, 0), StraightArrow, pen);
    QCOMPARE(path.contains(point), inside);
    const QRectF bounds = path.boundingRect();
    QVERIFY(qAbs(bounds.right() - 100) < 1e-6);
    QVERIFY(qAbs(bounds.left() - 0) < 1e-6);
    QVERIFY(qAbs(bounds.top() + 6.6) < 1e-6);
    QVERIFY(qAbs(bounds.bottom() - 6.6) < 1e-6);
}

void TestZorLinePath::unknownTypesAreEmpty_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("0") << 0;
    QTest::newRow("11") << 11;
}

void TestZorLinePath::unknownTypesAreEmpty()
{
    QFETCH(int, type);
    const QPen pen(Qt::black, 3);
    QVERIFY(genLineArrowPath(QPointF(0, 0), QPointF(50, 20), LineShapeType(type), pen).isEmpty());
    QVERIFY(genLineArrowPathCurve({{0, 0}, {30, 30}, {60, 0}}, LineShapeType(type), pen).isEmpty());
}

void TestZorLinePath::outlineAndFillAreTheSame()
{
    const QPen pen(Qt::black, 3);
    QCOMPARE(genLineArrowPath(QPointF(5, 5), QPointF(80, 40), ArrowOutline, pen),
             genLineArrowPath(QPointF(5, 5), QPointF(80, 40), ArrowFill, pen));
    const QVector<QPointF> points{{0, 0}, {40, 40}, {80, 0}};
    QCOMPARE(genLineArrowPathCurve(points, ArrowOutline, pen), genLineArrowPathCurve(points, ArrowFill, pen));
}

void TestZorLinePath::polylineOverload_data()
{
    QTest::addColumn<QVector<QPointF>>("points");
    QTest::addColumn<bool>("curve");
    QTest::addColumn<QString>("expected");
    QTest::newRow("one point") << QVector<QPointF>{{1, 1}} << true << "empty";
    QTest::newRow("three points, no curve") << QVector<QPointF>{{0, 0}, {10, 10}, {20, 0}} << false << "empty";
    QTest::newRow("two points, curve") << QVector<QPointF>{{0, 0}, {60, 20}} << true << "straight";
    QTest::newRow("three points, curve") << QVector<QPointF>{{0, 0}, {30, 30}, {60, 20}} << true << "curved";
}

void TestZorLinePath::polylineOverload()
{
    QFETCH(QVector<QPointF>, points);
    QFETCH(bool, curve);
    QFETCH(QString, expected);
    const QPen pen(Qt::black, 2);
    const QPainterPath path = genLineArrowPath(points, StraightArrow, pen, curve);
    if (expected == "empty")
        QVERIFY(path.isEmpty());
    else if (expected == "straight")
        QCOMPARE(path, genLineArrowPath(points.at(0), points.at(1), StraightArrow, pen));
    else
        QCOMPARE(path, genLineArrowPathCurve(points, StraightArrow, pen));
}

void TestZorLinePath::repeatedPointsStayFinite()
{
    const QPen pen(Qt::black, 3);
    const QVector<QPointF> points{{0, 0}, {0, 0}, {50, 50}, {50, 50}, {100, 0}};
    for (int type = 1; type <= 10; ++type) {
        for (const QPainterPath &path : {genLineArrowPathCurve(points, LineShapeType(type), pen),
                                         genLineArrowPath(QPointF(7, 7), QPointF(7, 7), LineShapeType(type), pen)}) {
            for (int i = 0; i < path.elementCount(); ++i)
                QVERIFY2(qIsFinite(path.elementAt(i).x) && qIsFinite(path.elementAt(i).y),
                         qPrintable(QString::number(type)));
        }
        QVERIFY(!genLineArrowPathCurve(points, LineShapeType(type), pen).isEmpty());
    }
}

void TestZorLinePath::shapeFromPath_data()
{
    QTest::addColumn<QPen>("pen");
    QTest::addColumn<double>("height");
    QPen thin(Qt::black, 2);
    thin.setCapStyle(Qt::FlatCap);
    QPen wide(Qt::black, 12);
    wide.setCapStyle(Qt::FlatCap);
    QPen zero(Qt::black, 0);
    zero.setCapStyle(Qt::FlatCap);
    QTest::newRow("thin pen strokes 8 wide") << thin << 8.0;
    QTest::newRow("wide pen keeps its width") << wide << 12.0;
    QTest::newRow("zero pen strokes 1e-8 wide") << zero << 1e-8;
    QTest::newRow("no pen returns the path") << QPen(Qt::NoPen) << 0.0;
}

void TestZorLinePath::shapeFromPath()
{
    QFETCH(QPen, pen);
    QFETCH(double, height);
    QPainterPath line;
    line.moveTo(0, 0);
    line.lineTo(100, 0);
    const QPainterPath shape = ShapeFromPath(line, pen);
    if (pen.style() == Qt::NoPen) {
        QCOMPARE(shape, line);
        return;
    }
    QVERIFY2(qAbs(shape.boundingRect().height() - height) < 1e-9, qPrintable(QString::number(shape.boundingRect().height())));
    QVERIFY(ShapeFromPath(QPainterPath(), pen).isEmpty());
}

void TestZorLinePath::easing()
{
    QCOMPARE(easeOutBounce(1.0f), 1.0f);
    QCOMPARE(easeOutBounce(0.0f), 0.0f);
    QCOMPARE(easeInExpo(0.0f), 0.0f);
    QCOMPARE(easeInExpo(1.0f), 1.0f);
    QCOMPARE(easeInCubic(0.5f), 0.125f);
    QCOMPARE(easeOutCubic(0.5f), 0.875f);
}

void TestZorLinePath::renderAllShapes()
{
    const int rowHeight = 70;
    QImage image(560, 10 * rowHeight + 10, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const int order[10] = {1, 2, 9, 10, 3, 4, 5, 6, 7, 8};
    for (int row = 0; row < 10; ++row) {
        const auto type = LineShapeType(order[row]);
        const double y = 10 + row * rowHeight;
        QPen pen(QColor(0xe0, 0x30, 0x30), 4);
        painter.setPen(Qt::NoPen);
        painter.setBrush(pen.color());
        painter.drawPath(genLineArrowPath(QPointF(30, y + 45), QPointF(240, y + 15), type, pen));
        pen.setColor(QColor(0x20, 0x60, 0xd0));
        painter.setBrush(pen.color());
        if (type == ArrowOutline) {
            painter.setPen(QPen(pen.color(), 1.5));
            painter.setBrush(Qt::NoBrush);
        }
        painter.drawPath(genLineArrowPath({{300, y + 50}, {400, y + 5}, {530, y + 45}}, type, pen, true));
        painter.setPen(Qt::black);
        painter.drawText(QPointF(4, y + 12), QString::number(order[row]));
    }
    painter.end();
    const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QStringLiteral("test-artifacts"));
    QDir().mkpath(folder);
    QVERIFY(image.save(folder + QStringLiteral("/shell-line-shapes.png")));
}

QTEST_MAIN(TestZorLinePath)
#include "test_zorlinepath.moc"
