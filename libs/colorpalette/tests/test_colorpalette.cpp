// The colour palette: its string form, layout, edit reports by mode, drops
// from its own and from other palettes, and the wheel on the main colour.

#include "zorcolorblock.h"
#include "zorcolorpalette.h"
#include "zorcolorpalette_p.h"

#include <QApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

ZorColorPalette::Params paletteParams(int mode, const QString &colors, int size = 32)
{
    ZorColorPalette::Params p;
    p.mode = mode;
    p.palette = colors;
    p.size = size;
    return p;
}

// Sends a drag-enter and, when it was accepted, a drop; answers whether the
// drop was accepted.
bool dropOn(QWidget *target, QMimeData *mime, bool *entered = nullptr)
{
    QDragEnterEvent enter(QPoint(2, 2), Qt::MoveAction | Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(false);
    QApplication::sendEvent(target, &enter);
    if (entered)
        *entered = enter.isAccepted();
    QDropEvent drop(QPointF(2, 2), Qt::MoveAction | Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    drop.setAccepted(false);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

QWheelEvent wheel(int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return QWheelEvent(QPointF(1, 1), QPointF(1, 1), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                       Qt::NoScrollPhase, false);
}

} // namespace

class TestColorPalette : public QObject
{
    Q_OBJECT
private slots:
    void readAndWrite_data();
    void readAndWrite();
    void readsAtMost51();
    void addingStopsAt51();
    void widths_data();
    void widths();
    void editorReportsEveryEdit();
    void toolbarReportsOnceAtTheEnd();
    void toolbarWithoutEditsReportsNothing();
    void dropsOnSwatches();
    void deleteButtonDrops();
    void mainSwatchDrops();
    void mainColorShowsInvalidAsWhite();
    void shortMoveIsAClick();
    void paletteWheelOpacity();
    void mainSwatchWheel_data();
    void mainSwatchWheel();
    void borderColour_data();
    void borderColour();
};

void TestColorPalette::readAndWrite_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");
    QTest::newRow("empty entries, short form, name") << ",,#fff,,red," << "#ffffff,#ff0000,";
    QTest::newRow("half alpha") << "#8000ff00" << "#8000ff00,";
    QTest::newRow("opaque keeps six digits") << "#ff00ff00," << "#00ff00,";
    QTest::newRow("junk dropped") << "nonsense,#12,#123456" << "#123456,";
    QTest::newRow("nothing valid") << "x,y," << "";
}

void TestColorPalette::readAndWrite()
{
    QFETCH(QString, text);
    QFETCH(QString, written);
    const QList<QColor> colors = ZorColorBlockListWidget::stringToColorList(text);
    QCOMPARE(ZorColorBlockListWidget::colorListToString(colors), written);
    QColor half(255, 0, 0);
    half.setAlpha(128);
    QCOMPARE(ZorColorBlockListWidget::colorListToString({half}), QString("#80ff0000,"));
}

void TestColorPalette::readsAtMost51()
{
    QStringList many;
    for (int i = 0; i < 60; ++i)
        many << QColor::fromHsv(i * 6, 200, 200).name();
    QCOMPARE(ZorColorBlockListWidget::stringToColorList(many.join(',')).size(), 51);
    // Invalid entries count towards the 51 examined.
    QCOMPARE(ZorColorBlockListWidget::stringToColorList("bad," + many.join(',')).size(), 50);
}

void TestColorPalette::addingStopsAt51()
{
    QStringList fifty;
    for (int i = 0; i < 50; ++i)
        fifty << "#010203";
    ZorColorPalette palette(paletteParams(1, fifty.join(',')));
    QVERIFY(palette.addButton()->isEnabled());
    palette.colorList()->addColor(Qt::red);
    palette.setPaletteString(palette.colorList()->getColorListString());
    QCOMPARE(palette.colorList()->getColorBlockCount(), 51);
    QVERIFY(!palette.addButton()->isEnabled());
    palette.colorList()->addColor(Qt::blue);
    QCOMPARE(palette.colorList()->getColorBlockCount(), 51);
    palette.deleteColor(-1);
    QVERIFY(palette.addButton()->isEnabled());
    // What the editor holds survives being read back.
    QCOMPARE(ZorColorBlockListWidget::stringToColorList(palette.colorList()->getColorListString()).size(), 50);
}

void TestColorPalette::widths_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("layout");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("blockWidth");
    QTest::newRow("7 auto: one row") << 7 << 0 << 7 * 32 << 32;
    QTest::newRow("8 auto: two rows") << 8 << 0 << 4 * 16 << 16;
    QTest::newRow("9 auto: two rows") << 9 << 0 << 5 * 16 << 16;
    QTest::newRow("9 single line") << 9 << 1 << 9 * 32 << 32;
    QTest::newRow("3 double line") << 3 << 2 << 2 * 16 << 16;
}

void TestColorPalette::widths()
{
    QFETCH(int, count);
    QFETCH(int, layout);
    QFETCH(int, width);
    QFETCH(int, blockWidth);
    QStringList colors;
    for (int i = 0; i < count; ++i)
        colors << "#336699";
    ZorColorPalette::Params p = paletteParams(0, colors.join(','));
    p.layout = ZorColorPalette::LayoutType(layout);
    ZorColorPalette palette(p);
    QCOMPARE(palette.colorList()->width(), width);
    QCOMPARE(palette.colorList()->getColorBlock(0)->width(), blockWidth);
    if (blockWidth == 16 && count > 1)
        QCOMPARE(palette.colorList()->getColorBlock(1)->pos(), QPoint(0, 16));
    palette.setPaletteString(QString());
    QCOMPARE(palette.colorList()->width(), 1);
}

void TestColorPalette::editorReportsEveryEdit()
{
    ZorColorPalette palette(paletteParams(1, "#ff0000,#00ff00,#0000ff"));
    QStringList reports;
    palette.setPaletteChangedCallback([&](const QString &text) { reports << text; });
    palette.setWaitingColor(0, QColor("#000000"));
    palette.setWaitingColor(0, QColor("#000000")); // same colour: no edit
    palette.exchangeColor(1, 2);
    palette.exchangeColor(1, 9); // out of range: nothing
    palette.deleteColor(7);      // out of range: the last one goes
    QCOMPARE(reports, QStringList({"#000000,#00ff00,#0000ff,", "#000000,#0000ff,#00ff00,", "#000000,#0000ff,"}));
    ZorColorPalette empty(paletteParams(1, QString()));
    int emptyReports = 0;
    empty.setPaletteChangedCallback([&](const QString &) { ++emptyReports; });
    empty.deleteColor(-1);
    QCOMPARE(emptyReports, 0);
}

void TestColorPalette::toolbarReportsOnceAtTheEnd()
{
    QStringList reports;
    {
        ZorColorPalette palette(paletteParams(0, "#ff0000,#00ff00"));
        palette.setPaletteChangedCallback([&](const QString &text) { reports << text; });
        palette.setWaitingColor(1, Qt::blue);
        palette.exchangeColor(0, 1);
        QVERIFY(reports.isEmpty());
    }
    QCOMPARE(reports, QStringList({"#0000ff,#ff0000,"}));
}

void TestColorPalette::toolbarWithoutEditsReportsNothing()
{
    int reports = 0;
    {
        ZorColorPalette palette(paletteParams(0, "#ff0000"));
        palette.setPaletteChangedCallback([&](const QString &) { ++reports; });
        palette.setPaletteString("#00ff00");
    }
    QCOMPARE(reports, 0);
}

void TestColorPalette::dropsOnSwatches()
{
    ZorColorPalette palette(paletteParams(1, "#ff0000,#00ff00,#0000ff"));
    ZorColorPalette other(paletteParams(1, "#111111,#222222,#333333,#444444"));
    int reports = 0;
    palette.setPaletteChangedCallback([&](const QString &) { ++reports; });
    ZorColorBlock *first = palette.colorList()->getColorBlock(0);
    ZorColorBlock *third = palette.colorList()->getColorBlock(2);

    bool entered = true;
    std::unique_ptr<QMimeData> self(first->createMimeData());
    dropOn(first, self.get(), &entered);
    QVERIFY(!entered); // onto itself: refused at entering

    std::unique_ptr<QMimeData> swap(third->createMimeData());
    QVERIFY(dropOn(first, swap.get(), &entered));
    QVERIFY(entered);
    QCOMPARE(palette.colorList()->getColorListString(), QString("#0000ff,#00ff00,#ff0000,"));
    QCOMPARE(reports, 1);

    QMimeData plain;
    plain.setText("#abcdef");
    QVERIFY(dropOn(palette.colorList()->getColorBlock(1), &plain));
    QCOMPARE(palette.colorList()->getColorBlock(1)->color(), QColor("#abcdef"));
    QCOMPARE(reports, 2);

    QMimeData text;
    text.setText("not a colour");
    QVERIFY(!dropOn(first, &text, &entered));
    QVERIFY(!entered);

    // Another palette's index means nothing here: its colour is dropped as is.
    std::unique_ptr<QMimeData> foreign(other.colorList()->getColorBlock(3)->createMimeData());
    QVERIFY(dropOn(first, foreign.get(), &entered));
    QVERIFY(entered);
    QCOMPARE(palette.colorList()->getColorListString(), QString("#444444,#abcdef,#ff0000,"));
    QCOMPARE(reports, 3);

    QMimeData malformed;
    malformed.setText("#123456");
    malformed.setData(ZorColorPaletteDetail::kIndexFormat, QByteArray("ab"));
    malformed.setData(ZorColorPaletteDetail::kPaletteFormat, QByteArray::number(palette.dragId()));
    QVERIFY(!dropOn(third, &malformed));
    QCOMPARE(reports, 3);
}

void TestColorPalette::deleteButtonDrops()
{
    ZorColorPalette palette(paletteParams(1, "#ff0000,#00ff00,#0000ff"));
    ZorColorPalette other(paletteParams(1, "#111111,#222222"));
    auto *deleteButton = palette.findChild<ZorColorDeleteButton *>();
    QVERIFY(deleteButton);
    bool entered = true;
    std::unique_ptr<QMimeData> foreign(other.colorList()->getColorBlock(0)->createMimeData());
    QVERIFY(!dropOn(deleteButton, foreign.get(), &entered));
    QVERIFY(!entered);
    QCOMPARE(palette.colorList()->getColorBlockCount(), 3);

    std::unique_ptr<QMimeData> own(palette.colorList()->getColorBlock(1)->createMimeData());
    QVERIFY(dropOn(deleteButton, own.get(), &entered));
    QVERIFY(entered);
    QCOMPARE(palette.colorList()->getColorListString(), QString("#ff0000,#0000ff,"));

    deleteButton->click();
    QCOMPARE(palette.colorList()->getColorListString(), QString("#ff0000,"));
}

void TestColorPalette::mainSwatchDrops()
{
    ZorColorPalette palette(paletteParams(0, "#ff0000,#00ff00"));
    QSignalSpy changed(&palette, &ZorColorPalette::sigMainColorChanged);
    std::unique_ptr<QMimeData> fromList(palette.colorList()->getColorBlock(1)->createMimeData());
    QVERIFY(dropOn(palette.mainBlock(), fromList.get()));
    QCOMPARE(palette.getMainColor(), QColor("#00ff00"));
    QCOMPARE(changed.count(), 1);

    std::unique_ptr<QMimeData> fromMain(palette.mainBlock()->createMimeData());
    bool entered = true;
    QVERIFY(!dropOn(palette.mainBlock(), fromMain.get(), &entered));
    QVERIFY(!entered);
    palette.setMainColor(QColor("#123456"), false);
    std::unique_ptr<QMimeData> mainAgain(palette.mainBlock()->createMimeData());
    QVERIFY(dropOn(palette.colorList()->getColorBlock(0), mainAgain.get()));
    QCOMPARE(palette.colorList()->getColorBlock(0)->color(), QColor("#123456"));
}

void TestColorPalette::mainColorShowsInvalidAsWhite()
{
    ZorColorPalette palette(paletteParams(0, QString()));
    QSignalSpy changed(&palette, &ZorColorPalette::sigMainColorChanged);
    palette.setMainColor(QColor(), true);
    QCOMPARE(palette.getMainColor(), QColor(Qt::white));
    QCOMPARE(changed.count(), 1);
    QVERIFY(!changed.first().first().value<QColor>().isValid());
    ZorColorPalette editor(paletteParams(1, QString()));
    editor.setMainColor(Qt::red, true);
    QCOMPARE(editor.getMainColor(), QColor(Qt::black));
}

void TestColorPalette::shortMoveIsAClick()
{
    ZorColorPalette palette(paletteParams(0, "#ff0000,#00ff00"));
    QSignalSpy changed(&palette, &ZorColorPalette::sigMainColorChanged);
    ZorColorBlock *green = palette.colorList()->getColorBlock(1);
    QTest::mousePress(green, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QMouseEvent move(QEvent::MouseMove, QPointF(8, 8), green->mapToGlobal(QPoint(8, 8)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(green, &move);
    QTest::mouseRelease(green, Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(palette.getMainColor(), QColor("#00ff00"));
    QTest::mouseRelease(green, Qt::RightButton, Qt::NoModifier, QPoint(8, 8));
    QCOMPARE(changed.count(), 1);
}

void TestColorPalette::paletteWheelOpacity()
{
    qint64 now = 1000;
    ZorColorPaletteTesting::SetWheelClock([&] { return now; });
    ZorColorPalette palette(paletteParams(0, QString()));
    QColor start(10, 20, 30, 60);
    palette.setMainColor(start, false);
    QSignalSpy changed(&palette, &ZorColorPalette::sigMainColorChanged);
    QWheelEvent down = wheel(-120);
    palette.applyWheelEvent(&down);
    QCOMPARE(palette.getMainColor().alpha(), 40);
    now += 30; // too soon: dropped
    palette.applyWheelEvent(&down);
    QCOMPARE(palette.getMainColor().alpha(), 40);
    now += 60;
    palette.applyWheelEvent(&down); // 40 < 51: refused
    QCOMPARE(palette.getMainColor().alpha(), 40);
    now += 60;
    QWheelEvent up = wheel(120);
    palette.applyWheelEvent(&up);
    QCOMPARE(palette.getMainColor().alpha(), 60);
    QCOMPARE(changed.count(), 2);
    ZorColorPaletteTesting::SetWheelClock(nullptr);
}

void TestColorPalette::mainSwatchWheel_data()
{
    QTest::addColumn<QColor>("start");
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QColor>("expected");
    QColor halfRed(255, 0, 0);
    halfRed.setAlphaF(0.5);
    QColor moreRed = halfRed;
    moreRed.setAlphaF(0.55);
    QTest::newRow("opacity up") << halfRed << 120 << int(Qt::NoModifier) << moreRed;
    QTest::newRow("opaque stays, still signals") << QColor(Qt::red) << 120 << int(Qt::NoModifier)
                                                 << QColor(Qt::red);
    QTest::newRow("brightness up") << QColor::fromHslF(0.5, 0.5, 0.5) << 120 << int(Qt::ControlModifier)
                                   << QColor::fromHslF(0.5, 0.5, 0.55).toRgb();
    QTest::newRow("shift does nothing") << QColor(Qt::red) << -120 << int(Qt::ShiftModifier) << QColor();
}

void TestColorPalette::mainSwatchWheel()
{
    QFETCH(QColor, start);
    QFETCH(int, delta);
    QFETCH(int, modifiers);
    QFETCH(QColor, expected);
    ZorColorPalette palette(paletteParams(0, QString()));
    palette.setMainColor(start, false);
    QSignalSpy changed(&palette, &ZorColorPalette::sigMainColorChanged);
    QWheelEvent event = wheel(delta, Qt::KeyboardModifiers(modifiers));
    QApplication::sendEvent(palette.mainBlock(), &event);
    QVERIFY(event.isAccepted());
    if (!expected.isValid()) {
        QCOMPARE(changed.count(), 0);
        return;
    }
    QCOMPARE(changed.count(), 1);
    const QColor got = palette.getMainColor();
    QCOMPARE(got.rgb(), expected.rgb());
    QVERIFY(qAbs(got.alphaF() - expected.alphaF()) < 0.01);
}

void TestColorPalette::borderColour_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("border");
    QTest::newRow("dark gets lighter") << 100 << 150;
    QTest::newRow("light gets darker") << 200 << 150;
    QTest::newRow("128 counts as dark") << 128 << 178;
}

void TestColorPalette::borderColour()
{
    QFETCH(int, value);
    QFETCH(int, border);
    QCOMPARE(clacBorderColorAuto(QColor::fromHsv(200, 100, value, 77)).value(), border);
    QCOMPARE(clacBorderColorAuto(QColor::fromHsv(200, 100, value, 77)).alpha(), 77);
}

int main(int argc, char **argv)
{
    qputenv("QT_FONT_DPI", "96");
    QApplication app(argc, argv);
    TestColorPalette test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_colorpalette.moc"
