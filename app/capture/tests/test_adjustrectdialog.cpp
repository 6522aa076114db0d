// The info bar's rectangle button in a capture: the custom screenshot window
// bound to the capture view, centred on the screen under the pointer, moves
// and resizes the selection and locks its ratio.
#include "capturetestmouse.h"
#include "customscreenshot.h"
#include "opentestcapture.h"
#include "screenshotparameters.h"
#include "trigergraphiceditmanage.h"
#include "zorbel.h"
#include "zorbelicon.h"
#include "zorlocalstorage.h"
#include "zortestscreens.h"
#include "zortesttime.h"

#include <QScreen>
#include <QtTest>

class TestAdjustRectDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(mStore.isValid());
        LocalStorage.init(QDir(mStore.path()).filePath(QStringLiteral("LocalStorage.data")));
        QStandardPaths::setTestModeEnabled(true);
        Zorbel::instance();
        TrigerGraphicEditManage::initConfig();
        ZorbelIcon::Init();
        PresetShotRects::initialize();
    }
    void cleanup()
    {
        if (mWindow)
            mWindow->shotView()->exitShot();
        ZOR_TRY_VERIFY(!mWindow);
        ZorTestScreens::uninstall();
    }
    void adjustsTheSelection();

private:
    QTemporaryDir mStore;
    QPointer<ScreenShotWindow> mWindow;
};

void TestAdjustRectDialog::adjustsTheSelection()
{
    ZorTestScreens::install({QRect(0, 0, 900, 500)});
    mWindow = openTestCapture();
    ScreenShotView *view = mWindow->shotView();
    CaptureTestMouse::drag(view->viewport(), QPoint(100, 80), QPoint(300, 180));
    const QRect selection = view->getShotScreenRect();
    QVERIFY(selection.isValid());

    view->showAdjustRectDialog();
    QPointer<CustomScreenshot> dialog = view->findChild<CustomScreenshot *>();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowModality(), Qt::WindowModal);
    // Centred on the screen under the pointer.
    const QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    QVERIFY(screen);
    const QPoint centre = dialog->frameGeometry().center();
    QVERIFY2((centre - screen->geometry().center()).manhattanLength() <= 2,
             qPrintable(QStringLiteral("%1,%2").arg(centre.x()).arg(centre.y())));
    // It starts from the selection and has no delay row.
    const PresetShotRect shown = dialog->content()->parameters()->parameters();
    QCOMPARE(QRect(shown.position, shown.size), selection);
    QVERIFY(!dialog->content()->parameters()->isDelayVisible());

    PresetShotRect chosen = shown;
    chosen.positionEnabled = false;
    chosen.size = QSize(400, 100);
    chosen.isFixedRatio = true;
    dialog->applyParameters(chosen);
    dialog->executeScreenshot();
    ZOR_TRY_VERIFY(!dialog);
    QCOMPARE(view->getShotScreenRect(), QRect(selection.topLeft(), QSize(400, 100)));
    QCOMPARE(view->getShotRectRatio(), 4.0);
}

QTEST_MAIN(TestAdjustRectDialog)
#include "test_adjustrectdialog.moc"
