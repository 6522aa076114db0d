// The image translation view: block records from JSON, the two text
// layouts, font sizes, selection regions, tiles and their budgets, and
// renders of a translated page at ratio 1 and 2.

#include "translatetestartifacts.h"
#include "zorimagetranslateresultwidget.h"
#include "zortesttime.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QScrollBar>
#include <QtTest>

namespace {

QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

QPolygonF poly(const QVector<QPointF> &points)
{
    return QPolygonF(points);
}

QJsonArray box(const QRectF &r)
{
    return QJsonArray{QJsonArray{r.left(), r.top()}, QJsonArray{r.right(), r.top()},
                      QJsonArray{r.right(), r.bottom()}, QJsonArray{r.left(), r.bottom()}};
}

QJsonObject blockJson(const QRectF &rect, const QString &source, const QString &translated)
{
    return QJsonObject{{"box", box(rect)}, {"sourceText", source}, {"translatedText", translated}};
}

ImageTranslateBlock blockAt(const QRectF &rect, const QString &translated, int direction = 0)
{
    ImageTranslateBlock block = ImageTranslateBlock::fromJson(blockJson(rect, QStringLiteral("src"), translated));
    block.textDirection = direction;
    return block;
}

// A page of grey "lines" to translate over.
QImage page(const QSize &size, double ratio = 1.0)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(246, 244, 236));
    QPainter painter(&image);
    for (int y = 20; y + 12 < size.height(); y += 40)
        painter.fillRect(QRect(20, y, size.width() - 40, 12), QColor(120, 120, 120));
    painter.end();
    image.setDevicePixelRatio(ratio);
    return image;
}

QFont testFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(10);
    return font;
}

// The view with its mouse toggle callable as the base view calls it.
class ToggleView : public ImageTranslateResultWidget
{
public:
    using ImageTranslateResultWidget::handleToggleViewAction;
};

// A view shown at a known viewport size.
struct ShownView
{
    ToggleView view;
    explicit ShownView(const QSize &size)
    {
        view.setFont(testFont());
        view.setViewBorderMargin(0);
        view.resize(size);
        view.show();
    }
};

} // namespace

class TestTranslateImageView : public QObject
{
    Q_OBJECT

private slots:
    void blockFromJson_data()
    {
        QTest::addColumn<QByteArray>("object");
        QTest::addColumn<QPolygonF>("polygon");
        QTest::addColumn<QString>("translated");
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<bool>("recognised");
        QTest::addColumn<bool>("statusOk");

        const QPolygonF quad = poly({QPointF(0, 0), QPointF(10, 0), QPointF(10, 5), QPointF(0, 5)});
        QTest::newRow("empty box falls to points")
            << QByteArray("{\"box\":[],\"points\":[[0,0],[10,0],[10,5],[0,5]]}") << quad << QString() << 0 << 0
            << false << true;
        QTest::newRow("short pair skipped")
            << QByteArray("{\"box\":[[1],[2,3]]}") << poly({QPointF(2, 3)}) << QString() << 0 << 0 << false << true;
        QTest::newRow("rect") << QByteArray("{\"rect\":{\"x\":1,\"y\":2,\"width\":3,\"height\":4}}")
                              << poly({QPointF(1, 2), QPointF(4, 2), QPointF(4, 6), QPointF(1, 6)}) << QString()
                              << 0 << 0 << false << true;
        QTest::newRow("zero-width rect falls to pt strings")
            << QByteArray("{\"rect\":{\"x\":1,\"y\":2,\"width\":0,\"height\":4},\"pt0\":\"1,2\",\"pt1\":\"1,2,3\",\"pt2\":\"x,7\"}")
            << poly({QPointF(1, 2), QPointF(0, 7)}) << QString() << 0 << 0 << false << true;
        QTest::newRow("first string key wins even empty")
            << QByteArray("{\"translatedText\":\"\",\"text\":\"later\"}") << QPolygonF() << QString() << 0 << 0 << false
            << true;
        QTest::newRow("alias text") << QByteArray("{\"targetText\":5,\"text\":\"t\"}") << QPolygonF() << "t" << 0 << 0
                                    << false << true;
        QTest::newRow("status OK is not ok") << QByteArray("{\"status\":\"OK\"}") << QPolygonF() << QString() << 0 << 0
                                             << false << false;
        QTest::newRow("status not a string") << QByteArray("{\"status\":3}") << QPolygonF() << QString() << 0 << 0
                                             << false << true;
        QTest::newRow("alignment 3 ignored, direction 1.5 ignored")
            << QByteArray("{\"textAlignment\":3,\"textDirection\":1.5}") << QPolygonF() << QString() << 0 << 0 << false
            << true;
        QTest::newRow("alignment 2, vertical") << QByteArray("{\"textAlignment\":2,\"textDirection\":1}") << QPolygonF()
                                               << QString() << 1 << 2 << false << true;
        QTest::newRow("recognised from source text") << QByteArray("{\"srcText\":\"abc\"}") << QPolygonF() << QString()
                                                     << 0 << 0 << true << true;
        QTest::newRow("recognised given") << QByteArray("{\"originalText\":\"abc\",\"recognitionSucceeded\":false}")
                                          << QPolygonF() << QString() << 0 << 0 << false << true;
    }
    void blockFromJson()
    {
        QFETCH(QByteArray, object);
        const ImageTranslateBlock block = ImageTranslateBlock::fromJson(json(object.constData()));
        QTEST(block.polygon, "polygon");
        QTEST(block.translatedText, "translated");
        QTEST(block.textDirection, "direction");
        QTEST(block.textAlignment, "alignment");
        QTEST(block.recognitionSucceeded, "recognised");
        QTEST(block.statusOk, "statusOk");
        QCOMPARE(block.fontSize, 0);
    }

    void colours_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QColor>("fallback");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("out of range is invalid") << QByteArray("[300,0,0]") << QColor(Qt::black) << QColor();
        QTest::newRow("no colour name") << QByteArray("\"nocolour\"") << QColor(Qt::white) << QColor(Qt::white);
        QTest::newRow("two parts") << QByteArray("[0,0]") << QColor(Qt::white) << QColor(Qt::white);
        QTest::newRow("with alpha") << QByteArray("[10,20,30,40]") << QColor(Qt::white) << QColor(10, 20, 30, 40);
        QTest::newRow("fraction reads 0, alpha 255")
            << QByteArray("[10.5,20,30,\"x\"]") << QColor(Qt::white) << QColor(0, 20, 30, 255);
        QTest::newRow("hex") << QByteArray("\"#102030\"") << QColor(Qt::black) << QColor(16, 32, 48);
        QTest::newRow("number") << QByteArray("7") << QColor(Qt::black) << QColor(Qt::black);
    }
    void colours()
    {
        QFETCH(QByteArray, value);
        QFETCH(QColor, fallback);
        const QJsonValue parsed = QJsonDocument::fromJson("[" + value + "]").array().at(0);
        const QColor color = colorFromJson(parsed, fallback);
        QFETCH(QColor, expected);
        QCOMPARE(color.isValid(), expected.isValid());
        if (expected.isValid())
            QCOMPARE(color.rgba(), expected.rgba());
    }

    void textFrame_data()
    {
        QTest::addColumn<QPolygonF>("polygon");
        QTest::addColumn<int>("direction");
        QTest::addColumn<bool>("framed");
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<QPointF>("localOrigin"); // where (0, 0) of the frame lands
        QTest::newRow("horizontal quad") << poly({QPointF(10, 20), QPointF(110, 20), QPointF(110, 50), QPointF(10, 50)})
                                         << 0 << true << QRectF(1, 0, 98, 30) << QPointF(10, 20);
        QTest::newRow("vertical from top-right")
            << poly({QPointF(50, 10), QPointF(50, 210), QPointF(20, 210), QPointF(20, 10)}) << 1 << true
            << QRectF(1, 0, 28, 200) << QPointF(20, 10);
        QTest::newRow("edge of 1 has no frame")
            << poly({QPointF(10, 20), QPointF(11, 20), QPointF(11, 50), QPointF(10, 50)}) << 0 << false
            << QRectF(11, 20, -1, 30) << QPointF(0, 0);
        QTest::newRow("three points") << poly({QPointF(10, 20), QPointF(60, 20), QPointF(60, 50)}) << 0 << false
                                      << QRectF(11, 20, 48, 30) << QPointF(0, 0);
    }
    void textFrame()
    {
        ImageTranslateBlock block;
        QFETCH(QPolygonF, polygon);
        QFETCH(int, direction);
        block.polygon = polygon;
        block.textDirection = direction;
        const ImageTranslateResultWidget::TextFrame frame = ImageTranslateResultWidget::blockTextFrame(block);
        QTEST(frame.hasTransform, "framed");
        QTEST(frame.rect, "rect");
        QTEST(frame.transform.map(QPointF(0, 0)), "localOrigin");
    }

    void verticalLayout()
    {
        const QFont font = testFont();
        // A reference layout gives the cell pitch; room for exactly 4 rows.
        const VerticalTextLayout one = layoutVerticalText(QStringLiteral("中"), font, QRectF(0, 0, 100, 100), 0);
        QCOMPARE(one.cells.size(), 1);
        const double cell = one.cells.at(0).cellRect.height();
        QVERIFY(cell > 1);
        const QRectF fourRows(0, 0, 200, 4 * cell + 3 * 0.2 * cell + 0.1);
        const VerticalTextLayout five = layoutVerticalText(QStringLiteral("中中中中中"), font, fourRows, 0);
        QCOMPARE(five.columnCount, 2);
        QVERIFY(five.fits);
        QList<int> columns;
        for (const VerticalTextCell &c : five.cells)
            columns << c.column;
        QCOMPARE(columns, (QList<int>{0, 0, 0, 1, 1}));
        QVERIFY(five.cells.at(0).cellRect.x() > five.cells.at(3).cellRect.x()); // first column at the right
        QVERIFY(five.cells.at(1).cellRect.y() > five.cells.at(0).cellRect.y());

        const VerticalTextLayout none = layoutVerticalText(QStringLiteral("中中"), font, QRectF(0, 0, 200, cell / 2), 0);
        QCOMPARE(none.columnCount, 0);
        QVERIFY(!none.fits);

        // Selection keeps the text of a block whose layout places nothing.
        ImageTranslateResultWidget view;
        view.setFont(font);
        ImageTranslateResultWidget::TextSelectionData selection;
        ImageTranslateBlock block = blockAt(QRectF(0, 0, 2, 40), QStringLiteral("中 中"), 1);
        view.appendBlockTextSelection(&selection, block, 0, block.translatedText, 10, 1.0);
        QCOMPARE(selection.text, QStringLiteral("中 中"));
        QVERIFY(selection.regions.isEmpty());
    }

    void horizontalLayout()
    {
        const HorizontalTextLayout layout =
            layoutHorizontalText(QStringLiteral("A\n\nC"), testFont(), Qt::AlignLeft, 200);
        QCOMPARE(layout.lines.size(), 3);
        QVERIFY(layout.fits);
        QCOMPARE(layout.lines.at(2).textStart, 3);
        const double refH = layout.lines.at(1).height;
        QVERIFY(refH > layout.lines.at(0).height); // "Ag中" is taller than the ink of "A"
        QVERIFY(layout.lines.at(1).y > layout.lines.at(0).y + layout.lines.at(0).height);
        QCOMPARE(layout.lines.at(0).cursorXs.size(), 2);

        const HorizontalTextLayout tooLong =
            layoutHorizontalText(QStringLiteral("Incomprehensibilities"), testFont(), Qt::AlignLeft, 20);
        QVERIFY(!tooLong.fits);
        QVERIFY(!layoutHorizontalText(QString(), testFont(), Qt::AlignLeft, 20).fits);
        QVERIFY(!layoutHorizontalText(QStringLiteral("a"), testFont(), Qt::AlignLeft, 0).fits);
    }

    // Ink bounds are kept per font, size and glyph: each answer is the
    // outline's own, whichever was asked before.
    void inkBoundsPerFontAndSize()
    {
        QFont bold = testFont();
        bold.setBold(true);
        for (int round = 0; round < 2; ++round) {
            for (const QFont &base : {testFont(), bold}) {
                for (int size : {9, 10, 23}) {
                    const QList<QGlyphRun> runs =
                        glyphRunsOfOneLine(QStringLiteral("Wg"), fontAtPointSizeF(base, size));
                    QRectF outline;
                    for (const QGlyphRun &run : runs) {
                        const QVector<quint32> glyphs = run.glyphIndexes();
                        for (int k = 0; k < glyphs.size(); ++k)
                            outline |= run.rawFont().pathForGlyph(glyphs.at(k)).boundingRect().translated(
                                run.positions().at(k));
                    }
                    QVERIFY(outline.isValid());
                    QCOMPARE(glyphRunsInkRect(runs), outline);
                }
            }
        }
    }

    void selectionRecords()
    {
        ImageTranslateResultWidget view;
        view.setFont(testFont());
        ImageTranslateResultWidget::TextSelectionData selection;
        const ImageTranslateBlock first = blockAt(QRectF(10, 10, 200, 30), QStringLiteral("Hello"));
        const ImageTranslateBlock second = blockAt(QRectF(10, 60, 200, 30), QStringLiteral("World"));
        view.appendBlockTextSelection(&selection, first, 0, first.translatedText, 12, 1.0);
        view.appendBlockTextSelection(&selection, second, 1, second.translatedText, 12, 2.0);
        QCOMPARE(selection.text, QStringLiteral("Hello\nWorld"));
        QCOMPARE(selection.lineCount, 2);
        QCOMPARE(selection.regions.size(), 10);
        QCOMPARE(selection.regions.at(5).textIndex, 6);
        QCOMPARE(selection.regions.at(5).blockIndex, 1);
        QCOMPARE(selection.regions.at(5).lineIndex, 1);
        // Regions stay in image units whatever the zoom they were laid out at.
        for (const TextSelectionRegion &region : selection.regions)
            QVERIFY(QRectF(10, 10, 200, 80).contains(region.polygon.boundingRect()));

        // Recognised lines give the source regions, rotated with their box.
        ImageTranslateBlock measured = first;
        ZorOcr::TextLine line;
        line.text = QStringLiteral("ab");
        line.box = ZorOcr::TextBox({QPointF(10, 10), QPointF(50, 10), QPointF(50, 30), QPointF(10, 30)});
        line.leftPos = {0, 20};
        line.rightPos = {18, 40};
        measured.sourceTextLines = {line};
        ImageTranslateResultWidget::TextSelectionData source;
        QVERIFY(view.appendSourceSelectionRegions(&source, measured, 3));
        QCOMPARE(source.text, QStringLiteral("ab"));
        QCOMPARE(source.regions.size(), 2);
        QCOMPARE(source.regions.at(1).polygon.boundingRect(), QRectF(30, 10, 20, 20));
        line.rightPos = {0, 20}; // nothing measured
        measured.sourceTextLines = {line};
        QVERIFY(!view.appendSourceSelectionRegions(&source, measured, 3));
    }

    void fontSizes()
    {
        ImageTranslateResultWidget view;
        view.setFont(testFont());
        const QRectF forty(0, 0, 400, 40);
        const int fitted = view.fitHorizontalFontSize(QStringLiteral("Hi"), forty, testFont(), Qt::AlignLeft);
        QVERIFY(fitted > 10 && fitted <= 80);
        // Never fits still answers 1.
        QCOMPARE(view.fitHorizontalFontSize(QStringLiteral("Incomprehensibilities"), QRectF(0, 0, 5, 40), testFont(),
                                            Qt::AlignLeft),
                 1);
        const int thick = view.horizontalThicknessFontSize(QStringLiteral("Hi"), testFont(), 10);
        QVERIFY(thick >= 1 && thick <= 30);
        QVERIFY(thick < fitted);
        QCOMPARE(view.horizontalThicknessFontSize(QStringLiteral("Hi"), testFont(), 0), 0);
        QVERIFY(view.verticalThicknessFontSize(QStringLiteral("中"), testFont(), 10) <= 30);
        QVERIFY(view.fitVerticalFontSize(QStringLiteral("中文"), QRectF(0, 0, 30, 200), testFont()) <= 60);
        QVERIFY(view.effectiveFontSize(blockAt(forty, QStringLiteral("x")), QString()) == 0);

        view.setSourceImage(page(QSize(500, 300)));
        QJsonObject same = blockJson(QRectF(10, 10, 300, 40), QStringLiteral("Same "), QStringLiteral(" Same"));
        QJsonObject thin = blockJson(QRectF(10, 100, 300, 40), QStringLiteral("a"), QStringLiteral("Hi"));
        QJsonObject capped = thin;
        capped.insert(QStringLiteral("averageLineThickness"), 10);
        view.setTranslationResult(QJsonObject{{"blocks", QJsonArray{same, thin, capped}}});
        const QList<ImageTranslateBlock> &blocks = view.blockList();
        QCOMPARE(blocks.at(0).fittedFontSize, 0);
        QCOMPARE(blocks.at(0).fontSize, 0);
        QCOMPARE(blocks.at(1).fontSize, blocks.at(1).fittedFontSize);
        QCOMPARE(blocks.at(2).fittedFontSize, blocks.at(1).fittedFontSize);
        QCOMPARE(blocks.at(2).fontSize, view.horizontalThicknessFontSize(QStringLiteral("Hi"), view.font(), 10));
        QVERIFY(blocks.at(2).fontSize < blocks.at(2).fittedFontSize);
    }

    void drawable_data()
    {
        QTest::addColumn<QByteArray>("object");
        QTest::addColumn<bool>("drawable");
        QTest::addColumn<QString>("display");
        const QByteArray where = "\"box\":[[0,0],[90,0],[90,30],[0,30]]";
        QTest::newRow("same as source") << QByteArray("{" + where + ",\"sourceText\":\" Hi\",\"translatedText\":\"Hi \"}")
                                        << false << "Hi ";
        QTest::newRow("failed") << QByteArray("{" + where + ",\"sourceText\":\"a\",\"status\":\"error\"}") << true
                                << "Translation failed";
        QTest::newRow("empty, not recognised")
            << QByteArray("{" + where + ",\"translatedText\":\"\",\"recognitionSucceeded\":false}") << true
            << "Unable to recognize";
        QTest::newRow("empty, recognised") << QByteArray("{" + where + ",\"sourceText\":\"a\",\"translatedText\":\"\"}")
                                           << false << "";
        QTest::newRow("translated") << QByteArray("{" + where + ",\"sourceText\":\"a\",\"translatedText\":\"b\"}") << true
                                    << "b";
    }
    void drawable()
    {
        QFETCH(QByteArray, object);
        ImageTranslateResultWidget view;
        view.setSourceImage(page(QSize(100, 50)));
        const ImageTranslateBlock block = ImageTranslateBlock::fromJson(json(object.constData()));
        QTEST(view.isBlockDrawable(block), "drawable");
        QTEST(ImageTranslateResultWidget::blockDisplayText(block), "display");
        ImageTranslateResultWidget::BlockTile tile;
        QTEST(view.renderBlockTile(block, QRect(), &tile, 1.0), "drawable");
    }

    void budgets_data()
    {
        QTest::addColumn<QSize>("viewport");
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("budget");
        QTest::newRow("small") << QSize(100, 100) << 1.0 << 0x800000;
        QTest::newRow("capped") << QSize(6000, 5000) << 1.0 << 0x2000000;
        QTest::newRow("between") << QSize(2000, 1500) << 1.5 << int(std::ceil(2000.0 * 1500 * 2.25 * 1.25));
        QTest::newRow("beyond int range") << QSize(100000, 100000) << 4.0 << 0x800000;
    }
    void budgets()
    {
        QFETCH(QSize, viewport);
        QFETCH(double, scale);
        QTEST(ImageTranslateResultWidget::highResolutionPixelBudget(viewport, scale), "budget");
    }

    // A long page full of blocks at ratio 2 keeps its base tiles within the
    // cap; the rest is drawn directly.
    void baseTileCap()
    {
        ImageTranslateResultWidget view;
        view.setPixelRatio(2.0);
        view.setSourceImage(page(QSize(4000, 12000)));
        QJsonArray blocks;
        for (int y = 0; y < 12000; y += 1000)
            blocks << blockJson(QRectF(0, y, 3990, 990), QStringLiteral("a"), QStringLiteral("b"));
        view.setTranslationResult(QJsonObject{{"blocks", blocks}});
        qint64 pixels = 0;
        for (const ImageTranslateResultWidget::BlockTile &tile : view.baseTileList())
            pixels += qint64(tile.image.width()) * tile.image.height();
        QVERIFY2(pixels <= ImageTranslateResultWidget::kBaseTilePixelCap, qPrintable(QString::number(pixels)));
        QVERIFY(!view.baseTileList().isEmpty());
        QCOMPARE(view.baseTileList().size() + view.untiledBlockIndexes().size(), 12);
        QVERIFY(view.untiledBlockIndexes().contains(11));
    }

    void imageAndResult()
    {
        ImageTranslateResultWidget view;
        view.setFont(testFont());
        const QImage image = page(QSize(400, 200), 2.0);
        view.setSourceImage(image);
        // Blocks under "data", one touching the border; polygons are logical.
        const QJsonObject result{
            {"data", QJsonObject{{"blocks", QJsonArray{blockJson(QRectF(0, 0, 100, 30), "a", "Hallo"),
                                                       blockJson(QRectF(150, 80, 60, 30), "b", "Welt"),
                                                       QJsonObject{{"translatedText", "no place"}}}}}}};
        view.setTranslationResult(result);
        QCOMPARE(view.blockList().size(), 2);
        QCOMPARE(view.baseTileList().size(), 2);
        QCOMPARE(view.baseRenderScale(), 2.0);
        const QRect logical(0, 0, 200, 100);
        for (const ImageTranslateResultWidget::BlockTile &tile : view.baseTileList()) {
            QVERIFY(logical.contains(tile.rect));
            QCOMPARE(tile.image.devicePixelRatio(), 2.0);
            QCOMPARE(tile.image.size(), tile.rect.size() * 2);
        }
        QCOMPARE(view.baseTileList().at(0).rect, QRect(0, 0, 102, 32)); // grown by 2, cut at the image's edge
        QCOMPARE(view.highResTileList().size(), 0);

        const QImage rendered = view.renderResultImage();
        QCOMPARE(rendered.size(), image.size());
        QCOMPARE(rendered.devicePixelRatio(), 2.0);
        QCOMPARE(rendered.pixelColor(100, 150), image.pixelColor(100, 150)); // outside every block
        QCOMPARE(rendered.pixelColor(2, 58), QColor(Qt::white)); // block background at logical (1, 29)
        QVERIFY(view.currentTextSelectionData().text.contains(QStringLiteral("Hallo")));

        view.setShowOriginal(true);
        QCOMPARE(view.renderResultImage(), image);
        QCOMPARE(view.currentTextSelectionData().text, QStringLiteral("a\nb"));
        view.setShowOriginal(false);

        // The same image keeps the result; the same pixels at another ratio drop it.
        view.setSourceImage(image);
        QCOMPARE(view.blockList().size(), 2);
        QImage otherRatio = image;
        otherRatio.setDevicePixelRatio(1.0);
        view.setSourceImage(otherRatio);
        QCOMPARE(view.blockList().size(), 0);
        QCOMPARE(view.baseTileList().size(), 0);
        QVERIFY(view.currentTextSelectionData().text.isEmpty());
    }

    // A source stroke just beside the recognised box does not peek out next
    // to the translation, drawn directly or from the block's tile; one
    // further off stays.
    void coverBeyondTheBox()
    {
        ImageTranslateResultWidget view;
        view.setFont(testFont());
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        const QColor ink(20, 20, 20);
        for (int y = 30; y < 60; ++y) {
            image.setPixelColor(29, y, ink);   // 1 px left of the box
            image.setPixelColor(151, y, ink);  // 1 px right of it
            image.setPixelColor(155, y, ink);  // 5 px right: not the block's
        }
        view.setSourceImage(image);
        view.setTranslationResult(QJsonObject{{"blocks", QJsonArray{blockJson(QRectF(30, 30, 120, 30), "a", "b")}}});
        const QImage rendered = view.renderResultImage();
        QCOMPARE(rendered.pixelColor(29, 45), QColor(Qt::white));
        QCOMPARE(rendered.pixelColor(151, 45), QColor(Qt::white));
        QCOMPARE(rendered.pixelColor(155, 45), ink);
        QCOMPARE(view.baseTileList().size(), 1);
        const ImageTranslateResultWidget::BlockTile &tile = view.baseTileList().first();
        for (int x : {29, 151})
            QCOMPARE(tile.image.pixelColor(x - tile.rect.left(), 45 - tile.rect.top()), QColor(Qt::white));
    }

    void sizesAndAnchor()
    {
        ImageTranslateResultWidget view;
        view.setPixelRatio(2.0);
        QCOMPARE(view.sizeHint(), QSize(640, 480));
        QCOMPARE(view.minimumSizeHint(), QSize(0, 0));

        ShownView shown(QSize(801, 601));
        shown.view.fitTopReserve = 40;
        ZOR_TRY_COMPARE(shown.view.viewport()->size(), QSize(801, 601));
        QCOMPARE(shown.view.zoomAnchorPoint(), QPointF(400, 320));

        ShownView small(QSize(1000, 800));
        small.view.setSourceImage(page(QSize(200, 100)));
        small.view.fitImageOnFirstShow();
        QCOMPARE(small.view.currentScale(), 1.0);
    }

    // The toggle fits the image when it is at 100 %, and otherwise shows it
    // at 100 % with its centre at the zoom anchor.
    void toggleView()
    {
        ShownView shown(QSize(600, 400));
        ToggleView &view = shown.view;
        view.fitTopReserve = 40;
        view.setSourceImage(page(QSize(1200, 900)));
        ZOR_TRY_COMPARE(view.viewport()->size(), QSize(600, 400));
        view.resetViewTransform(0.5);
        view.handleToggleViewAction(QPointF(10, 10));
        QCOMPARE(view.currentScale(), 1.0);
        const QPointF centre = view.mapFromScene(QPointF(600, 450));
        QVERIFY2((centre - view.zoomAnchorPoint()).manhattanLength() <= 2,
                 qPrintable(QStringLiteral("%1,%2").arg(centre.x()).arg(centre.y())));
        view.resetViewTransform(0.9995);
        view.handleToggleViewAction(QPointF(10, 10));
        QVERIFY(view.currentScale() < 0.45);
    }

    // A new pixel ratio re-renders the base tiles at it.
    void pixelRatioRebuildsTiles()
    {
        ImageTranslateResultWidget view;
        view.setSourceImage(page(QSize(300, 200)));
        view.setTranslationResult(QJsonObject{{"blocks", QJsonArray{blockJson(QRectF(10, 10, 200, 40), "a", "b")}}});
        QCOMPARE(view.baseTileList().at(0).image.devicePixelRatio(), 1.0);
        view.setPixelRatio(2.0);
        QCOMPARE(view.baseRenderScale(), 2.0);
        QCOMPARE(view.baseTileList().at(0).image.devicePixelRatio(), 2.0);
        QCOMPARE(view.baseTileList().at(0).image.size(), QSize(2 * 204, 2 * 44));
    }

    // At 150 % the visible blocks get sharp tiles once the zoom rests; a
    // small scroll inside them starts no new pass.
    void highResolutionPass()
    {
        ShownView shown(QSize(400, 300));
        ImageTranslateResultWidget &view = shown.view;
        view.setSourceImage(page(QSize(800, 1200)));
        QJsonArray blocks;
        for (int y = 10; y < 1200; y += 60)
            blocks << blockJson(QRectF(20, y, 300, 40), QStringLiteral("a"), QStringLiteral("Übersetzt %1").arg(y));
        view.setTranslationResult(QJsonObject{{"blocks", blocks}});
        QCOMPARE(view.baseTileList().size(), blocks.size());

        view.resetViewTransform(1.5);
        QVERIFY(!view.drawsDirectly());
        ZOR_TRY_VERIFY(!view.highResTileList().isEmpty());
        const double ds = std::max(view.viewport()->devicePixelRatioF(), 1.0);
        for (const ImageTranslateResultWidget::BlockTile &tile : view.highResTileList())
            QCOMPARE(tile.image.devicePixelRatio(), 1.5 * ds);
        const QList<ImageTranslateResultWidget::BlockTile> before = view.highResTileList();

        view.verticalScrollBar()->setValue(view.verticalScrollBar()->value() + 3);
        // A pause past the view's 500 ms refresh delay: no new pass runs.
        zorTestPause(700);
        QCOMPARE(view.highResTileList().size(), before.size());
        QCOMPARE(view.highResTileList().at(0).image.cacheKey(), before.at(0).image.cacheKey());

        view.resetViewTransform(1.0);
        ZOR_TRY_VERIFY(view.drawsDirectly());
    }

    // Renders of a translated page at ratio 1 and 2, for the eye.
    void renders_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::newRow("ratio 1") << 1.0;
        QTest::newRow("ratio 2") << 2.0;
    }
    void renders()
    {
        QFETCH(double, ratio);
        const QString path = translateTestArtifact(QStringLiteral("translate_image_view_ratio%1.png").arg(int(ratio)));
        if (path.isEmpty())
            QSKIP("ZORBEL_TEST_ARTIFACTS is not set");
        ShownView shown(QSize(int(520 * ratio), int(360 * ratio)));
        ImageTranslateResultWidget &view = shown.view;
        view.setPixelRatio(ratio);
        view.setSourceImage(page(QSize(int(500 * ratio), int(340 * ratio)), ratio));
        QJsonObject vertical = blockJson(QRectF(400, 20, 60, 300), QStringLiteral("x"), QStringLiteral("縦書きの翻訳"));
        vertical.insert(QStringLiteral("textDirection"), 1);
        vertical.insert(QStringLiteral("box"), QJsonArray{QJsonArray{460, 20}, QJsonArray{460, 320},
                                                          QJsonArray{400, 320}, QJsonArray{400, 20}});
        QJsonObject coloured = blockJson(QRectF(20, 140, 340, 60), QStringLiteral("x"),
                                         QStringLiteral("Centred on a dark ground"));
        coloured.insert(QStringLiteral("backgroundColor"), QStringLiteral("#203040"));
        coloured.insert(QStringLiteral("foregroundColor"), QJsonArray{250, 220, 120});
        coloured.insert(QStringLiteral("textAlignment"), 1);
        QJsonObject failed = blockJson(QRectF(20, 240, 340, 40), QStringLiteral("x"), QString());
        failed.insert(QStringLiteral("status"), QStringLiteral("error"));
        const QJsonArray blocks{blockJson(QRectF(20, 20, 340, 90), QStringLiteral("x"),
                                          QStringLiteral("A longer translated paragraph that wraps over lines")),
                                coloured, failed, vertical};
        view.setTranslationResult(QJsonObject{{"blocks", blocks}});
        QApplication::processEvents();
        QImage shot(view.viewport()->size() * ratio, QImage::Format_ARGB32_Premultiplied);
        shot.setDevicePixelRatio(ratio);
        shot.fill(Qt::transparent);
        view.viewport()->render(&shot);
        QVERIFY(shot.save(path));
        QVERIFY(view.renderResultImage().save(
            translateTestArtifact(QStringLiteral("translate_image_result_ratio%1.png").arg(int(ratio)))));
    }
};

QTEST_MAIN(TestTranslateImageView)
#include "test_translate_image_view.moc"
