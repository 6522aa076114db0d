// An independent bar on a real display: it lands where the placement rule
// says, and dragging its marker with the pointer moves it and makes it
// manual.

#include "actionsbar.h"
#include "actionsbarplacement.h"
#include "zortranslucency.h"
#include "zorxtestdesktop_x11.h"

#include <QApplication>
#include <QtTest>

class TestActionsBarX11 : public QObject
{
    Q_OBJECT
private slots:
    void landsAtTheComputedPlaceAndDrags();
};

void TestActionsBarX11::landsAtTheComputedPlaceAndDrags()
{
    ZorXTestDesktop desktop;
    QVERIFY(desktop.isValid());
    ActionsBar bar(1, ActionsBar::ActionsBarModeIndenpWindow);
    bar.addButton(QChar(0xE62E), "Close", 0);
    bar.addGapLine(0);
    bar.addButton(QChar(0xEAF3), "Add", 0);
    const QRect limit(0, 0, 1280, 800);
    const QRect primary(QPoint(200, 150), QPoint(899, 499));
    bar.updateLimitRefRectGlobal(limit);
    bar.updatePrimaryRefRectGlobal(primary);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    bar.prepareReAdjustSize(true);

    ActionsBarPlacementInput in;
    in.primary = primary;
    in.limit = limit;
    in.layersUnion = bar.getLayer(0)->geometry();
    in.shadowSize = bar.getLayer(0)->shadowSize();
    in.barSize = bar.size();
    const QPoint expected = computeActionsBarPlacement(in).topLeft;
    const xcb_window_t window = xcb_window_t(bar.winId());
    QTRY_COMPARE(desktop.rootGeometry(window), QRect(expected, bar.size()));
    // No compositor in this session: the window is cut to its panels, so
    // its room for growth on the left shows nothing.
    QVERIFY(!ZorWidget::TranslucencyAvailable());
    QVERIFY(!bar.mask().isEmpty());
    QVERIFY(!bar.mask().contains(QPoint(2, bar.height() / 2)));
    const QWidget *panel = bar.getLayer(0)->mainWidget();
    QVERIFY(bar.mask().contains(panel->mapTo(&bar, panel->rect().center())));

    const QRect marker = bar.calcRealGlobalGeometry();
    auto *markerWidget = bar.findChild<MoveMarker *>("MoveMarker");
    QVERIFY(markerWidget);
    const QPoint grip = markerWidget->mapToGlobal(markerWidget->rect().center());
    QVERIFY(marker.contains(grip));
    desktop.move(grip);
    QTest::qWait(50);
    desktop.button(true);
    QTest::qWait(50);
    for (int step = 1; step <= 4; ++step) {
        desktop.move(grip + QPoint(10 * step, -8 * step));
        QTest::qWait(30);
    }
    desktop.button(false);
    QTRY_COMPARE(bar.posMode(), ActionsBar::PosModeManual);
    QTRY_COMPARE(desktop.rootGeometry(window).topLeft(), expected + QPoint(40, -32));
}

QTEST_MAIN(TestActionsBarX11)
#include "test_actionsbar_x11.moc"
