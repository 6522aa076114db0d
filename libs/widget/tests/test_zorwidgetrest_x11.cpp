// On a real X display: the bubble menu and the countdown pill over a green
// window without a compositor (cut to their shape, no black corners; the
// pill leaves the screen when its count ends) and with xcompmgr; the
// application chooser finds this test's own window.

#include "zorbubblemenu.h"
#include "zorbelicon.h"
#include "zorcompositor.h"
#include "zorcountdowndialog.h"
#include "zorprocessselect_p.h"
#include "zorstyletheme.h"
#include "zortestcompositor.h"
#include "zortestwindow.h"
#include "zorwidgettest.h"
#include "zorwindowlist.h"
#include "zorsettledscreen.h"
#include "zortesttime.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QScreen>
#include <QtTest>

namespace {

bool isGreen(QRgb c)
{
    return qGreen(c) > 150 && qRed(c) < 90 && qBlue(c) < 90;
}

bool isBlack(QRgb c)
{
    return qRed(c) + qGreen(c) + qBlue(c) < 40;
}

} // namespace

class TestZorWidgetRestX11 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void chooserFindsOwnWindow();
    void bubbleAndPillWithoutAndWithCompositor();

private:
    void checkBubble(bool composited);
    void checkPill(bool composited);
    std::unique_ptr<QWidget> m_green;
};

void TestZorWidgetRestX11::initTestCase()
{
    ZorSetCompositorOverride(-1);
    if (ZorHasCompositor())
        QSKIP("a compositing manager already runs on this display");
    m_green = zorShowTestWindow("green backdrop", QRect(40, 40, 800, 600), QColor(0, 255, 0));
    QVERIFY(QTest::qWaitForWindowExposed(m_green.get()));
}

void TestZorWidgetRestX11::chooserFindsOwnWindow()
{
    ZOR_TRY_VERIFY(GetWindowedProcessIds().contains(QCoreApplication::applicationPid()));
    const QList<ProcessEntry> entries = ZorListProcesses("/proc", GetWindowedProcessIds());
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    bool found = false;
    for (const ProcessEntry &e : entries) {
        if (e.filePath == self) {
            found = true;
            QVERIFY(e.hasWindow);
            QCOMPARE(e.pid, QCoreApplication::applicationPid());
        }
    }
    QVERIFY2(found, qPrintable(self));
}

void TestZorWidgetRestX11::checkBubble(bool composited)
{
    QObject owner;
    QPointer<ZorBubbleMenu> menu = new ZorBubbleMenu;
    for (const char *text : {"Copy", "Translate", "Search"})
        menu->addAction(new QAction(text, &owner));
    menu->popup(QRect(300, 400, 200, 20), QRect(40, 40, 800, 600));
    QVERIFY(QTest::qWaitForWindowExposed(menu.data()));
    const QRect g = menu->geometry();
    const QImage shot = zorSettledScreen(g, [&g](const QImage &shot) { return !isGreen(shot.pixel(g.width() / 2, g.height() / 2)); });
    QVERIFY(shot.save(zorArtifactPath(QString("widget-rest-bubble-compositor-%1.png").arg(composited ? "on" : "off"))));
    // The rounded corners and the sides of the pointer show the green.
    for (const QPoint &p : {QPoint(1, 1), QPoint(g.width() - 2, 1), QPoint(1, g.height() - 12), QPoint(1, g.height() - 2),
                            QPoint(g.width() - 2, g.height() - 2)}) {
        const QRgb c = shot.pixel(p);
        QVERIFY2(!isBlack(c) && isGreen(c), qPrintable(QString("%1,%2 %3").arg(p.x()).arg(p.y()).arg(QColor(c).name())));
    }
    QVERIFY(!isGreen(shot.pixel(g.width() / 2, g.height() / 2)));
    QCOMPARE(menu->mask().isEmpty(), composited);
    delete menu;
}

void TestZorWidgetRestX11::checkPill(bool composited)
{
    ZorCountdownDialog::Params params;
    params.seconds = 0;
    params.text = "Screenshot in %1s";
    params.anchorRect = QRect(300, 300, 200, 40);
    QPointer<ZorCountdownDialog> pill = ZorCountdownDialog::startCountdown(params);
    QVERIFY(pill->isVisible()); // shown, then gone at the next turn
    const QRect g = pill->geometry();
    ZOR_TRY_VERIFY(pill->isHidden());
    // Gone from the screen: the capture that follows sees the green only.
    const QImage shot = zorSettledScreen(g, [&g](const QImage &shot) { return isGreen(shot.pixel(g.width() / 2, g.height() / 2)); });
    QVERIFY(shot.save(zorArtifactPath(QString("widget-rest-pill-compositor-%1.png").arg(composited ? "on" : "off"))));
    QVERIFY(isGreen(shot.pixel(g.width() / 2, g.height() / 2)));
    QVERIFY(isGreen(shot.pixel(5, 5)));
    ZOR_TRY_VERIFY_WITH_TIMEOUT(!pill, 3000);
}

void TestZorWidgetRestX11::bubbleAndPillWithoutAndWithCompositor()
{
    checkBubble(false);
    checkPill(false);
    ZorTestCompositor compositor;
    QVERIFY(compositor.start([] { return ZorHasCompositor(); }));
    checkBubble(true);
    checkPill(true);
    QVERIFY(compositor.stop([] { return ZorHasCompositor(); }));
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ZorbelIcon::Init();
    TestZorWidgetRestX11 test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_zorwidgetrest_x11.moc"
