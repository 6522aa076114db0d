// An independent bar on a real display: it lands where the placement rule
// says, and dragging its marker with the pointer moves it and makes it
// manual; a row above its panel is cut with the bar's rounded body and
// takes the clicks made anywhere on it.

#include "actionsbar.h"
#include "actionsbarplacement.h"
#include "zortranslucency.h"
#include "zorxtestdesktop_x11.h"
#include "zortesttime.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QtTest>

namespace {

// A seek bar's stand-in: it paints a handle at its left end, the way the
// playback bar's range handle sits in the bar's corner, and counts presses.
class HandleRow : public QWidget
{
public:
    HandleRow()
    {
        setFixedHeight(24);
        setMinimumWidth(300);
    }
    QList<QPoint> presses;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawRoundedRect(QRect(0, 2, 8, height() - 4), 2, 2);
    }
    void mousePressEvent(QMouseEvent *event) override { presses << event->pos(); }
};

} // namespace

class TestActionsBarX11 : public QObject
{
    Q_OBJECT
private slots:
    void landsAtTheComputedPlaceAndDrags();
    void rowAboveThePanelFollowsTheRoundedBody();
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
    ZOR_TRY_COMPARE(desktop.rootGeometry(window), QRect(expected, bar.size()));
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
    // The server keeps the order of the press, the moves and the release; the
    // bar follows them in that order, so each step waits only for the server.
    desktop.move(grip);
    ZOR_TRY_VERIFY(markerWidget->underMouse());
    desktop.button(true);
    for (int step = 1; step <= 4; ++step) {
        desktop.move(grip + QPoint(10 * step, -8 * step));
        ZOR_TRY_COMPARE(QCursor::pos(), grip + QPoint(10 * step, -8 * step));
    }
    desktop.button(false);
    ZOR_TRY_COMPARE(bar.posMode(), ActionsBar::PosModeManual);
    ZOR_TRY_COMPARE(desktop.rootGeometry(window).topLeft(), expected + QPoint(40, -32));
}

void TestActionsBarX11::rowAboveThePanelFollowsTheRoundedBody()
{
    ZorXTestDesktop desktop;
    QVERIFY(desktop.isValid());
    ActionsBar bar(1, ActionsBar::ActionsBarModeIndenpWindow);
    bar.addButton(QChar(0xE62E), "Close", 0);
    bar.addButton(QChar(0xEAF3), "Add", 0);
    auto *row = new HandleRow;
    bar.addVerticalWidget(row, 0, true);
    bar.updateLimitRefRectGlobal(QRect(0, 0, 1280, 800));
    bar.updatePrimaryRefRectGlobal(QRect(QPoint(200, 150), QPoint(899, 499)));
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    bar.prepareReAdjustSize(true);
    QVERIFY(!ZorWidget::TranslucencyAvailable());
    ZOR_TRY_VERIFY(row->isVisible() && !bar.mask().isEmpty());
    ActionsBarLayer *layer = bar.getLayer(0);
    const QRect box(row->mapTo(&bar, QPoint()), row->size());
    // The row's outer corners are the body's rounded corners: the bar fills
    // nothing there, so it shows nothing there either.
    QVERIFY2(!bar.mask().contains(box.topLeft()), "the row's top left corner is left transparent yet kept");
    QVERIFY2(!bar.mask().contains(box.topRight()), "the row's top right corner is left transparent yet kept");
    // Inside the rounding the whole row is kept: its handle's edge, its
    // middle and the empty room above its track.
    const int radius = layer->borderRadius();
    for (const QPoint &point : {QPoint(box.left(), box.center().y()), box.center(),
                                QPoint(box.center().x(), box.top()), QPoint(box.left() + radius, box.top()),
                                QPoint(box.right(), box.center().y())}) {
        QVERIFY2(bar.mask().contains(point), qPrintable(QStringLiteral("(%1,%2) cut away").arg(point.x()).arg(point.y())));
    }
    // Clicks there reach the row through the real server.
    const QRect shown = desktop.rootGeometry(xcb_window_t(bar.winId()));
    QVERIFY(!shown.isEmpty());
    for (const QPoint &point : {QPoint(box.left() + 1, box.center().y()), QPoint(box.center().x(), box.top() + 1)}) {
        const int before = row->presses.size();
        desktop.move(shown.topLeft() + point);
        ZOR_TRY_COMPARE(QCursor::pos(), shown.topLeft() + point);
        desktop.button(true);
        desktop.button(false);
        ZOR_TRY_COMPARE(row->presses.size(), before + 1);
        QCOMPARE(row->presses.last(), row->mapFrom(&bar, point));
    }
}

QTEST_MAIN(TestActionsBarX11)
#include "test_actionsbar_x11.moc"
