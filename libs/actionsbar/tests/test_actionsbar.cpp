// The actions bar: construction checks, hide reasons, scaling, advanced
// rows, wheel forwarding, size-request coalescing, its sheet and sizing.

#include "actionsbar.h"
#include "actionsbaritems.h"
#include "zorcombobox.h"
#include "zorlogcapture.h"
#include "zw2tooltip.h"
#include "zorstyletheme.h"
#include "zortesttime.h"

#include <QApplication>
#include <QGraphicsView>
#include <QLabel>
#include <QLayout>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <stdexcept>

Q_DECLARE_METATYPE(QWheelEvent *)

namespace {

QWidget *fixedWidget(int width, int height = 20)
{
    auto *w = new QWidget;
    w->resize(width, height);
    return w;
}

void sendWheel(QWidget *target, Qt::KeyboardModifiers modifiers, bool *accepted)
{
    QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    event.setAccepted(false);
    QApplication::sendEvent(target, &event);
    *accepted = event.isAccepted();
}

} // namespace

class TestActionsBar : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void constructorChecks_data();
    void constructorChecks();
    void hideReasonsStack();
    void hidingTheBarHidesTheKitTooltip();
    void rescaleFromSourceSize();
    void gapAtRatioTwo();
    void labelWidthStaysUnscaled();
    void insertBeforeForeignWidgetGoesFirst();
    void advancedDisplay();
    void wheelForwarding_data();
    void wheelForwarding();
    void comboUnderPointerTakesTheWheel();
    void sizeRequestsCoalesce();
    void sheetFollowsRatioAndIconScale_data();
    void sheetFollowsRatioAndIconScale();
    void independentWindowKeepsGrowthRoom();
    void independentWindowStaysOnItsMonitor();
    void manualModeKeepsRightEdge();
    void spillAlignsRows_data();
    void spillAlignsRows();
    void rowsWrapToTheLimit_data();
    void rowsWrapToTheLimit();
    void markerDragAndDoubleClick();
};

void TestActionsBar::initTestCase()
{
    qRegisterMetaType<QWheelEvent *>();
}

void TestActionsBar::cleanup()
{
    ZorStyleTheme::instance()->setIconSizeScale(1.0);
}

void TestActionsBar::constructorChecks_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("withParent");
    QTest::addColumn<bool>("withView");
    QTest::addColumn<QString>("message");
    QTest::newRow("window with parent") << 0 << true << false
                                        << "ActionsBarModeIndenpWindow must be a top level widget";
    QTest::newRow("window with view") << 0 << false << true << "ActionsBarModeIndenpWindow can't set scene";
    QTest::newRow("sub widget with view") << 1 << true << true << "ActionsBarModeSubWidget can't set scene";
    QTest::newRow("sub window without parent") << 2 << false << false << "ActionsBarModeSubWidget must set parent";
    QTest::newRow("proxy without view") << 3 << false << false
                                        << "ActionsBarModeGraphicsProxyWidget must set scene";
    QTest::newRow("proxy with parent") << 3 << true << true
                                       << "ActionsBarModeGraphicsProxyWidget must be a top level widget";
    QTest::newRow("unknown mode") << 7 << false << false << "Unknown mode";
    QTest::newRow("valid sub widget") << 1 << true << false << QString();
}

void TestActionsBar::constructorChecks()
{
    QFETCH(int, mode);
    QFETCH(bool, withParent);
    QFETCH(bool, withView);
    QFETCH(QString, message);
    QWidget parent;
    QGraphicsView view;
    ZorLogCapture log;
    QString thrown;
    try {
        auto *bar = new ActionsBar(1, ActionsBar::ActionsBarMode(mode), withParent ? &parent : nullptr,
                                   withView ? &view : nullptr);
        QVERIFY(bar->isHidden());
        QVERIFY(bar->hasHideReason("__"));
        QCOMPARE(bar->layerCount(), 1);
        QVERIFY(bar->getLayer(0)->findChild<MoveMarker *>("MoveMarker"));
        delete bar;
    } catch (const std::invalid_argument &error) {
        thrown = QString::fromStdString(error.what());
    }
    QCOMPARE(thrown, message);
    QCOMPARE(log.count(message), message.isEmpty() ? log.count(QString()) : 1);
}

void TestActionsBar::hideReasonsStack()
{
    QWidget parent;
    ActionsBar bar(1, ActionsBar::ActionsBarModeSubWidget, &parent);
    bar.show();
    QVERIFY(!bar.isHidden());
    bar.hide();
    bar.setVisible("capture", false);
    bar.show();
    QVERIFY(bar.isHidden());
    bar.setVisible("never set", true);
    QVERIFY(bar.isHidden());
    bar.setVisible("capture", true);
    QVERIFY(!bar.isHidden());
    QVERIFY(!bar.hasHideReason("capture"));
}

void TestActionsBar::hidingTheBarHidesTheKitTooltip()
{
    QWidget parent;
    parent.show();
    ActionsBar bar(1, ActionsBar::ActionsBarModeSubWidget, &parent);
    bar.show();
    ZorWidget2::ZorTooltip::showText(QPoint(50, 50), "Rectangle", &parent);
    ZOR_TRY_VERIFY(ZorWidget2::ZorTooltip::isVisible());
    bar.setVisible("capture", false);
    ZOR_TRY_VERIFY(!ZorWidget2::ZorTooltip::isVisible());
}

void TestActionsBar::rescaleFromSourceSize()
{
    QWidget parent;
    ActionsBar bar(1.5, ActionsBar::ActionsBarModeSubWidget, &parent);
    QWidget *item = fixedWidget(32, 32);
    bar.addWidget(item, 0, nullptr, false);
    QCOMPARE(item->size(), QSize(48, 48));
    QCOMPARE(item->property("SrcSize").toSize(), QSize(32, 32));
    bar.resetPixelRatio(2);
    QCOMPARE(item->size(), QSize(64, 64));
    QCOMPARE(bar.layout()->contentsMargins().top(), 12);
}

void TestActionsBar::gapAtRatioTwo()
{
    QWidget parent;
    ActionsBar bar(2, ActionsBar::ActionsBarModeSubWidget, &parent);
    bar.addGap(9, 0);
    auto *gap = bar.getLayer(0)->findChild<QFrame *>("line");
    QVERIFY(gap);
    QCOMPARE(gap->size(), QSize(18, 20));
    QVERIFY(gap->styleSheet().startsWith("margin:4px;"));
}

void TestActionsBar::labelWidthStaysUnscaled()
{
    QWidget parent;
    ActionsBar bar(2, ActionsBar::ActionsBarModeSubWidget, &parent);
    QLabel *label = bar.addLabel(QString(), 80, 0);
    QCOMPARE(label->minimumWidth(), 80);
    QCOMPARE(label->maximumWidth(), 80);
    bar.resetPixelRatio(3);
    QCOMPARE(label->maximumWidth(), 80);
    QVERIFY(label->text().isEmpty());
    QCOMPARE(label->property("PloverBarLayer").toString(), QString("0"));
    QCOMPARE(label->property("PloverActBar").toString(), QString("1"));
}

void TestActionsBar::insertBeforeForeignWidgetGoesFirst()
{
    QWidget parent;
    ActionsBar bar(1, ActionsBar::ActionsBarModeSubWidget, &parent);
    bar.addLayer();
    bar.addGapLine(1);
    QWidget *foreign = fixedWidget(10);
    bar.addWidget(foreign, 0);
    QWidget *item = fixedWidget(10);
    bar.addWidget(item, 1, foreign);
    QCOMPARE(bar.getLayer(1)->rowWidgets().indexOf(item), 0);
}

void TestActionsBar::advancedDisplay()
{
    QWidget parent;
    ActionsBar bar(1, ActionsBar::ActionsBarModeSubWidget, &parent);
    parent.show();
    bar.show();
    bar.addLayer();
    QWidget *advanced = fixedWidget(10);
    QWidget *plain = fixedWidget(10);
    bar.addWidget(advanced, 1);
    bar.addWidget(plain, 1);
    AdvancedLabel *toggle = bar.addAdvancedButton(QChar('a'), QChar('b'), 1);
    bar.setWidgetToAdvanced(advanced, 1, true);
    bar.setWidgetToAdvanced(plain, 1, false);
    bar.setAdvancedDisplayType(1, AdvancedDisplayCollapsed);
    QVERIFY(advanced->isHidden());
    QVERIFY(!plain->isHidden());
    QVERIFY(!toggle->isExpanded());

    QTest::mousePress(toggle, Qt::RightButton);
    QCOMPARE(bar.getLayer(1)->advancedDisplayType(), AdvancedDisplayExpanded);
    QVERIFY(!advanced->isHidden());
    QVERIFY(toggle->isExpanded());

    bar.setAdvancedDisplayType(1, AdvancedDisplayAll);
    QVERIFY(!advanced->isHidden());
    QVERIFY(!plain->isHidden());
    QVERIFY(toggle->isHidden());

    bar.setAdvancedDisplayType(9, AdvancedDisplayCollapsed); // ignored
    bar.removeWidget(toggle, 1);
    QVERIFY(!bar.getLayer(1)->advancedButton());
}

void TestActionsBar::wheelForwarding_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("plain");
    QTest::addColumn<int>("ctrl");
    QTest::newRow("none") << int(Qt::NoModifier) << 1 << 0;
    QTest::newRow("ctrl") << int(Qt::ControlModifier) << 0 << 1;
    QTest::newRow("shift") << int(Qt::ShiftModifier) << 0 << 0;
    QTest::newRow("ctrl+shift") << int(Qt::ControlModifier | Qt::ShiftModifier) << 0 << 0;
}

void TestActionsBar::wheelForwarding()
{
    QFETCH(int, modifiers);
    QFETCH(int, plain);
    QFETCH(int, ctrl);
    QWidget parent;
    ActionsBar bar(1, ActionsBar::ActionsBarModeSubWidget, &parent);
    QSignalSpy plainSpy(&bar, &ActionsBar::sigWheelEvent);
    QSignalSpy ctrlSpy(&bar, &ActionsBar::sigWheelEventWithCtrl);
    bool accepted = false;
    sendWheel(bar.getLayer(0), Qt::KeyboardModifiers(modifiers), &accepted);
    QVERIFY(accepted);
    QWheelEvent event(QPointF(5, 5), QPointF(-500, -500), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::KeyboardModifiers(modifiers), Qt::NoScrollPhase, false);
    event.setAccepted(false);
    bar.onWheelEventRecived(&event);
    QVERIFY(event.isAccepted());
    QCOMPARE(plainSpy.count(), 2 * plain);
    QCOMPARE(ctrlSpy.count(), 2 * ctrl);
}

void TestActionsBar::comboUnderPointerTakesTheWheel()
{
    ActionsBar bar(1, ActionsBar::ActionsBarModeIndenpWindow);
    auto *combo = new ZorComboBox(bar.getLayer(0));
    combo->addItems({"one", "two", "three"});
    ComboBoxWheelSwitcher::Install(combo, 0);
    bar.addWidget(combo, 0);
    bar.move(100, 100);
    bar.show();
    bar.readjustSize(true);
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QSignalSpy plain(&bar, &ActionsBar::sigWheelEvent);
    const QPoint over = combo->mapToGlobal(combo->rect().center());
    QWheelEvent onCombo(QPointF(0, 0), QPointF(over), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
    bar.onWheelEventRecived(&onCombo);
    QCOMPARE(combo->currentIndex(), 1);
    QCOMPARE(plain.count(), 0);
    QWheelEvent elsewhere(QPointF(0, 0), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
    bar.onWheelEventRecived(&elsewhere);
    QCOMPARE(combo->currentIndex(), 1);
    QCOMPARE(plain.count(), 1);
}

void TestActionsBar::sizeRequestsCoalesce()
{
    QWidget parent;
    parent.resize(800, 600);
    ActionsBar bar(1, ActionsBar::ActionsBarModeSubWidget, &parent);
    QSignalSpy placed(&bar, &ActionsBar::sigGeometryChanged);
    bar.prepareReAdjustSize(true); // runs at once even while hidden
    QCOMPARE(placed.count(), 1);

    parent.show();
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent, zorTestCeiling(kZorTestWaitMs)));
    QCoreApplication::processEvents();
    placed.clear();
    bar.prepareReAdjustSize();
    bar.prepareReAdjustSize();
    bar.prepareReAdjustSize(false);
    QCOMPARE(placed.count(), 0);
    ZOR_TRY_COMPARE(placed.count(), 1);
    // A pause: the three requests placed the bar once.
    zorTestPause(20);
    QCOMPARE(placed.count(), 1);

    // Once settled, the layers stop asking for layouts.
    struct LayoutCounter : QObject
    {
        int count = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            count += event->type() == QEvent::LayoutRequest ? 1 : 0;
            return false;
        }
    } counter;
    bar.getLayer(0)->installEventFilter(&counter);
    // A pause in which the settled layers ask for at most one layout.
    zorTestPause(100);
    QVERIFY2(counter.count <= 1, qPrintable(QString::number(counter.count)));
}

void TestActionsBar::sheetFollowsRatioAndIconScale_data()
{
    QTest::addColumn<double>("iconScale");
    QTest::addColumn<int>("minHeight");
    QTest::addColumn<int>("shadow");
    QTest::addColumn<int>("radius");
    QTest::newRow("scale 1") << 1.0 << 100 << 8 << 16;
    QTest::newRow("scale 1.25") << 1.25 << 125 << 10 << 20;
}

void TestActionsBar::sheetFollowsRatioAndIconScale()
{
    QFETCH(double, iconScale);
    QFETCH(int, minHeight);
    QFETCH(int, shadow);
    QFETCH(int, radius);
    QWidget parent;
    ActionsBar bar(2, ActionsBar::ActionsBarModeSubWidget, &parent);
    bar.ensurePolished();
    ActionsBar::setIconSizeScale(iconScale);
    ActionsBarLayer *layer = bar.getLayer(0);
    layer->ensurePolished();
    QCOMPARE(layer->minimumHeight(), minHeight);
    QCOMPARE(layer->shadowSize(), shadow);
    QCOMPARE(layer->borderRadius(), radius);
    QCOMPARE(layer->layout()->contentsMargins().left(), shadow);
    ActionsGapLine *line = bar.addGapLine(0);
    line->ensurePolished();
    QCOMPARE(line->lineHeight(), qRound(16 * 2 * iconScale));
    QCOMPARE(line->hPadding(), qRound(6 * 2 * iconScale));
}

void TestActionsBar::independentWindowKeepsGrowthRoom()
{
    ActionsBar bar(1, ActionsBar::ActionsBarModeIndenpWindow);
    bar.getLayer(0)->ensurePolished();
    const int shadow = bar.getLayer(0)->shadowSize();
    bar.clearLayerActions(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QWidget *content = fixedWidget(300 - 2 * shadow);
    bar.addWidget(content, 0, nullptr, false);
    bar.resize(320, bar.height());
    bar.readjustSize(true);
    QCOMPARE(bar.getLayer(0)->width(), 300);
    QCOMPARE(bar.width(), 600);
    QCOMPARE(bar.extraLeftMargin(), 300);
    content->setFixedSize(290 - 2 * shadow, 20);
    bar.readjustSize(true);
    QCOMPARE(bar.width(), 600);
    QCOMPARE(bar.extraLeftMargin(), 310);
}

// On a narrow monitor (540 logical pixels at ratio 2 beside another) the
// room kept to grow into ends at the monitor's edges: a window reaching
// onto the next monitor would be drawn at that one's ratio. The panels
// stay where they were placed.
void TestActionsBar::independentWindowStaysOnItsMonitor()
{
    ActionsBar bar(1, ActionsBar::ActionsBarModeIndenpWindow);
    bar.getLayer(0)->ensurePolished();
    const int shadow = bar.getLayer(0)->shadowSize();
    bar.clearLayerActions(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    bar.addWidget(fixedWidget(300 - 2 * shadow), 0, nullptr, false);
    const QRect monitor(1920, 0, 540, 960);
    bar.updateLimitRefRectGlobal(monitor);
    bar.updatePrimaryRefRectGlobal(QRect(1930, 100, 300, 200));
    // Shown, so that its layouts place the panels.
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    bar.readjustSize(true);
    QCoreApplication::processEvents();
    const QRect panels = bar.calcRealGlobalGeometry();
    QCOMPARE(panels.width(), 300);
    QVERIFY2(monitor.contains(bar.geometry()),
             qPrintable(QStringLiteral("window %1,%2 %3x%4, panels at %5,%6")
                            .arg(bar.x())
                            .arg(bar.y())
                            .arg(bar.width())
                            .arg(bar.height())
                            .arg(panels.x())
                            .arg(panels.y())));
    QVERIFY(monitor.contains(panels));
}

void TestActionsBar::manualModeKeepsRightEdge()
{
    QWidget owner;
    ActionsBar bar(1, ActionsBar::ActionsBarModeSubWindow, &owner);
    bar.getLayer(0)->ensurePolished();
    bar.clearLayerActions(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const int shadow = bar.getLayer(0)->shadowSize();
    QWidget *content = fixedWidget(400 - 2 * shadow);
    bar.addWidget(content, 0, nullptr, false);
    bar.readjustSize(true);
    QCOMPARE(bar.width(), 400);
    bar.setPosMode(ActionsBar::PosModeManual);
    bar.setPosGlobal(QPoint(1000, 500));
    content->setFixedSize(450 - 2 * shadow, 20);
    bar.readjustSize(true);
    QCOMPARE(bar.width(), 450);
    QCOMPARE(bar.getPosGlobal(), QPoint(950, 500));
}

void TestActionsBar::spillAlignsRows_data()
{
    QTest::addColumn<int>("primaryRight");
    QTest::addColumn<int>("align0");
    QTest::addColumn<int>("align1");
    QTest::newRow("room on the left") << 599 << int(Qt::AlignRight) << int(Qt::AlignRight);
    QTest::newRow("spill") << 300 << int(Qt::AlignLeft) << int(Qt::AlignLeft);
}

void TestActionsBar::spillAlignsRows()
{
    QFETCH(int, primaryRight);
    QFETCH(int, align0);
    QFETCH(int, align1);
    QGraphicsScene scene;
    QGraphicsView view(&scene);
    ActionsBar bar(1, ActionsBar::ActionsBarModeGraphicsProxyWidget, nullptr, &view);
    bar.addLayer();
    bar.addWidget(fixedWidget(492), 1, nullptr, false);
    bar.updateLimitRefRectGlobal(QRect(0, 0, 1920, 1080));
    bar.updatePrimaryRefRectGlobal(QRect(QPoint(0, 100), QPoint(primaryRight, 300)));
    bar.readjustSize(true);
    QVERIFY(bar.getLayer(0)->width() < bar.getLayer(1)->width());
    QCOMPARE(int(bar.layout()->itemAt(0)->alignment()), align0);
    QCOMPARE(int(bar.layout()->itemAt(1)->alignment()), align1);
}

void TestActionsBar::rowsWrapToTheLimit_data()
{
    QTest::addColumn<int>("limitWidth");
    QTest::addColumn<int>("rows");
    // Twenty 32-pixel buttons and the drag marker: one row is wider than 640.
    QTest::newRow("wide screen: one row") << 1920 << 1;
    QTest::newRow("narrow screen: two rows") << 640 << 2;
    QTest::newRow("very narrow screen: four rows") << 200 << 4;
}

// A bar that would be wider than the screen it must stay on wraps its row,
// keeping the order of its buttons, and is then no wider than that screen.
void TestActionsBar::rowsWrapToTheLimit()
{
    QFETCH(int, limitWidth);
    QFETCH(int, rows);
    QGraphicsScene scene;
    QGraphicsView view(&scene);
    ActionsBar bar(1, ActionsBar::ActionsBarModeGraphicsProxyWidget, nullptr, &view);
    QList<QWidget *> buttons;
    for (int i = 0; i < 20; ++i) {
        buttons << fixedWidget(32, 32);
        buttons.last()->setFixedSize(32, 32);
        bar.addWidget(buttons.last(), 0);
    }
    bar.readjustSize(true);
    const QSize oneRow = bar.getLayer(0)->size();
    QVERIFY2(oneRow.width() > 640, qPrintable(QString::number(oneRow.width())));

    const QRect limit(100, 0, limitWidth, 800);
    bar.updateLimitRefRectGlobal(limit);
    bar.updatePrimaryRefRectGlobal(QRect(150, 100, 100, 100));
    bar.readjustSize(true);
    ActionsBarLayer *layer = bar.getLayer(0);
    QCOMPARE(layer->rowCount(), rows);
    QVERIFY2(layer->width() <= limitWidth, qPrintable(QString::number(layer->width())));
    QVERIFY(layer->height() >= rows * 32);
    QVERIFY(limit.contains(bar.calcRealGlobalGeometry()));
    // The bar is not shown: its layouts are run by hand.
    layer->layout()->activate();
    layer->mainWidget()->layout()->activate();
    // Left to right, then row after row: each button after the previous one.
    for (int i = 1; i < buttons.size(); ++i) {
        const QPoint before = buttons.at(i - 1)->mapTo(layer, QPoint(0, 0));
        const QPoint after = buttons.at(i)->mapTo(layer, QPoint(0, 0));
        QVERIFY2(after.y() > before.y() || (after.y() == before.y() && after.x() >= before.x() + 32),
                 qPrintable(QStringLiteral("button %1 at %2,%3 after %4,%5")
                                .arg(i).arg(after.x()).arg(after.y()).arg(before.x()).arg(before.y())));
    }
    // A wide screen again: one row, as wide as before.
    bar.updateLimitRefRectGlobal(QRect(0, 0, 1920, 1080));
    bar.readjustSize(true);
    QCOMPARE(layer->rowCount(), 1);
    QCOMPARE(layer->size(), oneRow);
}

void TestActionsBar::markerDragAndDoubleClick()
{
    QWidget owner;
    ActionsBar bar(1, ActionsBar::ActionsBarModeSubWindow, &owner);
    bar.updateLimitRefRectGlobal(QRect(0, 0, 1920, 1080));
    bar.updatePrimaryRefRectGlobal(QRect(QPoint(100, 100), QPoint(899, 599)));
    bar.show();
    bar.readjustSize(true);
    const QPoint placed = bar.getPosGlobal();
    auto *marker = bar.findChild<MoveMarker *>("MoveMarker");
    QVERIFY(marker);

    QTest::mousePress(marker, Qt::RightButton, Qt::NoModifier, QPoint(2, 2));
    QMouseEvent rightDrag(QEvent::MouseMove, QPointF(40, 40), marker->mapToGlobal(QPoint(40, 40)), Qt::NoButton,
                          Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(marker, &rightDrag);
    QCOMPARE(bar.posMode(), ActionsBar::PosModeAuto);
    QCOMPARE(bar.getPosGlobal(), placed);

    QTest::mouseDClick(marker, Qt::LeftButton); // automatic already: nothing
    QCOMPARE(bar.posMode(), ActionsBar::PosModeAuto);

    QTest::mousePress(marker, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    QMouseEvent leftDrag(QEvent::MouseMove, QPointF(32, 22), marker->mapToGlobal(QPoint(32, 22)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(marker, &leftDrag);
    QCOMPARE(bar.posMode(), ActionsBar::PosModeManual);
    QCOMPARE(bar.getPosGlobal(), placed + QPoint(30, 20));

    bar.updatePrimaryRefRectGlobal(QRect(QPoint(200, 200), QPoint(999, 699)));
    QCOMPARE(bar.getPosGlobal(), placed + QPoint(30, 20));

    QTest::mouseDClick(marker, Qt::LeftButton);
    QCOMPARE(bar.posMode(), ActionsBar::PosModeAuto);
    QVERIFY(bar.getPosGlobal() != placed + QPoint(30, 20));
}

int main(int argc, char **argv)
{
    qputenv("QT_FONT_DPI", "96");
    QApplication app(argc, argv);
    TestActionsBar test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_actionsbar.moc"
