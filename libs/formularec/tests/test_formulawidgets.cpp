// The formula window's parts on their own: the copy popup, the list rows,
// the display with its dividers, zoom and clipboard images, the graphics item.

#include "formulacopymenu.h"
#include "formuladisplay.h"
#include "formulalist.h"
#include "zorformulaloadingindicator.h"
#include "zorformularender.h"
#include "zortesttime.h"

#include <zorbelicon.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QtTest>

namespace {

QList<ZorFormulaRender *> renders(QObject *owner, const QStringList &latex, double scale = 1.0)
{
    QList<ZorFormulaRender *> list;
    for (const QString &text : latex) {
        auto *render = new ZorFormulaRender(owner);
        render->renderScale = scale;
        render->setLatexFormula(text);
        list.append(render);
    }
    return list;
}

void wheel(QWidget *view, int dy)
{
    const QPoint centre = view->rect().center();
    QWheelEvent event(centre, view->mapToGlobal(centre), QPoint(), QPoint(0, dy), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(static_cast<QAbstractScrollArea *>(view)->viewport(), &event);
}

} // namespace

class TestFormulaWidgets : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { ZorbelIcon::Init(); }

    void spinnerArc_data();
    void spinnerArc();
    void spinnerTurns();
    void iconForCopyType_data();
    void iconForCopyType();
    void menuPress_data();
    void menuPress();
    void menuPointerAndMetrics();

    void listSelectsOnBuild_data();
    void listSelectsOnBuild();
    void listNullEntryAndRemoval();
    void rowSettersAndCache();
    void cornerPressMissesTheCard();

    void dividersAndSingleMode();
    void wheelLimits_data();
    void wheelLimits();
    void clipboardImages_data();
    void clipboardImages();
    void emptyCopyIsAWhiteSquare();
    void graphicsItem_data();
    void graphicsItem();
    void dividerFade();
    void itemMenuSurvivesARebuild();
};

void TestFormulaWidgets::iconForCopyType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("glyph");
    QTest::newRow("0") << 0 << 0xE6BC;
    QTest::newRow("1") << 1 << 0xE6BE;
    QTest::newRow("2") << 2 << 0xE6BD;
    QTest::newRow("3") << 3 << 0xE6B9;
    QTest::newRow("4") << 4 << 0xE6B8;
    QTest::newRow("5") << 5 << 0xE6BF;
    QTest::newRow("6") << 6 << 0xE6BC;
    QTest::newRow("-1") << -1 << 0xE6BC;
}

void TestFormulaWidgets::iconForCopyType()
{
    QFETCH(int, type);
    QFETCH(int, glyph);
    QCOMPARE(FormulaCopyMenu::IconForCopyType(FormulaCopyMenu::CopyType(type)), QChar(glyph));
}

void TestFormulaWidgets::menuPress_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("emitted");
    QTest::newRow("another entry") << "entry 3" << 3;
    QTest::newRow("current entry") << "entry 0" << 0;
    QTest::newRow("pointer") << "pointer" << -1;
    QTest::newRow("bottom padding") << "bottom" << -1;
}

void TestFormulaWidgets::menuPress()
{
    QFETCH(QString, where);
    QFETCH(int, emitted);
    FormulaCopyMenu menu;
    menu.show();
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    QList<int> spy;
    connect(&menu, &FormulaCopyMenu::sigCopyRequested, this, [&spy](FormulaCopyMenu::CopyType type) { spy.append(type); });
    QPoint point;
    if (where.startsWith(QLatin1String("entry")))
        point = menu.entryRect(where.right(1).toInt()).center();
    else if (where == QLatin1String("pointer"))
        point = QPoint(menu.width() / 2, menu.pointerHeight() / 2);
    else
        point = QPoint(menu.width() / 2, menu.height() - 2);
    QTest::mouseClick(&menu, Qt::LeftButton, {}, point);
    if (emitted < 0) {
        QCOMPARE(spy.size(), 0);
        QVERIFY(menu.isVisible());
        return;
    }
    QCOMPARE(spy.size(), 1);
    QCOMPARE(int(menu.currentType()), emitted);
    QCOMPARE(spy.first(), emitted);
    QVERIFY(!menu.isVisible());
}

void TestFormulaWidgets::menuPointerAndMetrics()
{
    FormulaCopyMenu menu;
    menu.setPointerCenterX(100000);
    QCOMPARE(menu.pointerCenterX(), menu.width() - menu.pointerWidth() / 2);
    menu.setPointerCenterX(-40);
    QCOMPARE(menu.pointerCenterX(), menu.pointerWidth() / 2);
    menu.setEntryHeight(0);
    QCOMPARE(menu.entryHeight(), 1);
    menu.setTopPadding(-5);
    QCOMPARE(menu.topPadding(), 0);
    QCOMPARE(menu.size(), menu.menuSize());
    const int natural = menu.width();
    menu.setMenuWidth(natural + 80);
    QCOMPARE(menu.width(), natural + 80);
    const QColor before = menu.panelColor();
    menu.setPanelColor(QColor());
    QCOMPARE(menu.panelColor(), before);
}

void TestFormulaWidgets::listSelectsOnBuild_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("clicked");
    QTest::addColumn<int>("selectedRow");
    QTest::newRow("none") << 0 << -1 << 0;
    QTest::newRow("one") << 1 << 0 << 1;
    QTest::newRow("three") << 3 << -1 << 0;
}

void TestFormulaWidgets::listSelectsOnBuild()
{
    QFETCH(int, count);
    QFETCH(int, clicked);
    QFETCH(int, selectedRow);
    QObject owner;
    QStringList latex;
    for (int i = 0; i < count; ++i)
        latex.append(QStringLiteral("x_%1").arg(i));
    ZorFormulaListWidget list;
    QSignalSpy clicks(&list, &ZorFormulaListWidget::formulaItemClicked);
    QSignalSpy changes(&list, &ZorFormulaListWidget::currentIndexChanged);
    list.NewFormulaList(renders(&owner, latex));
    QCOMPARE(list.count(), count + 1);
    QCOMPARE(clicks.size(), 1);
    QCOMPARE(clicks.first().first().toInt(), clicked);
    QCOMPARE(changes.size(), 0);
    for (int r = 0; r < list.count(); ++r)
        QCOMPARE(list.rowWidget(r)->isSelected(), r == selectedRow);
    QCOMPARE(list.rowWidget(0)->text(), QStringLiteral("All Formula"));
}

void TestFormulaWidgets::listNullEntryAndRemoval()
{
    QObject owner;
    QList<ZorFormulaRender *> list = renders(&owner, {"a", "b", "c"});
    list.insert(1, nullptr);
    ZorFormulaListWidget widget;
    widget.NewFormulaList(list);
    QCOMPARE(widget.count(), 4);
    QCOMPARE(widget.rowWidget(2)->displayIndex(), 3);
    QSignalSpy deletes(&widget, &ZorFormulaListWidget::deleteFormulaRequested);
    emit widget.rowWidget(2)->deleteFormulaRequested();
    QCOMPARE(deletes.first().first().toInt(), 1);

    ZorFormulaListWidget three;
    three.NewFormulaList(renders(&owner, {"a", "b", "c"}));
    three.removeFormulaAtIndex(-1);
    three.removeFormulaAtIndex(3);
    QCOMPARE(three.count(), 4);
    three.removeFormulaAtIndex(1);
    QCOMPARE(three.count(), 3);
    QCOMPARE(three.rowWidget(1)->displayIndex(), 1);
    QCOMPARE(three.rowWidget(2)->displayIndex(), 2);
    QCOMPARE(three.rowWidget(2)->getFormulaRender()->latexFormula(), QStringLiteral("c"));
}

void TestFormulaWidgets::rowSettersAndCache()
{
    QObject owner;
    ZorFormulaRender *render = renders(&owner, {"x^2+y^2"}).first();
    FormulaListItem row(render, FormulaListItem::SingleFormula, 1.0);
    row.setDisplayIndex(0);
    QCOMPARE(row.displayIndex(), 1);
    row.setItemHeight(0);
    QCOMPARE(row.itemHeight(), 1);
    QCOMPARE(row.height(), 1);
    row.setItemHeight(124);
    QCOMPARE(row.height(), 124);
    const QRect box(0, 0, 180, 68);
    const QPixmap first = row.formulaPreviewPixmap(box);
    QVERIFY(!first.isNull());
    QCOMPARE(row.formulaPreviewPixmap(box).cacheKey(), first.cacheKey());
    row.setSelected(true);
    QCOMPARE(row.formulaPreviewPixmap(box).cacheKey(), first.cacheKey());
    row.setForegroundColor(Qt::red);
    QVERIFY(row.formulaPreviewPixmap(box).cacheKey() != first.cacheKey());
    QVERIFY(row.formulaPreviewPixmap(QRect(0, 0, 15, 15)).isNull());
    const QFont before = row.mainFont();
    row.setMainFontSize(row.mainFontSize());
    QCOMPARE(row.mainFont().pixelSize(), before.pixelSize());

    FormulaListItem scaled(render, FormulaListItem::SingleFormula, 2.0);
    QCOMPARE(scaled.itemHeight(), 248);
    QCOMPARE(scaled.height(), 248);
}

void TestFormulaWidgets::cornerPressMissesTheCard()
{
    QObject owner;
    FormulaListItem row(renders(&owner, {"x"}).first(), FormulaListItem::SingleFormula, 1.0);
    row.resize(200, 124);
    QSignalSpy clicks(&row, &FormulaListItem::itemClicked);
    QTest::mousePress(&row, Qt::LeftButton, {}, QPoint(0, 3));
    QCOMPARE(clicks.size(), 0);
    QTest::mousePress(&row, Qt::LeftButton, {}, QPoint(100, 60));
    QCOMPARE(clicks.size(), 1);
}

void TestFormulaWidgets::dividersAndSingleMode()
{
    QObject owner;
    ZorFormulaDisplayWidget view;
    view.resize(600, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.NewDisplayWidget(renders(&owner, {"a", "b", "c"}));
    QCOMPARE(view.dividerItems().size(), 2);
    QCOMPARE(view.dividerItems().first()->length(), 100.0);
    QVERIFY(view.dividerItems().first()->x() >= 25);

    QTest::ignoreMessage(QtWarningMsg, "[ZorFormulaDisplayWidget::showFormulaAtIndex] Index out of range: 3");
    view.showFormulaAtIndex(3);
    QVERIFY(!view.isSingleMode());
    view.showFormulaAtIndex(1);
    QVERIFY(view.isSingleMode());
    QVERIFY(!view.formulaItems().at(0)->isVisible());
    QVERIFY(!view.dividerItems().at(0)->isVisible());
    view.showAllFormulas();
    QVERIFY(view.layoutPending());
    ZOR_TRY_VERIFY(!view.layoutPending());
    QVERIFY(view.dividerItems().at(0)->isVisible());

    view.deleteFormulaItemAtIndex(1);
    QCOMPARE(view.formulaItems().size(), 2);
    QCOMPARE(view.dividerItems().size(), 1);
    ZOR_TRY_VERIFY(!view.layoutPending());
    view.deleteFormulaItemAtIndex(1);
    QCOMPARE(view.dividerItems().size(), 1);
    ZOR_TRY_VERIFY(!view.layoutPending());
    QCOMPARE(view.dividerItems().size(), 0);
}

void TestFormulaWidgets::wheelLimits_data()
{
    QTest::addColumn<int>("stepsDown");
    QTest::addColumn<int>("dy");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("down at 0.57") << 4 << -120 << true;
    QTest::newRow("down at 0.50") << 5 << -120 << false;
    QTest::newRow("sideways zooms out") << 0 << 0 << true;
}

void TestFormulaWidgets::wheelLimits()
{
    QFETCH(int, stepsDown);
    QFETCH(int, dy);
    QFETCH(bool, accepted);
    ZorFormulaDisplayWidget view;
    view.resize(300, 200);
    for (int i = 0; i < stepsDown; ++i)
        wheel(&view, -120);
    const double before = view.viewScale();
    wheel(&view, dy);
    if (accepted)
        QVERIFY(qAbs(view.viewScale() - before / 1.15) < 1e-9);
    else
        QCOMPARE(view.viewScale(), before);

    ZorFormulaDisplayWidget up;
    for (int i = 0; i < 40; ++i)
        wheel(&up, 120);
    QVERIFY(up.viewScale() >= 20);
    QVERIFY(up.viewScale() < 20 * 1.15);
}

void TestFormulaWidgets::clipboardImages_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("all") << -1;
    QTest::newRow("single") << 1;
}

void TestFormulaWidgets::clipboardImages()
{
    QFETCH(int, index);
    // The formulas themselves come out at the same pixel size at every ratio;
    // only the padding, a share of the laid-out formula, grows with it.
    QSizeF ink[2];
    for (int i = 0; i < 2; ++i) {
        const double ratio = i + 1;
        QObject owner;
        ZorFormulaDisplayWidget view;
        const QList<ZorFormulaRender *> list = renders(&owner, {"x^2", "\\frac{a}{b}"}, ratio);
        view.NewDisplayWidget(list);
        if (index < 0)
            view.copyAllFormulasImageToClipboard();
        else
            view.copySingleFormulasImageToClipboard(index);
        const QImage image = QApplication::clipboard()->image();
        QVERIFY(!image.isNull());
        QCOMPARE(image.pixelColor(0, 0), QColor(Qt::white));
        const float scale = 2.5f / float(ratio);
        if (index >= 0) {
            const QRectF bounds = view.formulaItems().at(index)->boundingRect();
            QCOMPARE(image.size(), QSize(int(bounds.width() * scale), int(bounds.height() * scale)));
        } else {
            QCOMPARE(image, view.allFormulasImage());
        }
        const QSize layout = list.at(qMax(index, 0))->renderSize();
        ink[i] = QSizeF(layout) * scale;
    }
    QVERIFY(qAbs(ink[0].width() - ink[1].width()) <= 3);
    QVERIFY(qAbs(ink[0].height() - ink[1].height()) <= 3);
}

void TestFormulaWidgets::emptyCopyIsAWhiteSquare()
{
    ZorFormulaDisplayWidget view;
    view.copyAllFormulasImageToClipboard();
    const QImage image = QApplication::clipboard()->image();
    QCOMPARE(image.size(), QSize(40, 40));
    QCOMPARE(image.pixelColor(20, 20), QColor(Qt::white));
}

void TestFormulaWidgets::graphicsItem_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<double>("distance");
    QTest::addColumn<double>("radius");
    QTest::addColumn<float>("padding");
    QTest::newRow("ratio 1") << 1.0 << 10.0 << 5.0 << 0.15f;
    QTest::newRow("ratio 2") << 2.0 << 20.0 << 10.0 << 0.3f;
}

void TestFormulaWidgets::graphicsItem()
{
    QFETCH(double, ratio);
    QFETCH(double, distance);
    QFETCH(double, radius);
    QFETCH(float, padding);
    QObject owner;
    ZorLatexGraphicsItem item(renders(&owner, {"x"}, ratio).first(), ratio);
    QCOMPARE(item.type(), 65537);
    QCOMPARE(item.styleFormulaDistance(), distance);
    QCOMPARE(item.styleHighlightRadius(), radius);
    QCOMPARE(item.stylePaddingPercent(), padding);

    ZorLatexGraphicsItem empty(nullptr, ratio);
    QCOMPARE(empty.boundingRect(), QRectF(0, 0, 100, 30));
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    empty.copyImageToClipboard();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("kept"));
}

void TestFormulaWidgets::dividerFade()
{
    ZorDividerItem divider(100, 0);
    divider.setFadePercentage(60);
    QCOMPARE(divider.fadePercentage(), 50.0);
    divider.setFadePercentage(-1);
    QCOMPARE(divider.fadePercentage(), 0.0);
}

void TestFormulaWidgets::itemMenuSurvivesARebuild()
{
    QObject owner;
    const QList<ZorFormulaRender *> list = renders(&owner, {"x^2", "y"});
    ZorFormulaDisplayWidget view;
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.NewDisplayWidget(list);
    ZorLatexGraphicsItem *item = view.formulaItems().first();
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    // While the item's menu is up the display rebuilds its scene; then the
    // user picks "copy LaTex text" in the menu of the item that is gone.
    QTimer::singleShot(200, [&] { view.NewDisplayWidget(list); });
    QTimer::singleShot(400, [] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        }
    });
    const QPoint at = view.mapFromScene(item->sceneBoundingRect().center());
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view.viewport()->mapToGlobal(at));
    QApplication::sendEvent(view.viewport(), &event);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("kept"));
}

// The arc's share of the circle, read from the painted ring at its top,
// right, bottom and left: a still spinner's arc starts at the bottom and
// runs counter-clockwise, so 70 % ends before the left.
void TestFormulaWidgets::spinnerArc_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QList<bool>>("inked");
    QTest::newRow("more than full") << 150 << QList<bool>{true, true, true, true};
    QTest::newRow("default 70") << 70 << QList<bool>{true, true, true, false};
    QTest::newRow("below nothing") << -3 << QList<bool>{false, false, false, false};
}

void TestFormulaWidgets::spinnerArc()
{
    QFETCH(int, value);
    QFETCH(QList<bool>, inked);
    ZorFormulaRec::LoadingIndicator spinner(2.0);
    QCOMPARE(spinner.size(), QSize(20, 20)); // the ratio changes nothing
    spinner.setValue(value);
    QCOMPARE(spinner.value(), qBound(0, value, 100));
    spinner.setSize(40);
    QImage image(spinner.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    spinner.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // Points on the ring's middle line (radius 18 around (20, 20)).
    const QList<QPoint> ring{{21, 2}, {38, 21}, {19, 38}, {2, 19}};
    for (int i = 0; i < ring.size(); ++i)
        QVERIFY2((qAlpha(image.pixel(ring.at(i))) > 128) == inked.at(i), qPrintable(QString::number(i)));
}

void TestFormulaWidgets::spinnerTurns()
{
    ZorFormulaRec::LoadingIndicator spinner(1.0);
    ZOR_TRY_VERIFY(spinner.angle() >= 10);
    QVERIFY(spinner.angle() % 5 == 0 && spinner.angle() < 360);
}

QTEST_MAIN(TestFormulaWidgets)
#include "test_formulawidgets.moc"
