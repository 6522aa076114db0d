#include "zorcursor.h"
#include "zorimageplugins.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QtTest>

class TestZorCursor : public QObject
{
    Q_OBJECT
private slots:
    void sameScaleSameObject();
    void crossGeometry_data();
    void crossGeometry();
    void imageCursors_data();
    void imageCursors();
    void unknownTypesAreArrows();
    void screenScaleWhenZero();
    void imagesOpenOnlyTheirReader();
    void contactSheet();
};

void TestZorCursor::sameScaleSameObject()
{
    QCursor &first = ZorCursor::getZorCursor(ZorCursor::RectRound, 1.0);
    QCursor &again = ZorCursor::getZorCursor(ZorCursor::RectRound, 1.0);
    QCOMPARE(&first, &again);
    // Other kinds do not disturb it.
    ZorCursor::getZorCursor(ZorCursor::Cross, 1.0);
    QCOMPARE(&ZorCursor::getZorCursor(ZorCursor::RectRound, 1.0), &first);
    const QCursor &bigger = ZorCursor::getZorCursor(ZorCursor::RectRound, 2.0);
    QCOMPARE(bigger.pixmap().size(), QSize(48, 48));
}

void TestZorCursor::crossGeometry_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("side");
    QTest::addColumn<QPoint>("hotSpot");
    QTest::newRow("scale 1") << 1.0 << 23 << QPoint(11, 11);
    QTest::newRow("scale 2") << 2.0 << 47 << QPoint(23, 23);
}

void TestZorCursor::crossGeometry()
{
    QFETCH(double, scale);
    QFETCH(int, side);
    QFETCH(QPoint, hotSpot);
    const QCursor &cursor = ZorCursor::getZorCursor(ZorCursor::Cross, scale);
    QCOMPARE(cursor.pixmap().size(), QSize(side, side));
    QCOMPARE(cursor.hotSpot(), hotSpot);
    const QImage image = cursor.pixmap().toImage();
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
    QCOMPARE(image.pixelColor(hotSpot).rgb(), QColor(Qt::white).rgb());
}

void TestZorCursor::imageCursors_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("hotSpot");
    for (int type = ZorCursor::RotateAngle0; type <= ZorCursor::RotateAngle315; ++type)
        QTest::newRow(qPrintable(QString("rotate %1").arg((type - 1) * 45))) << type << QSize(24, 24) << QPoint(12, 12);
    QTest::newRow("corner") << int(ZorCursor::RectRound) << QSize(24, 24) << QPoint(2, 2);
    QTest::newRow("copy") << int(ZorCursor::DragCopy) << QSize(32, 29) << QPoint(2, 6);
}

void TestZorCursor::imageCursors()
{
    QFETCH(int, type);
    QFETCH(QSize, size);
    QFETCH(QPoint, hotSpot);
    const QCursor &cursor = ZorCursor::getZorCursor(ZorCursor::CursorType(type), 1.0);
    QCOMPARE(cursor.shape(), Qt::BitmapCursor);
    QCOMPARE(cursor.pixmap().size(), size);
    QCOMPARE(cursor.hotSpot(), hotSpot);
}

void TestZorCursor::unknownTypesAreArrows()
{
    QCOMPARE(ZorCursor::getZorCursor(ZorCursor::CursorType(11), 1.0).shape(), Qt::ArrowCursor);
    QCOMPARE(ZorCursor::getZorCursor(ZorCursor::CursorType(-1), 1.0).shape(), Qt::ArrowCursor);
}

void TestZorCursor::screenScaleWhenZero()
{
    const double scale = QGuiApplication::primaryScreen()->logicalDotsPerInch() / 96.0;
    const QSize expected = ZorCursor::getZorCursor(ZorCursor::Cross, scale).pixmap().size();
    QCOMPARE(ZorCursor::getZorCursor(ZorCursor::Cross, 0).pixmap().size(), expected);
}

void TestZorCursor::contactSheet()
{
    // Every cursor at scale 2 on a mid-grey strip, for a person to look at.
    QImage sheet(11 * 56, 64, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(160, 160, 160));
    QPainter painter(&sheet);
    for (int type = 0; type <= ZorCursor::DragCopy; ++type) {
        const QCursor &cursor = ZorCursor::getZorCursor(ZorCursor::CursorType(type), 2.0);
        painter.drawPixmap(type * 56 + 4, 4, cursor.pixmap());
    }
    painter.end();
    const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QDir::tempPath());
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(sheet.save(QDir(folder).filePath("cursors.png")));
}

// Every image cursor made: their pictures are WebP files read by the WebP
// plug-in alone, not by asking every installed one. (Before the contact
// sheet: Qt's PNG writer that saves it asks them all.)
void TestZorCursor::imagesOpenOnlyTheirReader()
{
    for (int type = ZorCursor::RotateAngle0; type <= ZorCursor::DragCopy; ++type)
        QVERIFY(!ZorCursor::getZorCursor(ZorCursor::CursorType(type), 1.5).pixmap().isNull());
    QCOMPARE(ZorImagePlugins::loaded(), QStringList{QStringLiteral("libqwebp.so")});
}

QTEST_MAIN(TestZorCursor)
#include "test_zorcursor.moc"
