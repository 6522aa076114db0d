// The watermark item on a real canvas: time placeholders, its creation time
// kept across a reload, its opacity and placement, the clamping of values
// from the settings, and removal by an empty text.

#include "annotationcanvas.h"
#include "watermarkconfig.h"
#include "watermarkitem.h"
#include "zorstreamtypes.h"
#include "zortesttime.h"

#include <QBuffer>
#include <QPainter>
#include <QtTest>

#include <cmath>

namespace {

const QRectF kLimit(0, 0, 400, 300);

QImage render(AnnotationCanvas &canvas)
{
    QImage image(400, 300, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    canvas.scene->render(&painter, QRectF(0, 0, 400, 300), QRectF(0, 0, 400, 300));
    return image;
}

QRect paintedArea(const QImage &image)
{
    QRect area;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0)
                area |= QRect(x, y, 1, 1);
        }
    }
    return area;
}

int maxAlpha(const QImage &image)
{
    int alpha = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            alpha = qMax(alpha, qAlpha(image.pixel(x, y)));
    }
    return alpha;
}

} // namespace

class TestAnnotationWatermark : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void formatTime_data();
    void formatTime();
    void createTimeKeptOnReopen();
    void opacity_data();
    void opacity();
    void placementCentre();
    void emptyTextCreatesAndKeepsNothing();
    void clampedSettings_data();
    void clampedSettings();
};

void TestAnnotationWatermark::initTestCase()
{
    initQVariantUtils();
    TrigerGraphicEditManage::initConfig();
}

void TestAnnotationWatermark::init()
{
    WatermarkConfigApp.setText(QStringLiteral("Zorbel"));
    WatermarkConfigApp.setColor(QColor(255, 15, 0));
    WatermarkConfigApp.setFontFamily(QStringLiteral("DejaVu Sans"));
    WatermarkConfigApp.setFontSize(18);
    WatermarkConfigApp.setGap(20);
    WatermarkConfigApp.setOpacity(30);
    WatermarkConfigApp.setPosition(0);
    WatermarkConfigApp.setOutline(false);
}

void TestAnnotationWatermark::formatTime_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("error");
    QTest::newRow("date and time") << "$yyyy-MM-dd HH:mm:ss$" << "2024-03-05 14:07:09" << false;
    QTest::newRow("time in a text") << "at $HH:mm:ss$ done" << "at 14:07:09 done" << false;
    QTest::newRow("two placeholders") << "$yyyy$/$MM$" << "2024/03" << false;
    QTest::newRow("dollar sign") << "cost $$5" << "cost $5" << false;
    QTest::newRow("dollar then placeholder") << "$$$yyyy$" << "$2024" << false;
    QTest::newRow("unclosed") << "Zorbel $yyyy" << "Zorbel $yyyy" << true;
    QTest::newRow("unclosed after a placeholder") << "$yyyy$ $" << "$yyyy$ $" << true;
    QTest::newRow("empty") << "" << "" << false;
    QTest::newRow("plain") << "Zorbel" << "Zorbel" << false;
}

void TestAnnotationWatermark::formatTime()
{
    QFETCH(QString, format);
    QFETCH(QString, expected);
    QFETCH(bool, error);
    const QDateTime time(QDate(2024, 3, 5), QTime(14, 7, 9));
    QString message;
    QCOMPARE(formatTimeString(format, time, &message), expected);
    QCOMPARE(message, error ? QStringLiteral("Unclosed dollar sign ('$') in formatted path.") : QString());
    QCOMPARE(formatTimeString(format, time, nullptr), expected);
}

// The placeholders show the time the watermark was made, also when reopened later.
void TestAnnotationWatermark::createTimeKeptOnReopen()
{
    WatermarkConfigApp.setText(QStringLiteral("$yyyy-MM-dd HH:mm:ss.zzz$"));
    AnnotationCanvas canvas;
    canvas.session->setEditLimitRect(kLimit);
    canvas.session->onEditBtnSelected(QStringLiteral("Watermark"));
    WatermarkItem *item = WatermarkItem::getRelateItem(canvas.session, true);
    QVERIFY(item);
    QCOMPARE(WatermarkItem::getRelateItem(canvas.session, true), item);
    const QString shown = item->shownText();
    QVERIFY(shown.startsWith(QString::number(QDate::currentDate().year())));
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        canvas.session->saveAllEditItemToFile(&buffer);
    }
    // Once the clock has moved on, a text made afresh would show a later time.
    const qint64 savedAt = QDateTime::currentMSecsSinceEpoch();
    ZOR_TRY_VERIFY(QDateTime::currentMSecsSinceEpoch() > savedAt + 1);
    AnnotationCanvas second;
    second.session->setEditLimitRect(kLimit);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QVERIFY(second.session->loadAllEditItemFromFile(&buffer));
    WatermarkItem *loaded = WatermarkItem::getRelateItem(second.session, false);
    QVERIFY(loaded);
    QCOMPARE(loaded->shownText(), shown);
    QCOMPARE(loaded->zValue(), WatermarkItem::kZValue);
}

void TestAnnotationWatermark::opacity_data()
{
    QTest::addColumn<int>("colourAlpha");
    QTest::addColumn<double>("opacity");
    QTest::addColumn<int>("painted");
    QTest::newRow("100 is opaque whatever the alpha") << 40 << 100.0 << 255;
    QTest::newRow("10 percent") << 255 << 10.0 << 26;
}

void TestAnnotationWatermark::opacity()
{
    QFETCH(int, colourAlpha);
    QFETCH(double, opacity);
    QFETCH(int, painted);
    WatermarkConfigApp.setColor(QColor(0, 0, 255, colourAlpha));
    WatermarkConfigApp.setOpacity(opacity);
    WatermarkConfigApp.setFontSize(40);
    AnnotationCanvas canvas;
    canvas.session->setEditLimitRect(kLimit);
    canvas.session->onEditBtnSelected(QStringLiteral("Watermark"));
    QVERIFY(WatermarkItem::getRelateItem(canvas.session, true));
    QVERIFY(qAbs(maxAlpha(render(canvas)) - painted) <= 1);
}

// Placement 7 centres the single tile on the area, even where the tile is larger.
void TestAnnotationWatermark::placementCentre()
{
    WatermarkConfigApp.setPosition(WatermarkItem::Center);
    WatermarkConfigApp.setOpacity(100);
    WatermarkConfigApp.setFontSize(40);
    WatermarkConfigApp.setText(QStringLiteral("Zorbel mark"));
    AnnotationCanvas canvas;
    const QRectF limit(100, 100, 200, 100);
    canvas.session->setEditLimitRect(limit);
    canvas.session->onEditBtnSelected(QStringLiteral("Watermark"));
    WatermarkItem *item = WatermarkItem::getRelateItem(canvas.session, true);
    QVERIFY(item);
    const QRect painted = paintedArea(render(canvas));
    QVERIFY(!painted.isEmpty());
    QVERIFY(item->tileSize().width() > limit.width());
    // One copy, centred: the tile's top-left lies above and left of the area's.
    QVERIFY(qAbs(painted.center().x() - limit.center().x()) <= 3);
    QVERIFY(qAbs(painted.center().y() - limit.center().y()) <= 3);
    QVERIFY(painted.left() < limit.left());
}

void TestAnnotationWatermark::emptyTextCreatesAndKeepsNothing()
{
    AnnotationCanvas canvas;
    canvas.session->setEditLimitRect(kLimit);
    canvas.session->onEditBtnSelected(QStringLiteral("Watermark"));
    WatermarkItem *item = WatermarkItem::getRelateItem(canvas.session, true);
    QVERIFY(item);
    // The option panel deletes the item once the text is empty.
    WatermarkConfigApp.setText(QString());
    item->deleteThisItem();
    ZOR_TRY_VERIFY(!WatermarkItem::getRelateItem(canvas.session, false));
    QVERIFY(!WatermarkItem::getRelateItem(canvas.session, true));
    QVERIFY(canvas.session->editItems().isEmpty());
}

void TestAnnotationWatermark::clampedSettings_data()
{
    QTest::addColumn<double>("fontSize");
    QTest::addColumn<double>("gap");
    QTest::addColumn<double>("opacity");
    QTest::addColumn<double>("shownFontSize");
    QTest::addColumn<double>("shownGap");
    QTest::addColumn<double>("shownOpacity");
    QTest::newRow("within") << 18.0 << 20.0 << 30.0 << 18.0 << 20.0 << 30.0;
    QTest::newRow("huge") << 5000.0 << 1e6 << 900.0 << 80.0 << 100.0 << 100.0;
    QTest::newRow("below") << 1.0 << -40.0 << 0.0 << 8.0 << 0.0 << 10.0;
    QTest::newRow("not numbers") << qQNaN() << qQNaN() << qQNaN() << 8.0 << 0.0 << 10.0;
}

// Values from an edited or synced settings file are brought into the panel's
// ranges: a huge size or spacing would build an enormous tile.
void TestAnnotationWatermark::clampedSettings()
{
    QFETCH(double, fontSize);
    QFETCH(double, gap);
    QFETCH(double, opacity);
    QFETCH(double, shownFontSize);
    QFETCH(double, shownGap);
    QFETCH(double, shownOpacity);
    WatermarkConfigApp.fontSize = fontSize;
    WatermarkConfigApp.gap = gap;
    WatermarkConfigApp.opacity = opacity;
    AnnotationCanvas canvas;
    canvas.session->setEditLimitRect(kLimit);
    canvas.session->onEditBtnSelected(QStringLiteral("Watermark"));
    WatermarkItem *item = WatermarkItem::getRelateItem(canvas.session, true);
    QVERIFY(item);
    QCOMPARE(item->getParams(QStringLiteral("FontSize")).toDouble(), shownFontSize);
    QCOMPARE(item->getParams(QStringLiteral("Gap")).toDouble(), shownGap);
    QCOMPARE(item->getParams(QStringLiteral("Opacity")).toDouble(), shownOpacity);
    item->refreshBrush();
    QVERIFY(item->tileSize().width() < 2000 && item->tileSize().height() < 2000);
    // Saved params out of range are drawn within it as well.
    item->setParams(QStringLiteral("FontSize"), 1e7, true);
    item->afterParamsChanged(EditItemParams::ParamsRestored, {});
    item->refreshBrush();
    QVERIFY(item->tileSize().width() < 2000 && item->tileSize().height() < 2000);
}

QTEST_MAIN(TestAnnotationWatermark)
#include "test_annotationwatermark.moc"
