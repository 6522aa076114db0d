// Translucent windows of the kit over a green window, grabbed from the
// screen without a compositor (cut to their body: green, never black
// around it) and with xcompmgr running (the soft shadow shows).

#include "floatpanel.h"
#include "zorbelicon.h"
#include "zorcompositor.h"
#include "zordialog.h"
#include "zorstyletheme.h"
#include "zortestcompositor.h"
#include "zortestwindow.h"
#include "zorsettledscreen.h"
#include "zortesttime.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <QtTest>

namespace {

bool isGreen(QRgb c)
{
    return qGreen(c) > 200 && qRed(c) < 60 && qBlue(c) < 60;
}

// Untouched by any shadow.
bool isPureGreen(QRgb c)
{
    return qGreen(c) >= 250 && qRed(c) <= 4 && qBlue(c) <= 4;
}

bool isBlack(QRgb c)
{
    return qRed(c) + qGreen(c) + qBlue(c) < 40;
}

QString artifact(const QString &name)
{
    const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QDir::tempPath());
    QDir().mkpath(folder);
    return QDir(folder).filePath(name);
}

} // namespace

class TestZorWidgetCompositor : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void withoutAndWithCompositor();

private:
    struct Scene
    {
        std::unique_ptr<QWidget> green;
        std::unique_ptr<ZorDialog> dialog;
        FloatPanel *panel = nullptr;
    };
    void showScene(Scene &scene);
    QImage grab(const Scene &scene, QRect *area);
};

void TestZorWidgetCompositor::initTestCase()
{
    ZorSetCompositorOverride(-1);
    // Light bodies, so that a black fringe cannot hide in the body colour.
    ZorStyleTheme::instance()->setThemeMode(ZorStyleTheme::Light);
    if (ZorHasCompositor())
        QSKIP("a compositing manager already runs on this display");
}

void TestZorWidgetCompositor::showScene(Scene &scene)
{
    scene.green = zorShowTestWindow("green backdrop", QRect(60, 60, 760, 560), QColor(0, 255, 0));
    QVERIFY(QTest::qWaitForWindowExposed(scene.green.get()));
    auto *host = new QLabel("host", scene.green.get());
    host->setGeometry(560, 40, 80, 30);
    host->show();

    scene.dialog = std::make_unique<ZorDialog>();
    scene.dialog->setWindowTitle("Over green");
    scene.dialog->showMaximizeButton(true);
    scene.dialog->setMainWidget(new QLabel("The body is rounded; around it the green shows."));
    scene.dialog->refreshStyleSheet(1.0);
    scene.dialog->setGeometry(120, 120, 400, 240);
    scene.dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(scene.dialog.get()));

    scene.panel = new FloatPanel;
    scene.panel->setCentralWidget(new QLabel("A float panel"));
    scene.panel->setAttachParentWidget(host);
    scene.panel->forceVisible = true;
    scene.panel->refreshVisible();
    ZOR_TRY_VERIFY(scene.panel->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(scene.panel));
    scene.dialog->raise();
}

QImage TestZorWidgetCompositor::grab(const Scene &scene, QRect *area)
{
    *area = scene.dialog->geometry().united(scene.panel->geometry()).adjusted(-10, -10, 10, 10);
    const QPoint dialogCentre = scene.dialog->geometry().center() - area->topLeft();
    const QPoint panelCentre = scene.panel->geometry().center() - area->topLeft();
    // Both bodies painted over the green.
    return zorSettledScreen(*area, [&](const QImage &shot) {
        return !isGreen(shot.pixel(dialogCentre)) && !isGreen(shot.pixel(panelCentre));
    });
}

void TestZorWidgetCompositor::withoutAndWithCompositor()
{
    // Without a compositor: shaped windows, green all round the bodies.
    {
        Scene scene;
        showScene(scene);
        QVERIFY(!scene.dialog->mask().isEmpty());
        QRect area;
        const QImage shot = grab(scene, &area);
        QVERIFY(shot.save(artifact("widget-core-compositor-off.png")));
        const QRect dialogRect = scene.dialog->geometry().translated(-area.topLeft());
        const QMargins margin = scene.dialog->outerShadowMargin();
        const QRect body = dialogRect.marginsRemoved(margin);
        int black = 0;
        for (int y = dialogRect.top(); y <= dialogRect.bottom(); ++y) {
            for (int x = dialogRect.left(); x <= dialogRect.right(); ++x) {
                const bool inBand = !body.adjusted(12, 12, -12, -12).contains(x, y) && !body.adjusted(0, 12, 0, -12).contains(x, y)
                                    && !body.adjusted(12, 0, -12, 0).contains(x, y);
                if (inBand && isBlack(shot.pixel(x, y)))
                    ++black;
            }
        }
        QCOMPARE(black, 0);
        QVERIFY(isGreen(shot.pixel(dialogRect.topLeft() + QPoint(2, 2))));
        QVERIFY(isGreen(shot.pixel(body.topLeft())));
        QVERIFY(!isGreen(shot.pixel(body.center())));
        const QRect panelRect = scene.panel->geometry().translated(-area.topLeft());
        QVERIFY(isGreen(shot.pixel(panelRect.topLeft() + QPoint(1, 1))));
        QVERIFY(isGreen(shot.pixel(panelRect.bottomRight() - QPoint(1, 1))));
        QVERIFY(!isGreen(shot.pixel(panelRect.center())));
        delete scene.panel;
    }

    // With xcompmgr: translucent windows, the soft shadow darkens the green.
    ZorTestCompositor compositor;
    QVERIFY(compositor.start([] { return ZorHasCompositor(); }));
    QVERIFY(compositor.processId() > 0);
    {
        Scene scene;
        showScene(scene);
        QVERIFY(scene.dialog->mask().isEmpty());
        QRect area;
        const QImage shot = grab(scene, &area);
        QVERIFY(shot.save(artifact("widget-core-compositor-on.png")));
        const QRect dialogRect = scene.dialog->geometry().translated(-area.topLeft());
        const QRect body = dialogRect.marginsRemoved(scene.dialog->outerShadowMargin());
        const QRgb nearEdge = shot.pixel(body.left() - 3, body.center().y());
        QVERIFY2(!isPureGreen(nearEdge) && !isBlack(nearEdge), qPrintable(QColor(nearEdge).name()));
        QVERIFY(isPureGreen(shot.pixel(dialogRect.topLeft() + QPoint(1, 1))));
        delete scene.panel;
    }
    QVERIFY(compositor.stop([] { return ZorHasCompositor(); }));
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ZorbelIcon::Init();
    TestZorWidgetCompositor test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_zorwidget_compositor.moc"
