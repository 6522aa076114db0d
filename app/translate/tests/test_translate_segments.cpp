// Recognised blocks of an image segment turned into request block objects:
// text or patch, coordinates in logical pixels of the whole image, line
// thickness, and the overlap clean-up between patches.

#include "zortranslatesegmentblocks.h"

#include <QBuffer>
#include <QImageReader>
#include <QJsonDocument>
#include <QPainter>
#include <QtTest>

namespace {

ZorOcr::TextBox rectBox(const QRectF &r)
{
    return ZorOcr::TextBox({r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()});
}

ZorOcr::TextBlock textBlock(const QRectF &rect, const QString &text, bool recognised = true)
{
    ZorOcr::TextBlock block;
    block.box = rectBox(rect);
    block.recognitionSucceeded = recognised;
    ZorOcr::TextLine line;
    line.text = text;
    line.box = rectBox(rect);
    for (int i = 0; i < text.size(); ++i) {
        line.leftPos << float(i * 10);
        line.rightPos << float(i * 10 + 8);
        line.centerPos << float(i * 10 + 4);
        line.scores << 0.9f;
    }
    line.recognitionSucceeded = recognised;
    block.textLines << line;
    return block;
}

TranslateRequestItem patch(const QImage &segment, const QRect &rect, const QColor &fill)
{
    TranslateRequestItem item;
    item.isImagePatch = true;
    item.polygon = QPolygonF(QRectF(rect)).mid(0, 4);
    item.patchRect = rect;
    item.patchImage = segment.copy(rect);
    item.fillColor = fill;
    return item;
}

// Which of the patches had the overlap at segment point p painted over.
QString painted(const QList<TranslateRequestItem> &items, const QPoint &p, const QImage &segment)
{
    QString marks;
    for (const TranslateRequestItem &item : items) {
        const QPoint local = p - item.patchRect.topLeft();
        const bool inside = item.patchImage.rect().contains(local);
        marks += inside && item.patchImage.pixel(local) != segment.pixel(p) ? QLatin1Char('x') : QLatin1Char('.');
    }
    return marks;
}

} // namespace

class TestTranslateSegments : public QObject
{
    Q_OBJECT

private slots:
    void textOrPatch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("recognised");
        QTest::addColumn<bool>("readable");
        QTest::newRow("words") << "Hello" << true << true;
        QTest::newRow("digits only") << "100 %" << true << false;
        QTest::newRow("not read") << "Hello" << false << false;
        QTest::newRow("empty") << "" << true << false;
        QTest::newRow("cjk letter") << "中1" << true << true;
        QTest::newRow("symbols above ascii") << "€ ±" << true << false;
    }
    void textOrPatch()
    {
        QFETCH(QString, text);
        QFETCH(bool, recognised);
        QTEST(isReadableTextBlock(textBlock(QRectF(0, 0, 50, 10), text, recognised), text), "readable");
    }

    // A text block and a digits-only patch from the second segment of an
    // image at ratio 2: logical boxes moved down by the segment's top.
    void segmentObjects()
    {
        QImage segment(400, 200, QImage::Format_RGB32);
        segment.fill(Qt::white);
        QPainter(&segment).fillRect(QRect(200, 100, 100, 40), QColor(200, 30, 30));
        ZorOcr::TextBlockList recognised;
        ZorOcr::TextBlock words = textBlock(QRectF(20, 20, 160, 40), QStringLiteral("Hello world"));
        words.foregroundColor = QColor(10, 20, 30);
        ZorOcr::TextBlock digits = textBlock(QRectF(200, 100, 100, 40), QStringLiteral("42"));
        digits.backgroundColor = QColor(200, 30, 30);
        recognised.blocks = {words, digits};

        const QJsonArray objects = segmentBlockObjects(recognised, segment, 1, 4000, 2.0);
        QCOMPARE(objects.size(), 2);
        const QJsonObject text = objects.at(0).toObject();
        QCOMPARE(text.value("id").toString(), QStringLiteral("part-1-block-0"));
        QCOMPARE(text.value("type").toString(), QStringLiteral("text"));
        QCOMPARE(text.value("text").toString(), QStringLiteral("Hello world"));
        QCOMPARE(text.value("box").toArray().at(0).toArray(), (QJsonArray{10, 2010}));
        QCOMPARE(text.value("foregroundColor").toString(), QStringLiteral("#ff0a141e"));
        QVERIFY(!text.contains("backgroundColor"));
        QVERIFY(text.value("recognitionSucceeded").toBool());
        QCOMPARE(text.value("averageLineThickness").toDouble(), 20.0);
        const QJsonArray lines = text.value("sourceTextLines").toArray();
        QCOMPARE(lines.size(), 1);
        QCOMPARE(ZorOcr::TextLine::fromJson(lines.at(0).toObject()).box.at(0), QPointF(10, 2010));

        const QJsonObject image = objects.at(1).toObject();
        QCOMPARE(image.value("id").toString(), QStringLiteral("part-1-block-1"));
        QCOMPARE(image.value("type").toString(), QStringLiteral("image"));
        QVERIFY(!image.value("recognitionSucceeded").toBool());
        QVERIFY(!image.contains("text"));
        QVERIFY(!image.contains("sourceTextLines"));
        QCOMPARE(image.value("sourceText").toString(), QStringLiteral("42"));
        QBuffer jpeg;
        jpeg.setData(QByteArray::fromBase64(image.value("image").toString().toLatin1()));
        QImageReader reader(&jpeg);
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        const QImage cut = reader.read();
        QCOMPARE(cut.size(), QSize(100, 40)); // segment pixels, not logical
        QVERIFY(qAbs(QColor(cut.pixel(50, 20)).red() - 200) < 12);
    }

    void lineThickness()
    {
        ZorOcr::TextBlock block = textBlock(QRectF(0, 0, 100, 10), QStringLiteral("a"));
        block.textLines << textBlock(QRectF(0, 20, 6, 30), QStringLiteral("b")).textLines;
        ZorOcr::TextLine three;
        three.box = ZorOcr::TextBox({QPointF(0, 0), QPointF(5, 0), QPointF(5, 5)});
        block.textLines << three;
        QCOMPARE(averageLineThickness(block), 8.0);
        QCOMPARE(averageLineThickness(ZorOcr::TextBlock()), 0.0);
    }

    void overlaps_data()
    {
        QTest::addColumn<QRect>("a");
        QTest::addColumn<QRect>("b");
        QTest::addColumn<QPoint>("inOverlap");
        QTest::addColumn<QString>("marks");
        QTest::newRow("small inside large: large painted")
            << QRect(0, 0, 100, 100) << QRect(20, 20, 20, 20) << QPoint(30, 30) << "x.";
        QTest::newRow("small first, inside large")
            << QRect(20, 20, 20, 20) << QRect(0, 0, 100, 100) << QPoint(30, 30) << ".x";
        QTest::newRow("same polygon: earlier") << QRect(10, 10, 50, 50) << QRect(10, 10, 50, 50) << QPoint(30, 30)
                                               << "x.";
        QTest::newRow("unequal: the larger painted") << QRect(50, 10, 40, 40) << QRect(10, 10, 60, 40) << QPoint(60, 30)
                                            << ".x";
        QTest::newRow("equal side by side: left") << QRect(40, 10, 40, 40) << QRect(10, 10, 40, 40)
                                                  << QPoint(45, 30) << ".x";
        QTest::newRow("equal stacked: upper") << QRect(10, 10, 40, 40) << QRect(10, 40, 40, 40) << QPoint(30, 45)
                                              << "x.";
        QTest::newRow("apart") << QRect(0, 0, 20, 20) << QRect(40, 40, 20, 20) << QPoint(10, 10) << "..";
    }
    void overlaps()
    {
        QImage segment(120, 120, QImage::Format_RGB32);
        segment.fill(QColor(30, 30, 30));
        QFETCH(QRect, a);
        QFETCH(QRect, b);
        QList<TranslateRequestItem> items{patch(segment, a, Qt::white), patch(segment, b, Qt::yellow)};
        resolveImagePatchOverlaps(&items);
        QFETCH(QPoint, inOverlap);
        QTEST(painted(items, inOverlap, segment), "marks");
        resolveImagePatchOverlaps(nullptr);
    }

    void overlapFormats()
    {
        QImage segment(60, 60, QImage::Format_RGB32);
        segment.fill(QColor(30, 30, 30));
        // Text items never take part.
        TranslateRequestItem text = patch(segment, QRect(0, 0, 60, 60), Qt::white);
        text.isImagePatch = false;
        QList<TranslateRequestItem> items{text, patch(segment, QRect(10, 10, 20, 20), Qt::white)};
        resolveImagePatchOverlaps(&items);
        QCOMPARE(items.at(0).patchImage, segment);

        // An indexed patch becomes RGB32; an ARGB32 one keeps its format and takes the alpha.
        TranslateRequestItem indexed = patch(segment, QRect(0, 0, 60, 60), QColor(255, 0, 0));
        indexed.patchImage = indexed.patchImage.convertToFormat(QImage::Format_Indexed8);
        TranslateRequestItem argb = patch(segment, QRect(0, 0, 50, 50), QColor(0, 0, 255, 128));
        argb.patchImage = argb.patchImage.convertToFormat(QImage::Format_ARGB32);
        items = {indexed, patch(segment, QRect(20, 20, 10, 10), Qt::white), argb,
                 patch(segment, QRect(5, 5, 10, 10), Qt::white)};
        resolveImagePatchOverlaps(&items);
        QCOMPARE(items.at(0).patchImage.format(), QImage::Format_RGB32);
        QCOMPARE(items.at(0).patchImage.pixelColor(25, 25), QColor(255, 0, 0));
        QCOMPARE(items.at(2).patchImage.format(), QImage::Format_ARGB32);
        QCOMPARE(items.at(2).patchImage.pixelColor(8, 8).alpha(), 128);
    }
};

QTEST_MAIN(TestTranslateSegments)
#include "test_translate_segments.moc"
