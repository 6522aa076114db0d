// A user's drag over the text layer in a real view on the X server opens the
// bubble menu, and a click on "Highlighter" marks the dragged characters.

#include "ocrtextblockitem.h"
#include "ocrtextlayeritem.h"
#include "ocrtextlineitem.h"
#include "zorxtestdesktop_x11.h"
#include "zortesttime.h"

#include <zorbelicon.h>
#include <zorbubblemenu.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QScreen>
#include <QtTest>

namespace {

ZorOcr::TextLine makeLine(const QString &text, double x, double y, double charWidth, double height)
{
    ZorOcr::TextLine line;
    line.text = text;
    const double w = text.size() * charWidth;
    line.box = ZorOcr::TextBox({QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + height), QPointF(x, y + height)});
    for (int i = 0; i < text.size(); ++i) {
        line.leftPos.append(float(i * charWidth + 1));
        line.centerPos.append(float((i + 0.5) * charWidth));
        line.rightPos.append(float((i + 1) * charWidth - 1));
    }
    return line;
}

} // namespace

class TestOcrTextLayerX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { ZorbelIcon::Init(); }
    void dragOpensMenuAndHighlighterMarks();
};

void TestOcrTextLayerX11::dragOpensMenuAndHighlighterMarks()
{
    ZorXTestDesktop desktop;
    QVERIFY(desktop.isValid());

    QImage paper(600, 200, QImage::Format_RGB32);
    paper.fill(Qt::white);
    QGraphicsScene scene;
    QGraphicsPixmapItem *image = scene.addPixmap(QPixmap::fromImage(paper));
    auto *layer = new OcrTextLayerItem(image);
    ZorOcr::TextBlockList result;
    ZorOcr::TextBlock block;
    block.textLines = {makeLine(QStringLiteral("highlight me"), 40, 60, 30, 50)};
    block.box = block.textLines.first().box;
    result.blocks = {block};
    layer->setTextBlockList(result);
    int changes = 0;
    layer->highlightDataChangedCallback = [&changes] { ++changes; };

    QGraphicsView view(&scene);
    view.setFrameShape(QFrame::NoFrame);
    view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    view.setFixedSize(600, 200);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    view.move(available.center() - QPoint(300, 100));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view, zorTestCeiling(5000)));

    // From the middle of "highlight" to the middle of "me", a little downwards.
    const OcrTextLineItem *line = layer->blockItems().first()->lineItems().first();
    auto toGlobal = [&](double character, double yFraction) {
        const QPointF scenePoint = line->mapToScene(QPointF(character * 30, yFraction * 50));
        return view.viewport()->mapToGlobal(view.mapFromScene(scenePoint));
    };
    // The server keeps the order of the press, the moves and the release; the
    // layer follows them in that order, so each step waits only for the server.
    desktop.move(toGlobal(0.3, 0.3));
    ZOR_TRY_COMPARE(QCursor::pos(), toGlobal(0.3, 0.3));
    desktop.button(true);
    for (double c = 0.5; c <= 10.8; c += 0.8) {
        desktop.move(toGlobal(c, 0.3 + c / 30));
        ZOR_TRY_COMPARE(QCursor::pos(), toGlobal(c, 0.3 + c / 30));
    }
    desktop.move(toGlobal(10.8, 0.7));
    ZOR_TRY_COMPARE(QCursor::pos(), toGlobal(10.8, 0.7));
    desktop.button(false);
    ZOR_TRY_VERIFY(layer->bubbleMenu() && layer->bubbleMenu()->isVisible());
    QCOMPARE(layer->getSelectedText(ZorOcr::Auto), QStringLiteral("highlight m"));

    ZorBubbleMenu *menu = layer->bubbleMenu();
    QVERIFY(QTest::qWaitForWindowExposed(menu, zorTestCeiling(5000)));
    ZorBubbleMenuItem *highlighter = nullptr;
    for (ZorBubbleMenuItem *item : menu->items()) {
        if (item->action->text() == QStringLiteral("Highlighter"))
            highlighter = item;
    }
    QVERIFY(highlighter);
    desktop.move(menu->mapToGlobal(highlighter->rect.center()));
    ZOR_TRY_COMPARE(QCursor::pos(), menu->mapToGlobal(highlighter->rect.center()));
    desktop.button(true);
    desktop.button(false);
    ZOR_TRY_COMPARE(changes, 1);
    QColor color;
    QVERIFY(line->getCharHighlightColor(0, HighlightMask, color));
    QVERIFY(line->getCharHighlightColor(10, HighlightMask, color));
    QVERIFY(!line->getCharHighlightColor(11, HighlightMask, color));
    QCOMPARE(color, QColor(QStringLiteral("#ff909c")));

    ZOR_TRY_VERIFY(menu->subMenu()->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(menu->subMenu(), zorTestCeiling(5000)));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        QScreen *screen = QGuiApplication::primaryScreen();
        menu->subMenu()->grab().save(QDir(folder).filePath(QStringLiteral("ocr_text_layer_palette_x11.png")));
        const QRect area = view.geometry().united(menu->geometry()).adjusted(-10, -10, 10, 10);
        screen->grabWindow(0, area.x(), area.y(), area.width(), area.height())
            .save(QDir(folder).filePath(QStringLiteral("ocr_text_layer_menu_x11.png")));
    }
    layer->closeBubbleMenu();
}

QTEST_MAIN(TestOcrTextLayerX11)
#include "test_ocrtextlayer_x11.moc"
