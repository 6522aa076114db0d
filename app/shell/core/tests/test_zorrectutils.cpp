#include "zorinfobar.h"
#include "zorrectutils.h"

#include "zorbelicon.h"

#include <QDir>
#include <QGraphicsRectItem>
#include <QPen>
#include <QPushButton>
#include <QtTest>

class TestZorRectUtils : public QObject
{
    Q_OBJECT
private slots:
    void rectangles_data();
    void rectangles();
    void transformMapRect();
    void itemToPixmap();
    void infoBar();
};

void TestZorRectUtils::rectangles_data()
{
    QTest::addColumn<QRectF>("actual");
    QTest::addColumn<QRectF>("expected");
    QTest::newRow("two points, swapped") << RectFFromTwoPoint({10, 10}, {0, 0}) << QRectF(0, 0, 11, 11);
    QTest::newRow("from centre") << QRectF(RectFromCenter({10, 10}, {5, 5})) << QRectF(8, 8, 5, 5);
    QTest::newRow("square from centre") << QRectF(RectFromCenterWidth({10, 10}, 5)) << QRectF(7, 7, 5, 5);
    // 1280 wide: x = (0 + 1279) / 2 - (360 - 1) / 2 = 639 - 179.
    QTest::newRow("centred in an area") << QRectF(QRect(TopLeftCentredIn({0, 24, 1280, 776}, {360, 180}), QSize(1, 1)))
                                        << QRectF(460, 322, 1, 1);
    QTest::newRow("float from centre") << RectFFromCenter({10, 10}, 5, 3) << QRectF(7.5, 8.5, 5, 3);
    QTest::newRow("float square") << RectFFromCenterWidth({10, 10}, 5) << QRectF(7.5, 7.5, 5, 5);
    QTest::newRow("from edges") << RectFFromLTRB(1, 2, 11, 22) << QRectF(1, 2, 10, 20);
    QTest::newRow("abs of negative width") << Abs(QRectF(10, 10, -4, 6)) << QRectF(6, 10, 4, 6);
    QTest::newRow("abs of negative height") << Abs(QRectF(10, 10, 4, -6)) << QRectF(10, 4, 4, 6);
}

void TestZorRectUtils::rectangles()
{
    QFETCH(QRectF, actual);
    QFETCH(QRectF, expected);
    QCOMPARE(actual, expected);
}

void TestZorRectUtils::transformMapRect()
{
    QTransform rotation;
    rotation.rotate(90);
    const QRect mapped = TransformMapRect(rotation, QRect(0, 0, 10, 20));
    QCOMPARE(mapped.width(), 20);
    QCOMPARE(mapped.height(), 10);
    const QRectF mappedF = TransformMapRect(rotation, QRectF(0, 0, 10, 20));
    QVERIFY(qAbs(mappedF.width() - 20) < 1e-9 && qAbs(mappedF.height() - 10) < 1e-9);
    QTransform scaled;
    scaled.scale(3, 3);
    scaled.rotate(30);
    QVERIFY(qAbs(CalcTransformScale(scaled) - 3) < 1e-9);
}

void TestZorRectUtils::itemToPixmap()
{
    QGraphicsRectItem item(QRectF(-5, -5, 8, 8));
    item.setBrush(Qt::red);
    item.setPen(QPen(Qt::NoPen));
    const QPixmap pixmap = GraphicItemToPixmap(&item);
    QCOMPARE(pixmap.size(), QSize(9, 9));
    const QImage image = pixmap.toImage();
    QCOMPARE(image.pixelColor(4, 4), QColor(Qt::red));
    QCOMPARE(image.pixelColor(8, 8).alpha(), 0);
}

void TestZorRectUtils::infoBar()
{
    ZorbelIcon::Init();
    QWidget host;
    host.resize(260, 44);
    host.setStyleSheet(QStringLiteral("background: #2b2b2b;"));
    ZorInfoBar bar(&host);
    QCOMPARE(bar.objectName(), QStringLiteral("ZorInfoBar"));
    QCOMPARE(bar.property("class").toString(), QStringLiteral("ZorInfoBar"));
    QVERIFY(bar.isHidden());
    QPushButton *size = bar.addButton(QStringLiteral("Selection size"));
    size->setText(QStringLiteral("1280 × 720"));
    QPushButton *copy = bar.addIconButton(ZorbelIcon::GlyphCode(0), QStringLiteral("Copy"));
    QCOMPARE(copy->property("IconFont").toString(), QStringLiteral("1"));
    QCOMPARE(copy->cursor().shape(), Qt::PointingHandCursor);
    bar.addIconButton(ZorbelIcon::GlyphCode(1), QStringLiteral("Pin"));
    QCOMPARE(bar.findChild<QHBoxLayout *>(QStringLiteral("layout"))->count(), 3);
    // The same ratio again leaves the sheet alone; a new one restyles.
    bar.refreshStyle(2.0);
    const QString sheetAtTwo = bar.styleSheet();
    QVERIFY(sheetAtTwo.contains(QStringLiteral("ZorInfoBar")));
    bar.setStyleSheet(QStringLiteral("/* marker */"));
    bar.refreshStyle(2.0);
    QCOMPARE(bar.styleSheet(), QStringLiteral("/* marker */"));
    bar.refreshStyle(1.0);
    QVERIFY(bar.styleSheet() != sheetAtTwo && bar.styleSheet().contains(QStringLiteral("ZorInfoBar")));
    bar.move(10, 8);
    bar.adjustSize();
    bar.show();
    host.show();
    const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QStringLiteral("test-artifacts"));
    QDir().mkpath(folder);
    QVERIFY(host.grab().save(folder + QStringLiteral("/shell-info-bar.png")));
}

QTEST_MAIN(TestZorRectUtils)
#include "test_zorrectutils.moc"
