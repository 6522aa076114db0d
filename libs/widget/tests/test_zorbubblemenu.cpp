#include "zorbubblemenu.h"
#include "zorwidgettest.h"
#include "zortesttime.h"

#include <QAction>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

const QRect kBounds(0, 0, 800, 600);

ZorBubbleMenu *menuWithActions(int count, QObject *owner)
{
    auto *menu = new ZorBubbleMenu;
    for (int i = 0; i < count; ++i)
        menu->addAction(new QAction(QString("Item %1").arg(i), owner));
    return menu;
}

} // namespace

class TestZorBubbleMenu : public QObject
{
    Q_OBJECT
private slots:
    void emptyMenuShowsNothing();
    void placement_data();
    void placement();
    void triggerOnlyOnSameEnabledItem_data();
    void triggerOnlyOnSameEnabledItem();
    void pressOutsideClosesAndHidesSubMenu();
    void closeButtonEmitsThenCloses();
    void subMenuFlipsBelowWhenItNoLongerFits();
    void styleFileClampedAndPartial();
    void paletteParse_data();
    void paletteParse();
    void paletteHitTestAndSelection();
};

void TestZorBubbleMenu::emptyMenuShowsNothing()
{
    QPointer<ZorBubbleMenu> menu = new ZorBubbleMenu;
    menu->addAction(nullptr);
    menu->popup(QRect(300, 300, 100, 20), kBounds);
    QVERIFY(!menu->isVisible());
    QVERIFY(menu->closeButton() == nullptr);
    delete menu;
}

void TestZorBubbleMenu::placement_data()
{
    QTest::addColumn<QRect>("anchor");
    QTest::addColumn<int>("x");          // expected body left
    QTest::addColumn<int>("arrowXRule"); // 0 centre, -1 at left stop, 1 at right stop
    QTest::addColumn<int>("vertical");   // 0 above, 1 below, 2 above the anchor's middle
    QTest::newRow("centred above") << QRect(300, 300, 200, 20) << -1 << 0 << 0;
    QTest::newRow("pushed right") << QRect(0, 300, 10, 20) << 0 << -1 << 0;
    QTest::newRow("pushed left") << QRect(790, 300, 10, 20) << -2 << 1 << 0;
    QTest::newRow("below") << QRect(300, 10, 200, 20) << -1 << 0 << 1;
    QTest::newRow("no room") << QRect(300, 30, 200, 540) << -1 << 0 << 2;
}

void TestZorBubbleMenu::placement()
{
    QFETCH(QRect, anchor);
    QFETCH(int, x);
    QFETCH(int, arrowXRule);
    QFETCH(int, vertical);
    QObject owner;
    QPointer<ZorBubbleMenu> menu = menuWithActions(3, &owner);
    menu->popup(anchor, kBounds);
    QVERIFY(menu->isVisible());
    const QRect body = menu->bubbleRect();
    QCOMPARE(body.width(), 3 * 62 + 2 * 6);
    QCOMPARE(body.height(), 62 + 12);
    const int cx = (anchor.left() + anchor.right()) / 2;
    if (x == -1)
        QCOMPARE(body.left(), cx - body.width() / 2);
    else if (x == -2)
        QCOMPARE(body.left(), kBounds.right() - body.width());
    else
        QCOMPARE(body.left(), x);
    const int stop = 16 + 9;
    if (arrowXRule == 0)
        QCOMPARE(menu->arrowX(), double(body.width() / 2));
    else if (arrowXRule < 0)
        QCOMPARE(menu->arrowX(), double(stop));
    else
        QCOMPARE(menu->arrowX(), double(body.width() - stop));
    const int h0 = body.height() + 9;
    switch (vertical) {
    case 0:
        QVERIFY(menu->isArrowDown());
        QCOMPARE(body.top(), anchor.top() - h0);
        QCOMPARE(menu->geometry(), body.adjusted(0, 0, 0, 9));
        break;
    case 1:
        QVERIFY(!menu->isArrowDown());
        QCOMPARE(body.top(), anchor.bottom() + 9);
        QCOMPARE(menu->geometry(), body.adjusted(0, -9, 0, 0));
        QCOMPARE(menu->contentOffset(), QPoint(0, 9));
        break;
    default:
        QVERIFY(menu->isArrowDown());
        QCOMPARE(body.top() + h0, (anchor.top() + anchor.bottom()) / 2);
    }
    // Items run left to right inside the padding, the close button in the corner.
    QCOMPARE(menu->items().at(0)->rect, QRect(6, menu->contentOffset().y() + 6, 62, 62));
    QCOMPARE(menu->items().at(1)->rect.left(), 6 + 62);
    QCOMPARE(menu->closeButton()->geometry(),
             QRect(body.width() - 18 - 2, 2 + menu->contentOffset().y(), 18, 18));
    delete menu;
}

void TestZorBubbleMenu::triggerOnlyOnSameEnabledItem_data()
{
    QTest::addColumn<int>("pressOn");
    QTest::addColumn<int>("releaseOn");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("triggered");
    QTest::newRow("same item") << 0 << 0 << true << 1;
    QTest::newRow("other item") << 0 << 1 << true << 0;
    QTest::newRow("disabled") << 0 << 0 << false << 0;
}

void TestZorBubbleMenu::triggerOnlyOnSameEnabledItem()
{
    QFETCH(int, pressOn);
    QFETCH(int, releaseOn);
    QFETCH(bool, enabled);
    QFETCH(int, triggered);
    QObject owner;
    QPointer<ZorBubbleMenu> menu = menuWithActions(2, &owner);
    QAction *first = menu->items().at(0)->action;
    first->setEnabled(enabled);
    QSignalSpy spy(first, &QAction::triggered);
    menu->popup(QRect(300, 300, 200, 20), kBounds);
    QTest::mousePress(menu, Qt::LeftButton, {}, menu->items().at(pressOn)->rect.center());
    QTest::mouseRelease(menu, Qt::LeftButton, {}, menu->items().at(releaseOn)->rect.center());
    QCOMPARE(spy.count(), triggered);
    QVERIFY(menu); // triggering never closes the menu
    delete menu;
}

void TestZorBubbleMenu::pressOutsideClosesAndHidesSubMenu()
{
    QObject owner;
    QPointer<ZorBubbleMenu> menu = menuWithActions(2, &owner);
    auto *sub = new QWidget;
    sub->setFixedSize(100, 40);
    menu->setSubMenu(sub);
    menu->popup(QRect(300, 300, 200, 20), kBounds);
    sub->show();
    QVERIFY(sub->isVisible());
    QWidget other;
    other.setGeometry(0, 500, 50, 50);
    other.show();
    QTest::mousePress(&other, Qt::LeftButton, {}, QPoint(5, 5));
    ZOR_TRY_VERIFY(!menu);
}

void TestZorBubbleMenu::closeButtonEmitsThenCloses()
{
    QObject owner;
    QPointer<ZorBubbleMenu> menu = menuWithActions(1, &owner);
    menu->popup(QRect(300, 300, 200, 20), kBounds);
    QSignalSpy spy(menu.data(), &ZorBubbleMenu::closeButtonClicked);
    menu->closeButton()->click();
    QCOMPARE(spy.count(), 1);
    QVERIFY(menu); // closes on the next turn
    ZOR_TRY_VERIFY(!menu);
}

void TestZorBubbleMenu::subMenuFlipsBelowWhenItNoLongerFits()
{
    QObject owner;
    QPointer<ZorBubbleMenu> menu = menuWithActions(2, &owner);
    auto *palette = new ZorBubbleSubMenuColorPalette;
    menu->setSubMenu(palette);
    // Room above for the body and the palette's first size, not for the
    // palette once it holds its colours.
    const QRect anchor(300, 130, 200, 20);
    menu->popup(anchor, kBounds);
    QVERIFY(menu->isArrowDown());
    palette->setColorList("#ff0000;#00ff00;#0000ff");
    palette->show();
    QVERIFY(!menu->isArrowDown());
    const QRect body = menu->bubbleRect();
    QCOMPARE(body.top(), anchor.bottom() + 9);
    QCOMPARE(menu->contentOffset(), QPoint(0, 9));
    QCOMPARE(palette->geometry().top(), 9 + body.height() + 8);
    QCOMPARE(menu->height(), 9 + body.height() + 8 + palette->height());
    delete menu;
}

void TestZorBubbleMenu::styleFileClampedAndPartial()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("style.json");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"({"itemHeight": 1e12, "fontSize": -40, "arrowWidth": "wide", "menuPadding": 3})");
    file.close();
    ZorBubbleMenuStyle style;
    QVERIFY(style.loadFrom(path));
    QCOMPARE(style.itemHeight, 256);
    QCOMPARE(style.fontSize, 0);
    QCOMPARE(style.arrowWidth, 9);
    QCOMPARE(style.menuPadding, 3);
    QCOMPARE(style.borderRadius, 16);
    QVERIFY(!style.loadFrom(dir.filePath("missing.json")));
}

void TestZorBubbleMenu::paletteParse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("colours");
    QTest::addColumn<int>("rows");
    QTest::newRow("six colours") << "#f00;#0f0;#00f;#ff0;#0ff;#f0f" << 6 << 2;
    QTest::newRow("spaces and junk") << " red ; nope;;#123456 " << 2 << 1;
    QTest::newRow("five colours") << "#f00;#0f0;#00f;#ff0;#0ff" << 5 << 1;
}

void TestZorBubbleMenu::paletteParse()
{
    QFETCH(QString, text);
    QFETCH(int, colours);
    QFETCH(int, rows);
    ZorBubbleSubMenuColorPalette palette;
    palette.setColorList(text);
    QCOMPARE(palette.colorList().size(), colours);
    QCOMPARE(palette.width(), 2 * 12 + 6 * 22 + 5 * 12);
    QCOMPARE(palette.height(), 2 * 12 + rows * 22 + (rows - 1) * 12);
    QVERIFY(palette.rect().contains(palette.getClearButtonRect()));
}

void TestZorBubbleMenu::paletteHitTestAndSelection()
{
    ZorBubbleSubMenuColorPalette palette;
    const QSize before = palette.size();
    palette.setColorList("nothing;valid");
    QCOMPARE(palette.size(), before);
    palette.setColorList("#ff0000;#00ff00");
    QSignalSpy colour(&palette, &ZorBubbleSubMenuColorPalette::sigColorChanged);
    QSignalSpy clear(&palette, &ZorBubbleSubMenuColorPalette::sigClearHighlight);
    const QRect cell = palette.getColorRect(1);
    QCOMPARE(palette.getColorIndexAt(cell.topLeft()), -1); // corner outside the disc
    QCOMPARE(palette.getColorIndexAt(QPoint(cell.right() + 5, cell.center().y())), -1); // gap
    QTest::mousePress(&palette, Qt::LeftButton, {}, cell.center());
    QCOMPARE(colour.count(), 1);
    QCOMPARE(palette.currentColor(), QColor("#00ff00"));
    QTest::mousePress(&palette, Qt::LeftButton, {}, palette.getClearButtonRect().center());
    QCOMPARE(clear.count(), 1);
    palette.clearSelection();
    QVERIFY(!palette.currentColor().isValid());
    QCOMPARE(palette.getColorRect(2), QRect());
}

ZOR_WIDGET_TEST_MAIN(TestZorBubbleMenu)
#include "test_zorbubblemenu.moc"
