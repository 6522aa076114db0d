// Where the info bar, the option column and the actions bar go around a
// capture selection, the info bar's text, and the finishing-action table.
#include "actionsbar.h"
#include "btnactioninfo.h"
#include "confstorage.h"
#include "infobarplacement.h"
#include "shotactioninfo.h"
#include "shotinfobar.h"
#include "zoractionsbarfollow.h"
#include "zorpixelratio.h"
#include "zorsettings.h"
#include "zortestscreens.h"

#include <QScreen>
#include <QtTest>

using namespace InfoBarPlacement;

Q_DECLARE_METATYPE(InfoBarPlacement::ColumnSide)

namespace {

const QRect kScreen(0, 0, 1000, 800);
const QSize kColumn(40, 200);
constexpr double kGap = 3.0;

ColumnInput column(const QRect &shot, int panelWidth, double ratio = 1.0)
{
    ColumnInput in;
    in.shot = shot;
    in.screen = kScreen;
    in.size = kColumn;
    in.panelWidth = panelWidth;
    in.gap = kGap;
    in.pixelRatio = ratio;
    return in;
}

} // namespace

class TestInfoBarPlacement : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void infoBarCandidates_data();
    void infoBarCandidates();
    void infoBarClearOfTheColumn_data();
    void infoBarClearOfTheColumn();
    void columnSide_data();
    void columnSide();
    void columnClearOfToolbar_data();
    void columnClearOfToolbar();
    void columnAvoidsTheAnnotatingCursor_data();
    void columnAvoidsTheAnnotatingCursor();
    void placementScreenHoldsMostOfTheSelection_data();
    void placementScreenHoldsMostOfTheSelection();
    void actionsBarAcrossTwoScreens();
    void actionsBarStaysOnOneScreen_data();
    void actionsBarStaysOnOneScreen();
    void rectText_data();
    void rectText();
    void selectionText_data();
    void selectionText();
    void actionTableDefaults_data();
    void actionTableDefaults();
    void actionTableDeclaresEveryKeyAndHidesSharing();
};

void TestInfoBarPlacement::infoBarCandidates_data()
{
    QTest::addColumn<QRect>("shot");
    QTest::addColumn<QPoint>("expected");
    // The bar is 80x20; the gap 3 px.
    QTest::newRow("room above: above") << QRect(100, 100, 200, 100) << QPoint(100, 77);
    QTest::newRow("touching the top: left") << QRect(100, 0, 200, 100) << QPoint(17, 0);
    QTest::newRow("top-left corner: right") << QRect(0, 0, 200, 100) << QPoint(202, 0);
    QTest::newRow("top, full width: below") << QRect(0, 0, 1000, 100) << QPoint(0, 102);
    QTest::newRow("whole screen: inside") << kScreen << QPoint(0, 0);
}

void TestInfoBarPlacement::infoBarClearOfTheColumn_data()
{
    QTest::addColumn<QRect>("shot");
    QTest::addColumn<QRect>("column");
    QTest::addColumn<QPoint>("expected");
    // The bar is 80x20; the gap 3 px; the column 40x200 beside the selection.
    QTest::newRow("touching the top, column right: below")
        << QRect(0, 0, 200, 100) << QRect(211, 0, 40, 200) << QPoint(0, 102);
    QTest::newRow("touching the top, column left: right")
        << QRect(100, 0, 200, 100) << QRect(49, 0, 40, 200) << QPoint(302, 0);
    QTest::newRow("room above, column beside: above")
        << QRect(100, 100, 200, 100) << QRect(311, 96, 40, 200) << QPoint(100, 77);
    QTest::newRow("no column: right") << QRect(0, 0, 200, 100) << QRect() << QPoint(202, 0);
}

// The info bar never stands under the option column.
void TestInfoBarPlacement::infoBarClearOfTheColumn()
{
    QFETCH(QRect, shot);
    QFETCH(QRect, column);
    QFETCH(QPoint, expected);
    const QPoint topLeft = infoBarTopLeft(shot, QSize(80, 20), kGap, kScreen, column);
    QCOMPARE(topLeft, expected);
    QVERIFY(!column.isValid() || !QRect(topLeft, QSize(80, 20)).intersects(column));
}

void TestInfoBarPlacement::infoBarCandidates()
{
    QFETCH(QRect, shot);
    QFETCH(QPoint, expected);
    QCOMPARE(infoBarTopLeft(shot, QSize(80, 20), kGap, kScreen), expected);
}

void TestInfoBarPlacement::columnSide_data()
{
    QTest::addColumn<QRect>("shot");
    QTest::addColumn<int>("panelWidth");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<bool>("leftInside");
    QTest::addColumn<ColumnSide>("side");
    QTest::addColumn<QPoint>("topLeft");
    // Edge distance = round(gap) + round(8 ratio) = 11 at ratio 1.
    QTest::newRow("right with panel") << QRect(100, 100, 300, 300) << 200 << 1.0 << false << ColumnSide::Right
                                      << QPoint(410, 96);
    QTest::newRow("left with panel") << QRect(600, 100, 300, 300) << 200 << 1.0 << false << ColumnSide::Left
                                     << QPoint(549, 96);
    QTest::newRow("right, column alone") << QRect(300, 100, 300, 300) << 700 << 1.0 << false << ColumnSide::Right
                                         << QPoint(610, 96);
    QTest::newRow("left, column alone") << QRect(500, 100, 460, 300) << 700 << 1.0 << false << ColumnSide::Left
                                        << QPoint(449, 96);
    QTest::newRow("fallback: inside right") << QRect(20, 100, 950, 300) << 0 << 1.0 << false
                                            << ColumnSide::RightFallback << QPoint(922, 108);
    QTest::newRow("full screen: right inner edge") << kScreen << 0 << 1.0 << false << ColumnSide::RightFallback
                                                   << QPoint(952, 8);
    QTest::newRow("full screen, ratio 2") << kScreen << 0 << 2.0 << false << ColumnSide::RightFallback
                                          << QPoint(944, 16);
    QTest::newRow("full screen, cursor right: left edge") << kScreen << 0 << 1.0 << true
                                                          << ColumnSide::RightFallback << QPoint(8, 8);
}

void TestInfoBarPlacement::columnSide()
{
    QFETCH(QRect, shot);
    QFETCH(int, panelWidth);
    QFETCH(double, ratio);
    QFETCH(bool, leftInside);
    QFETCH(ColumnSide, side);
    QFETCH(QPoint, topLeft);
    ColumnInput in = column(shot, panelWidth, ratio);
    in.editing = true;
    in.leftInside = leftInside;
    const ColumnPlacement placed = placeColumn(in);
    QCOMPARE(placed.side, side);
    QCOMPARE(placed.topLeft, topLeft);
}

void TestInfoBarPlacement::columnClearOfToolbar_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("markBar");
    QTest::addColumn<int>("top");
    // The column starts at (410, 96), 40x200, beside the selection (100,100 300x300).
    QTest::newRow("above the toolbar") << kScreen << QRect(380, 250, 200, 40) << 47;
    QTest::newRow("below the toolbar") << kScreen << QRect(380, 150, 200, 40) << 193;
    // A screen too short for either: the height of least overlap, first of equals.
    QTest::newRow("least overlap, below") << QRect(0, 0, 1000, 300) << QRect(380, 94, 200, 111) << 100;
    QTest::newRow("least overlap, above") << QRect(0, 0, 1000, 300) << QRect(380, 95, 200, 111) << 0;
}

void TestInfoBarPlacement::columnClearOfToolbar()
{
    QFETCH(QRect, screen);
    QFETCH(QRect, markBar);
    QFETCH(int, top);
    ColumnInput in = column(QRect(100, 100, 300, 300), 0);
    in.screen = screen;
    in.shot = QRect(100, 100, 300, 150);
    in.size = QSize(40, 200);
    in.markBar = markBar;
    const ColumnPlacement placed = placeColumn(in);
    QCOMPARE(placed.topLeft.x(), 410);
    QCOMPARE(placed.topLeft.y(), top);
    if (top != 0 && top != 100)
        QVERIFY(!QRect(placed.topLeft, in.size).intersects(markBar));
}

void TestInfoBarPlacement::columnAvoidsTheAnnotatingCursor_data()
{
    QTest::addColumn<QPoint>("cursor");
    QTest::addColumn<bool>("leftInsideBefore");
    QTest::addColumn<bool>("leftInside");
    // The column at the right inner edge of a full-screen selection.
    QTest::newRow("far away: unchanged") << QPoint(500, 400) << false << false;
    QTest::newRow("near, right half: left edge") << QPoint(880, 100) << false << true;
    QTest::newRow("near the left column, left half: back right") << QPoint(100, 100) << true << false;
}

void TestInfoBarPlacement::columnAvoidsTheAnnotatingCursor()
{
    QFETCH(QPoint, cursor);
    QFETCH(bool, leftInsideBefore);
    QFETCH(bool, leftInside);
    const QRect columnRect(leftInsideBefore ? QPoint(8, 8) : QPoint(952, 8), kColumn);
    QCOMPARE(columnLeftInsideForCursor(columnRect, kScreen, cursor, 1.0, leftInsideBefore), leftInside);
    // A column outside the selection never moves.
    QCOMPARE(columnLeftInsideForCursor(columnRect.translated(2000, 0), kScreen, cursor, 1.0, leftInsideBefore),
             leftInsideBefore);
}

void TestInfoBarPlacement::placementScreenHoldsMostOfTheSelection_data()
{
    QTest::addColumn<QRect>("selection");
    QTest::addColumn<bool>("right");
    QTest::newRow("on the right screen") << QRect(100, 150, 1, 1) << true;
    // Below the short left screen: the nearer of the two.
    QTest::newRow("below the left screen, nearer to it") << QRect(-100, 150, 1, 1) << false;
    QTest::newRow("below the left screen, nearer the right") << QRect(-50, 260, 1, 1) << true;
    QTest::newRow("across, mostly left") << QRect(-150, 20, 190, 60) << false;
    // Its centre lies below the left screen, nearer to it.
    QTest::newRow("across, mostly right, centre off both") << QRect(-100, 60, 140, 140) << true;
}

// The info bar and the option column take the screen holding most of the
// selection, and the nearest screen for a selection on none.
void TestInfoBarPlacement::placementScreenHoldsMostOfTheSelection()
{
    QFETCH(QRect, selection);
    QFETCH(bool, right);
    ZorTestScreens::installStandard();
    QCOMPARE(placementScreen(selection), right ? ZorTestScreens::rightScreen() : ZorTestScreens::leftScreen());
    ZorTestScreens::uninstall();
}

// A selection across both screens: the bar takes the screen holding most of
// the selection as its limit, and the selection as its reference.
void TestInfoBarPlacement::actionsBarAcrossTwoScreens()
{
    ZorTestScreens::installStandard();
    ActionsBar bar(1.0, ActionsBar::ActionsBarModeIndenpWindow, nullptr, nullptr);
    AdjustActionBarByFllowRect(&bar, QRect(60, 20, 200, 40), QPoint(-200, 0), false);
    QCOMPARE(bar.primaryRefRect(), QRect(-140, 20, 200, 40));
    QCOMPARE(bar.limitRefRect(), ZorTestScreens::leftScreen());
    AdjustActionBarByFllowRect(&bar, QRect(150, 20, 200, 40), QPoint(-200, 0), false);
    QCOMPARE(bar.limitRefRect(), ZorTestScreens::rightScreen());
    ZorTestScreens::uninstall();
}

void TestInfoBarPlacement::actionsBarStaysOnOneScreen_data()
{
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<QRect>("selection");
    QTest::addColumn<int>("expectedScreen");
    const QList<QRect> narrowWide{QRect(0, 0, 640, 480), QRect(640, 0, 800, 600)};
    const QList<QRect> wideNarrow{QRect(0, 0, 800, 600), QRect(800, 0, 640, 480)};
    const QList<QRect> stacked{QRect(0, 0, 640, 480), QRect(0, 480, 800, 600)};
    QTest::newRow("narrow screen, middle") << narrowWide << QRect(150, 150, 300, 200) << 0;
    QTest::newRow("narrow screen, at its right edge") << narrowWide << QRect(400, 100, 239, 200) << 0;
    QTest::newRow("narrow screen, at its bottom") << narrowWide << QRect(100, 380, 300, 100) << 0;
    QTest::newRow("across the edge, mostly left") << narrowWide << QRect(300, 100, 440, 200) << 0;
    QTest::newRow("across the edge, mostly right") << narrowWide << QRect(500, 100, 500, 200) << 1;
    // The centre lies below the short screen, nearer to it than to the
    // tall one, which holds most of the selection.
    QTest::newRow("across the edge, centre off both") << narrowWide << QRect(200, 440, 600, 160) << 1;
    QTest::newRow("wide screen, at its right edge") << wideNarrow << QRect(500, 100, 299, 200) << 0;
    QTest::newRow("narrow right screen") << wideNarrow << QRect(900, 100, 300, 200) << 1;
    QTest::newRow("narrow right screen, across") << wideNarrow << QRect(700, 100, 400, 200) << 1;
    QTest::newRow("stacked, narrow top, across") << stacked << QRect(100, 300, 400, 200) << 0;
    QTest::newRow("stacked, wide bottom, across") << stacked << QRect(100, 400, 500, 300) << 1;
}

// Whatever the screens and the selection, the bar, wider than the narrow
// screen, stands wholly on the screen holding most of the selection.
void TestInfoBarPlacement::actionsBarStaysOnOneScreen()
{
    QFETCH(QList<QRect>, screens);
    QFETCH(QRect, selection);
    QFETCH(int, expectedScreen);
    ZorTestScreens::install(screens);
    ActionsBar bar(1.0, ActionsBar::ActionsBarModeIndenpWindow, nullptr, nullptr);
    for (int i = 0; i < 22; ++i) {
        auto *button = new QWidget;
        button->setFixedSize(32, 32);
        bar.addWidget(button, 0);
    }
    bar.readjustSize(true);
    const int oneRow = bar.calcRealGlobalGeometry().width();
    QVERIFY2(oneRow > 640, qPrintable(QString::number(oneRow)));
    AdjustActionBarByFllowRect(&bar, selection, QPoint(), false);
    bar.readjustSize(true);
    const QRect placed = bar.calcRealGlobalGeometry();
    const QRect screen = screens.at(expectedScreen);
    QVERIFY2(screen.contains(placed), qPrintable(QStringLiteral("bar %1,%2 %3x%4 on screen %5,%6 %7x%8")
                                                     .arg(placed.x()).arg(placed.y()).arg(placed.width())
                                                     .arg(placed.height()).arg(screen.x()).arg(screen.y())
                                                     .arg(screen.width()).arg(screen.height())));
    for (int i = 0; i < screens.size(); ++i) {
        if (i != expectedScreen)
            QVERIFY(!screens.at(i).intersects(placed));
    }
    ZorTestScreens::uninstall();
}

void TestInfoBarPlacement::rectText_data()
{
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("text");
    QTest::newRow("all, dp at ratio 2") << 7 << 1 << QStringLiteral("5,10  100 × 50  dp");
    QTest::newRow("all, px") << 7 << 0 << QStringLiteral("10,20  200 × 100  px");
    QTest::newRow("unit only") << 4 << 0 << QStringLiteral(" px");
    QTest::newRow("unit only, dp") << 4 << 1 << QStringLiteral(" dp");
    QTest::newRow("size only") << 2 << 1 << QStringLiteral("100 × 50 ");
}

void TestInfoBarPlacement::rectText()
{
    QFETCH(int, items);
    QFETCH(int, unit);
    QFETCH(QString, text);
    QCOMPARE(ShotInfoBar::rectInfoText(QRect(10, 20, 200, 100), items, unit, 2.0), text);
}

// A selection of logical coordinates reads in device pixels ("px") or in
// those divided by the screen's whole scale, its device pixel ratio times
// its interface scale ("dp"). The rows of the screen's ratio run: this test
// runs again under QT_SCALE_FACTOR 1.5 and 2.
void TestInfoBarPlacement::selectionText_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QString>("pixels");
    QTest::newRow("ratio 1") << 1.0 << QRect(20, 40, 600, 300) << QStringLiteral("20,40  600 × 300  px");
    QTest::newRow("ratio 1.5") << 1.5 << QRect(20, 40, 300, 200) << QStringLiteral("30,60  450 × 300  px");
    QTest::newRow("ratio 2") << 2.0 << QRect(40, 60, 300, 150) << QStringLiteral("80,120  600 × 300  px");
}

void TestInfoBarPlacement::selectionText()
{
    QFETCH(double, ratio);
    QFETCH(QRect, rect);
    QFETCH(QString, pixels);
    if (!qFuzzyCompare(QGuiApplication::primaryScreen()->devicePixelRatio(), ratio))
        QSKIP("a row for another pixel ratio");
    gSet.screenshotSizeDisplayItems = 7;
    ShotInfoBar bar(nullptr, nullptr);
    gSet.screenshotSizeUnit = 0;
    bar.setInfoRect(rect, false);
    QCOMPARE(bar.rectText(), pixels);

    // The offscreen screen's interface scale is its own (100 DPI): dp divide
    // the same device pixels by it and by the ratio.
    const QRect device(QPoint(qRound(rect.x() * ratio), qRound(rect.y() * ratio)),
                       QSize(qRound(rect.width() * ratio), qRound(rect.height() * ratio)));
    const double scale = ratio * getPixelRatio(QGuiApplication::primaryScreen());
    gSet.screenshotSizeUnit = 1;
    bar.refreshRectInfo();
    QCOMPARE(bar.rectText(), ShotInfoBar::rectInfoText(device, 7, 1, scale));
}

void TestInfoBarPlacement::actionTableDefaults_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("cn");
    QTest::addColumn<int>("intl");
    QTest::newRow("LongShot") << "LongShot" << 266 << 266;
    QTest::newRow("Translate") << "Translate" << 296 << 532;
    QTest::newRow("Copy") << "Copy" << 336 << 336;
    QTest::newRow("OcrTable") << "OcrTable" << 542 << 542;
    QTest::newRow("AirDrop") << "AirDrop" << 572 << 572;
    QTest::newRow("ImageEdit") << "ImageEdit" << 788 << 788;
    QTest::newRow("unknown") << "Nothing" << 0 << 0;
}

void TestInfoBarPlacement::actionTableDefaults()
{
    QFETCH(QString, name);
    QFETCH(int, cn);
    QFETCH(int, intl);
    QCOMPARE(shotActionDefaultFlags(name, QStringLiteral("cn")), cn);
    QCOMPARE(shotActionDefaultFlags(name, QStringLiteral("intl")), intl);
}

void TestInfoBarPlacement::actionTableDeclaresEveryKeyAndHidesSharing()
{
    initShotBtnActionInfoConf();
    initShotBtnActionInfoConf();
    const QList<BtnActionInfo *> &list = *getShotActionInfoList();
    QCOMPARE(list.size(), 13);
    QVector<int> actions;
    for (BtnActionInfo *info : list) {
        actions.append(info->value.toInt());
        auto *stored = dynamic_cast<BtnActionInfoWithConf *>(info);
        QVERIFY(stored);
        QCOMPARE(ConfStorage::instance()->get<int>(stored->confKey), stored->defaultFlags());
    }
    QVERIFY(!actions.contains(15));
    QCOMPARE(ConfStorage::instance()->get<int>(QStringLiteral("ScreenShot.ActBarFlag.AirDrop")), 572);
    // A stored 0 or an unknown area shows the button on the bar.
    QCOMPARE(BtnActionInfo::effectiveArea(0), BtnActionInfo::FirstArea);
    QCOMPARE(BtnActionInfo::effectiveArea(0x420), BtnActionInfo::FirstArea);
    const QList<BtnActionInfo *> onBar = getBtnActionInfoRangeList(getShotActionInfoList(), BtnActionInfo::FirstArea);
    QCOMPARE(onBar.first()->value.toInt(), 3);
    QCOMPARE(onBar.last()->value.toInt(), 1);
}

QTEST_MAIN(TestInfoBarPlacement)
#include "test_infobarplacement.moc"
