// The text layer over an image: selection by drags, clicks and double
// clicks, text assembly, marks with their menu, and the marks' JSON.

#include "ocrtextblockitem.h"
#include "ocrtextlayeritem.h"
#include "ocrtextlineitem.h"
#include "zorlogcapture.h"
#include "zortesttime.h"

#include <zorbelicon.h>
#include <zorbubblemenu.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QPainter>
#include <QStyleHints>
#include <QtTest>

namespace {

const double kCharWidth = 20;
const double kLineHeight = 30;

// A horizontal line at (x, y) whose characters are kCharWidth wide with a gap
// of 2 between neighbours.
ZorOcr::TextLine makeLine(const QString &text, double x, double y)
{
    ZorOcr::TextLine line;
    line.text = text;
    const double w = text.size() * kCharWidth;
    line.box = ZorOcr::TextBox({QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + kLineHeight),
                                QPointF(x, y + kLineHeight)});
    for (int i = 0; i < text.size(); ++i) {
        line.leftPos.append(float(i * kCharWidth + 1));
        line.centerPos.append(float((i + 0.5) * kCharWidth));
        line.rightPos.append(float((i + 1) * kCharWidth - 1));
    }
    return line;
}

ZorOcr::TextBlock makeBlock(const QList<ZorOcr::TextLine> &lines)
{
    ZorOcr::TextBlock block;
    block.textLines = lines;
    QRectF bounds;
    for (const ZorOcr::TextLine &line : lines)
        bounds = bounds.united(QPolygonF(line.box).boundingRect());
    block.box = ZorOcr::TextBox({bounds.topLeft(), bounds.topRight(), bounds.bottomRight(), bounds.bottomLeft()});
    return block;
}

// One block of three left-aligned lines, one block of one line below it.
ZorOcr::TextBlockList makeResult()
{
    ZorOcr::TextBlockList list;
    list.lang = QStringLiteral("en-us");
    list.blocks.append(makeBlock({makeLine("abcdef", 20, 20), makeLine("ghijkl", 20, 60), makeLine("mnopqr", 20, 100)}));
    list.blocks.append(makeBlock({makeLine("second", 20, 180)}));
    return list;
}

struct Stage
{
    Stage()
    {
        QImage image(400, 260, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QFont font;
        font.setPixelSize(24);
        painter.setFont(font);
        const ZorOcr::TextBlockList result = makeResult();
        for (const ZorOcr::TextBlock &block : result.blocks) {
            for (const ZorOcr::TextLine &line : block.textLines) {
                for (int i = 0; i < line.text.size(); ++i)
                    painter.drawText(QRectF(line.box[0].x() + i * kCharWidth, line.box[0].y(), kCharWidth, kLineHeight),
                                     Qt::AlignCenter, line.text.mid(i, 1));
            }
        }
        painter.end();
        imageItem = scene.addPixmap(QPixmap::fromImage(image));
        layer = new OcrTextLayerItem(imageItem);
        layer->setTextBlockList(result);
        view.setScene(&scene);
        view.setFrameShape(QFrame::NoFrame);
        view.resize(400, 260);
        view.show();
    }
    ~Stage() { layer->closeBubbleMenu(); }

    OcrTextLineItem *line(int block, int index) const { return layer->blockItems()[block]->lineItems()[index]; }
    // Scene point at character position c (fractional) of a line.
    QPointF at(int block, int index, double c, double yFraction = 0.5) const
    {
        return line(block, index)->mapToScene(QPointF(c * kCharWidth, yFraction * kLineHeight));
    }

    void send(QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QGraphicsSceneMouseEvent event(type);
        event.setScenePos(pos);
        event.setScreenPos(view.mapToGlobal(view.mapFromScene(pos)));
        event.setButtonDownScenePos(Qt::LeftButton, pos);
        event.setButton(button);
        event.setButtons(buttons);
        QApplication::sendEvent(&scene, &event);
    }
    void drag(QPointF from, QPointF to)
    {
        send(QEvent::GraphicsSceneMousePress, from, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::GraphicsSceneMouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
        send(QEvent::GraphicsSceneMouseMove, to, Qt::NoButton, Qt::LeftButton);
        send(QEvent::GraphicsSceneMouseRelease, to, Qt::LeftButton, Qt::NoButton);
    }
    void doubleClick(QPointF pos)
    {
        send(QEvent::GraphicsSceneMousePress, pos, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::GraphicsSceneMouseRelease, pos, Qt::LeftButton, Qt::NoButton);
        send(QEvent::GraphicsSceneMouseDoubleClick, pos, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::GraphicsSceneMouseRelease, pos, Qt::LeftButton, Qt::NoButton);
    }
    void tripleClick(QPointF pos)
    {
        doubleClick(pos);
        send(QEvent::GraphicsSceneMousePress, pos, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::GraphicsSceneMouseRelease, pos, Qt::LeftButton, Qt::NoButton);
    }
    QAction *menuEntry(const QString &text) const
    {
        if (!layer->bubbleMenu())
            return nullptr;
        for (ZorBubbleMenuItem *item : layer->bubbleMenu()->items()) {
            if (item->action->text() == text)
                return item->action;
        }
        return nullptr;
    }

    QGraphicsScene scene;
    QGraphicsView view;
    QGraphicsPixmapItem *imageItem = nullptr;
    OcrTextLayerItem *layer = nullptr;
};

} // namespace

class TestOcrTextLayer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { ZorbelIcon::Init(); }
    void drags_data();
    void drags();
    void clickClearsWithoutMenu();
    void pressOnSelectionStartsOneDrag();
    void doubleClickSelectsWord_data();
    void doubleClickSelectsWord();
    void tripleClickScope_data();
    void tripleClickScope();
    void blockLayouts_data();
    void blockLayouts();
    void layerTextSeparatesBlocks();
    void unequalPositionsNeitherSelectNorMark();
    void flatDragSelectsAlongTheLine();
    void markRules();
    void segments();
    void invalidIndices_data();
    void invalidIndices();
    void jsonRoundTrip();
    void jsonSkipsBadEntries();
    void toolsApplyAndClear();
    void paletteWithoutToolStillReports();
    void copyEntry();
    void disabledMenu();
    void renderMarks();
};

void TestOcrTextLayer::drags_data()
{
    QTest::addColumn<int>("fromLine");
    QTest::addColumn<double>("fromChar");
    QTest::addColumn<int>("toLine");
    QTest::addColumn<double>("toChar");
    QTest::addColumn<QString>("expected");

    QTest::newRow("right half of the last character") << 0 << 5.6 << 0 << 5.9 << "f";
    QTest::newRow("left half of the first character") << 0 << 0.1 << 0 << 0.4 << "a";
    QTest::newRow("right half to the next left half") << 0 << 1.7 << 0 << 2.3 << "";
    QTest::newRow("whole characters inside one line") << 0 << 1.2 << 0 << 3.8 << "bcd";
    QTest::newRow("backwards inside one line") << 0 << 3.8 << 0 << 1.2 << "bcd";
    QTest::newRow("three lines") << 0 << 2.2 << 2 << 3.8 << "cdef\nghijkl\nmnop";
    QTest::newRow("three lines upwards") << 2 << 3.8 << 0 << 2.2 << "cdef\nghijkl\nmnop";
}

void TestOcrTextLayer::drags()
{
    QFETCH(int, fromLine);
    QFETCH(double, fromChar);
    QFETCH(int, toLine);
    QFETCH(double, toChar);
    QFETCH(QString, expected);
    Stage stage;
    // A flat drag meets nothing: the ends differ in height as a hand's do.
    stage.drag(stage.at(0, fromLine, fromChar, 0.3), stage.at(0, toLine, toChar, 0.7));
    QCOMPARE(stage.layer->getSelectedText(ZorOcr::Auto), expected);
    QCOMPARE(stage.layer->hasSelectedText(), true);
    QCOMPARE(bool(stage.layer->bubbleMenu()), !expected.isEmpty());
}

void TestOcrTextLayer::clickClearsWithoutMenu()
{
    Stage stage;
    stage.layer->selectedAllText();
    QVERIFY(!stage.layer->getSelectedText(ZorOcr::Auto).isEmpty());
    const QPointF p = stage.at(0, 1, 2.5);
    stage.send(QEvent::GraphicsSceneMousePress, p, Qt::LeftButton, Qt::LeftButton);
    stage.send(QEvent::GraphicsSceneMouseRelease, p, Qt::LeftButton, Qt::NoButton);
    QVERIFY(!stage.layer->hasSelectedText());
    QVERIFY(!stage.layer->bubbleMenu());
}

void TestOcrTextLayer::pressOnSelectionStartsOneDrag()
{
    Stage stage;
    int drags = 0;
    stage.layer->dragTextCallback = [&drags] { ++drags; };
    stage.drag(stage.at(0, 0, 1.2, 0.3), stage.at(0, 0, 3.8, 0.7));
    QCOMPARE(stage.layer->getSelectedText(ZorOcr::Auto), QStringLiteral("bcd"));
    const QPointF inside = stage.at(0, 0, 2.5);
    stage.send(QEvent::GraphicsSceneMousePress, inside, Qt::LeftButton, Qt::LeftButton);
    stage.send(QEvent::GraphicsSceneMouseMove, inside + QPointF(30, 40), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(drags, 1);
    QCOMPARE(stage.layer->getSelectedText(ZorOcr::Auto), QStringLiteral("bcd"));
    stage.send(QEvent::GraphicsSceneMouseMove, inside + QPointF(60, 80), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(drags, 1);
}

void TestOcrTextLayer::doubleClickSelectsWord_data()
{
    QTest::addColumn<double>("at"); // character position on the line "ab cd_e9 !"
    QTest::addColumn<QString>("expected");
    QTest::newRow("first word") << 0.5 << "ab";
    QTest::newRow("word with underscore and digit") << 4.2 << "cd_e9";
    QTest::newRow("space alone") << 2.5 << " ";
    QTest::newRow("punctuation alone") << 9.5 << "!";
}

void TestOcrTextLayer::doubleClickSelectsWord()
{
    QFETCH(double, at);
    QFETCH(QString, expected);
    Stage stage;
    ZorOcr::TextBlockList list;
    list.lang = QStringLiteral("en-us");
    list.blocks.append(makeBlock({makeLine("ab cd_e9 !", 20, 20), makeLine("other", 20, 60)}));
    stage.layer->setTextBlockList(list);
    stage.layer->selectedAllText();
    stage.doubleClick(stage.at(0, 0, at));
    QCOMPARE(stage.layer->getSelectedText(ZorOcr::Auto), expected);
    QVERIFY(stage.layer->bubbleMenu());
}

void TestOcrTextLayer::tripleClickScope_data()
{
    QTest::addColumn<int>("callback"); // -1 unset, 0 false, 1 true
    QTest::addColumn<int>("layoutConfig");
    QTest::addColumn<QString>("expected");
    QTest::newRow("callback says line") << 1 << 0 << "ghijkl";
    QTest::newRow("callback says block") << 0 << 2 << "abcdef\nghijkl\nmnopqr";
    QTest::newRow("no callback, layout 2") << -1 << 2 << "ghijkl";
    QTest::newRow("no callback, layout 0") << -1 << 0 << "abcdef\nghijkl\nmnopqr";
}

void TestOcrTextLayer::tripleClickScope()
{
    QFETCH(int, callback);
    QFETCH(int, layoutConfig);
    QFETCH(QString, expected);
    Stage stage;
    if (callback >= 0)
        stage.layer->doubleClickSelectsLineCallback = [callback] { return callback == 1; };
    stage.layer->setLayoutTypeConfig(&layoutConfig);
    stage.tripleClick(stage.at(0, 1, 2.5));
    QCOMPARE(stage.layer->getSelectedText(ZorOcr::Auto), expected);
    QVERIFY(stage.layer->bubbleMenu());
    // A later single click is a click again: it clears.
    // A pause past the double-click interval.
    zorTestPause(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    stage.send(QEvent::GraphicsSceneMousePress, stage.at(0, 1, 2.5), Qt::LeftButton, Qt::LeftButton);
    stage.send(QEvent::GraphicsSceneMouseRelease, stage.at(0, 1, 2.5), Qt::LeftButton, Qt::NoButton);
    QVERIFY(!stage.layer->hasSelectedText());
}

void TestOcrTextLayer::blockLayouts_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<QString>("expected");
    QTest::newRow("0 rows kept") << 0 << "aa bb\ncc";
    QTest::newRow("1 one paragraph") << 1 << "aa bb cc";
    QTest::newRow("2 line by line") << 2 << "aa\nbb\ncc";
}

void TestOcrTextLayer::blockLayouts()
{
    QFETCH(int, layout);
    QFETCH(QString, expected);
    QGraphicsScene scene;
    QGraphicsRectItem *parent = scene.addRect(0, 0, 300, 200);
    OcrTextLayerItem layer(parent);
    ZorOcr::TextBlockList list;
    list.blocks.append(makeBlock({makeLine("aa", 10, 10), makeLine("bb", 100, 10), makeLine("cc", 10, 60)}));
    layer.setTextBlockList(list);
    layer.selectedAllText();
    QCOMPARE(layer.blockItems().first()->getSelectedText(ZorOcr::LayoutType(layout)), expected);
    QCOMPARE(layer.blockItems().first()->getAllText(ZorOcr::LayoutType(layout)), expected);
}

void TestOcrTextLayer::layerTextSeparatesBlocks()
{
    Stage stage;
    stage.layer->blockItems()[0]->selectedItem(stage.line(0, 1));
    stage.layer->blockItems()[1]->selectedAllText();
    QCOMPARE(stage.layer->getSelectedText(ZorOcr::Auto), QStringLiteral("ghijkl\nsecond"));
    QCOMPARE(stage.layer->getSelectedText(ZorOcr::RemoveLineBreaks), QStringLiteral("ghijkl second"));
    stage.layer->blockItems()[0]->clearSelectedArea();
    QCOMPARE(stage.layer->getSelectedText(ZorOcr::Auto), QStringLiteral("second"));
}

void TestOcrTextLayer::unequalPositionsNeitherSelectNorMark()
{
    QGraphicsScene scene;
    QGraphicsRectItem *parent = scene.addRect(0, 0, 300, 200);
    OcrTextLayerItem layer(parent);
    ZorOcr::TextLine line = makeLine("abcd", 10, 10);
    line.leftPos.removeLast(); // centres still name every character
    ZorOcr::TextBlockList list;
    list.blocks.append(makeBlock({line}));
    layer.setTextBlockList(list);
    OcrTextLineItem *item = layer.blockItems().first()->lineItems().first();
    item->selectedAllText();
    QVERIFY(!item->hasSelectedText());
    QCOMPARE(item->getSelectedText(), QString());
    ZorLogCapture log;
    item->setHighlight(0, 1, HighlightMask, Qt::red);
    QVERIFY(item->getHighlightSegments().isEmpty());
    QCOMPARE(log.count(QStringLiteral("Invalid highlight indices:")), 1);
}

void TestOcrTextLayer::flatDragSelectsAlongTheLine()
{
    Stage stage;
    stage.drag(stage.at(0, 0, 1.2, 0.3), stage.at(0, 0, 3.8, 0.7));
    QCOMPARE(stage.layer->getSelectedText(ZorOcr::Auto), QStringLiteral("bcd"));
    // A drag straight along the line, as a steady hand or a pointer script
    // makes it: from the middle of "f" back to the middle of "c".
    const QPointF from = stage.at(0, 0, 5.5);
    stage.send(QEvent::GraphicsSceneMousePress, from, Qt::LeftButton, Qt::LeftButton);
    stage.send(QEvent::GraphicsSceneMouseMove, from - QPointF(60, 0), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(stage.layer->getSelectedText(ZorOcr::Auto), QStringLiteral("de"));
    QCOMPARE(stage.line(0, 1)->hasSelectedText(), false);
}

void TestOcrTextLayer::markRules()
{
    Stage stage;
    OcrTextLineItem *line = stage.line(0, 0);
    line->setHighlight(0, 3, HighlightMask, Qt::yellow);
    line->setHighlight(0, 3, HighlightWavyLine, Qt::blue);
    line->setHighlight(1, 2, HighlightUnderline, Qt::red);
    QColor color;
    QVERIFY(!line->getCharHighlightColor(1, HighlightWavyLine, color));
    QVERIFY(line->getCharHighlightColor(1, HighlightUnderline, color));
    QCOMPARE(color, QColor(Qt::red));
    QVERIFY(line->getCharHighlightColor(1, HighlightMask, color));
    QCOMPARE(color, QColor(Qt::yellow));
    QVERIFY(line->getCharHighlightColor(0, HighlightWavyLine, color));
    line->clearHighlight(0, 5, HighlightMask);
    QVERIFY(!line->getCharHighlightColor(0, HighlightMask, color));
    QVERIFY(!line->getCharHighlightColor(6, HighlightUnderline, color));
    line->clearHighlight(0, 5, HighlightWavyLine);
    line->clearHighlight(0, 5, HighlightUnderline);
    QVERIFY(!line->hasAnyHighlight(1));
    QVERIFY(line->exportHighlightData().isEmpty());
}

void TestOcrTextLayer::segments()
{
    Stage stage;
    OcrTextLineItem *line = stage.line(0, 0);
    line->setHighlight(0, 0, HighlightMask, Qt::red);
    line->setHighlight(1, 1, HighlightMask, Qt::green);
    line->setHighlight(3, 4, HighlightMask, Qt::green);
    line->setHighlight(0, 1, HighlightStrikeThrough, Qt::blue);
    const QList<HighlightSegment> segments = line->getHighlightSegments();
    QCOMPARE(segments.size(), 4);
    const int expected[4][3] = {{0, 0, HighlightMask}, {1, 1, HighlightMask}, {3, 4, HighlightMask},
                                {0, 1, HighlightStrikeThrough}};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(segments[i].first, expected[i][0]);
        QCOMPARE(segments[i].last, expected[i][1]);
        QCOMPARE(int(segments[i].type), expected[i][2]);
    }
    QCOMPARE(segments[1].color, QColor(Qt::green));
}

void TestOcrTextLayer::invalidIndices_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::newRow("last before first") << 3 << 2;
    QTest::newRow("negative first") << -1 << 2;
    QTest::newRow("last at text length") << 0 << 6;
}

void TestOcrTextLayer::invalidIndices()
{
    QFETCH(int, first);
    QFETCH(int, last);
    Stage stage;
    OcrTextLineItem *line = stage.line(0, 0);
    line->setHighlight(0, 0, HighlightMask, Qt::red);
    ZorLogCapture log;
    line->setHighlight(first, last, HighlightUnderline, Qt::blue);
    line->clearHighlight(first, last, HighlightMask);
    QCOMPARE(log.first(QStringLiteral("Invalid highlight indices:")),
             QStringLiteral("Invalid highlight indices: %1 %2").arg(first).arg(last));
    QCOMPARE(log.first(QStringLiteral("Invalid clear highlight indices:")),
             QStringLiteral("Invalid clear highlight indices: %1 %2").arg(first).arg(last));
    QCOMPARE(line->getHighlightSegments().size(), 1);
}

void TestOcrTextLayer::jsonRoundTrip()
{
    Stage stage;
    QCOMPARE(stage.layer->exportHighlightData(), QJsonObject());
    stage.line(0, 1)->setHighlight(1, 2, HighlightMask, QColor(255, 144, 156, 100));
    stage.line(0, 2)->setHighlight(0, 0, HighlightWavyLine, QColor(0, 0, 255));
    stage.line(1, 0)->setHighlight(5, 5, HighlightStrikeThrough, QColor(1, 2, 3, 4));
    const QJsonObject data = stage.layer->exportHighlightData();
    QCOMPARE(data.value("0").toObject().value("1").toObject().value("2").toObject().value("mask").toString(),
             QStringLiteral("#64ff909c"));
    QCOMPARE(data.value("1").toObject().value("0").toObject().value("5").toObject().value("strikeThrough").toString(),
             QStringLiteral("#04010203"));
    QVERIFY(!data.value("0").toObject().contains("0"));

    Stage fresh;
    fresh.layer->loadHighlightData(data);
    QCOMPARE(fresh.layer->exportHighlightData(), data);
    QColor color;
    QVERIFY(fresh.line(0, 1)->getCharHighlightColor(2, HighlightMask, color));
    QCOMPARE(color.alpha(), 100);
}

void TestOcrTextLayer::jsonSkipsBadEntries()
{
    Stage stage;
    stage.line(0, 0)->setHighlight(0, 0, HighlightMask, Qt::red);
    const QJsonObject data{
        {"0", QJsonObject{{"1", QJsonObject{{"2", QJsonObject{{"mask", "#ff00ff00"}, {"glow", "#ff000000"}}},
                                           {"3", QJsonObject{{"underline", "not a colour"}}},
                                           {"x", QJsonObject{{"mask", "#ff000000"}}}}},
                          {"9", QJsonObject{{"0", QJsonObject{{"mask", "#ff000000"}}}}}}},
        {"7", QJsonObject{{"0", QJsonObject{{"0", QJsonObject{{"mask", "#ff000000"}}}}}}},
        {"-1", QJsonObject{}}};
    stage.layer->loadHighlightData(data);
    const QJsonObject expected{
        {"0", QJsonObject{{"0", QJsonObject{{"0", QJsonObject{{"mask", "#ffff0000"}}}}},
                          {"1", QJsonObject{{"2", QJsonObject{{"mask", "#ff00ff00"}}}}}}}};
    QCOMPARE(stage.layer->exportHighlightData(), expected);
}

void TestOcrTextLayer::toolsApplyAndClear()
{
    Stage stage;
    int changes = 0;
    stage.layer->highlightDataChangedCallback = [&changes] { ++changes; };
    stage.drag(stage.at(0, 0, 1.2, 0.3), stage.at(0, 1, 2.8, 0.7));
    QAction *marker = stage.menuEntry(QStringLiteral("Highlighter"));
    QVERIFY(marker);
    marker->trigger();
    QColor color;
    QVERIFY(stage.line(0, 0)->getCharHighlightColor(1, HighlightMask, color));
    QVERIFY(stage.line(0, 1)->getCharHighlightColor(1, HighlightMask, color));
    QVERIFY(stage.line(0, 0)->hideSelectionMask());
    QVERIFY(!stage.line(0, 2)->hideSelectionMask());
    QVERIFY(stage.layer->bubbleMenu()->subMenu()->isVisibleTo(stage.layer->bubbleMenu()));
    // Uniform marks: the same entry clears them and shows the selection again.
    marker->trigger();
    QVERIFY(!stage.line(0, 0)->getCharHighlightColor(1, HighlightMask, color));
    QVERIFY(!stage.line(0, 0)->hideSelectionMask());
    QCOMPARE(changes, 2);
    // Two colours are not uniform: the entry applies the current colour.
    stage.line(0, 0)->setHighlight(1, 1, HighlightMask, Qt::red);
    stage.line(0, 0)->setHighlight(2, 5, HighlightMask, Qt::green);
    marker->trigger();
    QColor first;
    QVERIFY(stage.line(0, 0)->getCharHighlightColor(1, HighlightMask, first));
    QVERIFY(stage.line(0, 0)->getCharHighlightColor(5, HighlightMask, color));
    QCOMPARE(first, color);
    // Strikethrough hides the masks of every line.
    stage.menuEntry(QStringLiteral("Strikethrough"))->trigger();
    QVERIFY(stage.line(1, 0)->hideSelectionMask());
}

void TestOcrTextLayer::paletteWithoutToolStillReports()
{
    Stage stage;
    int changes = 0;
    stage.layer->highlightDataChangedCallback = [&changes] { ++changes; };
    stage.drag(stage.at(0, 0, 1.2, 0.3), stage.at(0, 0, 3.8, 0.7));
    auto *palette = qobject_cast<ZorBubbleSubMenuColorPalette *>(stage.layer->bubbleMenu()->subMenu());
    QVERIFY(palette);
    Q_EMIT palette->sigColorChanged(Qt::blue);
    QCOMPARE(stage.layer->exportHighlightData(), QJsonObject());
    QCOMPARE(changes, 1);
    stage.menuEntry(QStringLiteral("Wavy Line"))->trigger();
    Q_EMIT palette->sigColorChanged(QColor(Qt::blue));
    QColor color;
    QVERIFY(stage.line(0, 0)->getCharHighlightColor(2, HighlightWavyLine, color));
    QCOMPARE(color, QColor(Qt::blue));
    Q_EMIT palette->sigClearHighlight();
    QVERIFY(!stage.line(0, 0)->getCharHighlightColor(2, HighlightWavyLine, color));
    QVERIFY(!stage.line(0, 0)->hideSelectionMask());
}

void TestOcrTextLayer::copyEntry()
{
    Stage stage;
    QString copied;
    stage.layer->copyCallback = [&] { copied = stage.layer->getSelectedText(ZorOcr::Auto); };
    stage.drag(stage.at(0, 0, 1.2, 0.3), stage.at(0, 0, 3.8, 0.7));
    stage.menuEntry(QStringLiteral("Copy"))->trigger();
    QCOMPARE(copied, QStringLiteral("bcd"));
    QVERIFY(!stage.layer->hasSelectedText());
    QVERIFY(stage.layer->bubbleMenu());
    QVERIFY(stage.layer->bubbleMenu()->isHidden());
}

void TestOcrTextLayer::disabledMenu()
{
    Stage stage;
    stage.layer->bubbleMenuEnabledCallback = [] { return false; };
    stage.drag(stage.at(0, 0, 1.2, 0.3), stage.at(0, 0, 3.8, 0.7));
    QVERIFY(!stage.layer->bubbleMenu());
    QCOMPARE(stage.layer->getSelectedText(ZorOcr::Auto), QStringLiteral("bcd"));
}

void TestOcrTextLayer::renderMarks()
{
    Stage stage;
    stage.line(0, 0)->setHighlight(0, 2, HighlightMask, QColor("#ff909c"));
    stage.line(0, 0)->setHighlight(3, 5, HighlightUnderline, QColor("#74b4ff"));
    stage.line(0, 1)->setHighlight(0, 5, HighlightWavyLine, QColor("#5ad8a6"));
    stage.line(0, 2)->setHighlight(1, 4, HighlightStrikeThrough, QColor("#b89fff"));
    stage.layer->blockItems()[1]->selectedAllText();
    stage.layer->closeBubbleMenu();
    QImage image(stage.scene.sceneRect().size().toSize(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    stage.scene.render(&painter);
    painter.end();
    // The band multiplies into the white paper; the selection is blue.
    const QPointF band = stage.at(0, 0, 1.0, 0.1);
    QCOMPARE(image.pixelColor(band.toPoint()), QColor("#ff909c"));
    const QPointF selected = stage.at(1, 0, 1.0, 0.1);
    QVERIFY(image.pixelColor(selected.toPoint()).blue() > 200);
    QVERIFY(image.pixelColor(selected.toPoint()).red() < 200);
    const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        image.save(QDir(folder).filePath(QStringLiteral("ocr_text_layer_marks.png")));
    }
}

QTEST_MAIN(TestOcrTextLayer)
#include "test_ocrtextlayer.moc"
