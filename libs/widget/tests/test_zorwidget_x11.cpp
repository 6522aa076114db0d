// The kit on a real X server: window levels through the window manager,
// pointer hover from XTest, capture exclusion and the own maximize.

#include "floatpanel.h"
#include "floatpanelhosts.h"
#include "zorbelicon.h"
#include "zorcolorpicker.h"
#include "zorcompositor.h"
#include "zordialog.h"
#include "zorwindowlist.h"
#include "zorxcb_x11.h"
#include "zorsettledscreen.h"
#include "zortesttime.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QScreen>
#include <QtTest>

#include <xcb/xtest.h>

class TestZorWidgetX11 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void pinSetsAboveState();
    void xtestPointerShowsAndHidesPanel();
    void panelOfExcludedWindowIsExcluded();
    void maximizeFillsAvailableArea();
    void screenPickTakesColourUnderPointer_data();
    void screenPickTakesColourUnderPointer();

private:
    bool hasAboveState(QWidget *w);
    void movePointer(const QPoint &global);
    std::unique_ptr<ZorXcbConnection> m_conn;
};

void TestZorWidgetX11::initTestCase()
{
    m_conn = std::make_unique<ZorXcbConnection>();
    QVERIFY(m_conn->isValid());
}

bool TestZorWidgetX11::hasAboveState(QWidget *w)
{
    const std::vector<xcb_atom_t> atoms = zorInternAtoms(m_conn->get(), {"_NET_WM_STATE", "_NET_WM_STATE_ABOVE"});
    return zorGetCardinals(m_conn->get(), xcb_window_t(w->winId()), atoms[0], XCB_ATOM_ATOM).contains(atoms[1]);
}

void TestZorWidgetX11::movePointer(const QPoint &global)
{
    xcb_test_fake_input(m_conn->get(), XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_conn->root(), int16_t(global.x()),
                        int16_t(global.y()), 0);
    xcb_flush(m_conn->get());
}

void TestZorWidgetX11::pinSetsAboveState()
{
    ZorDialog dialog;
    dialog.setWindowTitle("Pinned");
    dialog.showTopmostButton(true);
    dialog.resize(300, 200);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The window manager may still be taking the new window in.
    ZOR_TRY_VERIFY(!hasAboveState(&dialog));
    dialog.findChild<QAbstractButton *>("topMostButton")->click();
    QVERIFY(dialog.isTopmost());
    ZOR_TRY_VERIFY(hasAboveState(&dialog));
    dialog.setTopmost(false);
    ZOR_TRY_VERIFY(!hasAboveState(&dialog));
}

void TestZorWidgetX11::xtestPointerShowsAndHidesPanel()
{
    QWidget window;
    window.setGeometry(200, 200, 300, 200);
    auto *host = new LabelWidthFloatPanel(&window);
    host->setText("hover me");
    host->setGeometry(20, 20, 100, 30);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *panel = new FloatPanel;
    panel->setCentralWidget(new QLabel("Panel"));
    host->setPanel(panel);
    movePointer(window.mapToGlobal(QPoint(250, 180)));
    ZOR_TRY_VERIFY(window.underMouse() && !host->underMouse());
    movePointer(host->mapToGlobal(host->rect().center()));
    ZOR_TRY_VERIFY(panel->isVisible());
    QCOMPARE(FloatPanel::currentPanel(), panel);
    ZOR_TRY_COMPARE(panel->geometry().top(), host->mapToGlobal(QPoint(0, host->height())).y());
    movePointer(window.mapToGlobal(QPoint(280, 40)));
    ZOR_TRY_VERIFY(!panel->isVisible());
}

void TestZorWidgetX11::panelOfExcludedWindowIsExcluded()
{
    QWidget window;
    window.setProperty("ExcludeFromCapture", true);
    window.setGeometry(200, 200, 300, 200);
    auto *host = new QLabel("host", &window);
    host->setGeometry(20, 20, 100, 30);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *panel = new FloatPanel;
    panel->setCentralWidget(new QLabel("Panel"));
    panel->setAttachParentWidget(host);
    panel->onParentHoverEvent(true);
    ZOR_TRY_VERIFY(panel->isVisible());
    QVERIFY(GetWindowIsNotRecord(panel->winId()));
    panel->hideManual();
    ZOR_TRY_VERIFY(!panel->isVisible());
    window.setProperty("ExcludeFromCapture", false);
    panel->onParentHoverEvent(true);
    ZOR_TRY_VERIFY(panel->isVisible());
    QVERIFY(!GetWindowIsNotRecord(panel->winId()));
    delete panel;
}

void TestZorWidgetX11::maximizeFillsAvailableArea()
{
    ZorDialog dialog;
    dialog.showMaximizeButton(true);
    dialog.refreshStyleSheet(1.0);
    dialog.setGeometry(300, 200, 400, 300);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QRect before = dialog.geometry();
    dialog.toggleMaximizeRestore();
    const QRect area = QGuiApplication::screenAt(before.center())->availableGeometry();
    ZOR_TRY_COMPARE(dialog.geometry(), area.adjusted(-24, -24, 24, 24));
    dialog.toggleMaximizeRestore();
    ZOR_TRY_COMPARE(dialog.geometry(), before);
}

void TestZorWidgetX11::screenPickTakesColourUnderPointer_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QColor>("expected");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("Return keeps it") << int(Qt::Key_Return) << QColor(255, 0, 0) << true;
    QTest::newRow("Escape restores") << int(Qt::Key_Escape) << QColor(0, 0, 255) << false;
    QTest::newRow("Space keeps it open") << int(Qt::Key_Space) << QColor(255, 0, 0) << false;
}

void TestZorWidgetX11::screenPickTakesColourUnderPointer()
{
    QFETCH(int, key);
    QFETCH(QColor, expected);
    QFETCH(bool, accepted);
    QWidget red(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    red.setAutoFillBackground(true);
    red.setPalette(QPalette(Qt::red));
    red.setGeometry(20, 20, 120, 120);
    red.show();
    QVERIFY(QTest::qWaitForWindowExposed(&red));
    movePointer(QPoint(80, 80));
    ZOR_TRY_COMPARE(QCursor::pos(), QPoint(80, 80));
    ZOR_TRY_COMPARE(zorGrabScreen(QRect(80, 80, 1, 1)).pixelColor(0, 0), QColor(Qt::red));

    ZorColorPicker picker(QColor(0, 0, 255));
    QSignalSpy acceptedSpy(&picker, &QDialog::accepted);
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    auto *pick = picker.findChild<QPushButton *>("btnPickScreen");
    pick->click();
    QVERIFY(pick->isChecked());
    QCOMPARE(picker.getColor().toRgb(), QColor(255, 0, 0));
    QTest::keyClick(&picker, Qt::Key(key));
    QVERIFY(!pick->isChecked());
    QCOMPARE(picker.getColor().toRgb(), expected);
    QCOMPARE(acceptedSpy.count(), accepted ? 1 : 0);
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ZorbelIcon::Init();
    ZorSetCompositorOverride(1);
    TestZorWidgetX11 test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_zorwidget_x11.moc"
