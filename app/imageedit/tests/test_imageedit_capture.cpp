// A capture's "edit" action: the selection's pixels open in the image
// editor, after one automatic save, and the capture ends.
#include "opentestcapture.h"
#include "imageeditwindow.h"
#include "screenshotview.h"
#include "screenshotwindow.h"
#include "trigergraphiceditmanage.h"
#include "zorbel.h"
#include "zorbelicon.h"
#include "zorlocalstorage.h"
#include "zorsettings.h"
#include "zortestscreens.h"
#include "zorwidgetmouse.h"
#include "zortesttime.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

QList<ImageEditWindow *> editors()
{
    QList<ImageEditWindow *> found;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *editor = qobject_cast<ImageEditWindow *>(widget))
            found.append(editor);
    }
    return found;
}

} // namespace

class TestImageEditCapture : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(mStore.isValid());
        LocalStorage.init(QDir(mStore.path()).filePath(QStringLiteral("LocalStorage.data")));
        Zorbel::instance();
        TrigerGraphicEditManage::initConfig();
        ZorbelIcon::Init();
    }
    void init() { ZorTestScreens::installStandard(); }
    void cleanup()
    {
        for (ImageEditWindow *editor : editors())
            editor->close();
        if (mWindow)
            mWindow->shotView()->exitShot();
        ZOR_TRY_VERIFY(!mWindow);
        ZOR_TRY_VERIFY(editors().isEmpty());
        ZorTestScreens::uninstall();
    }

    void editOpensTheSelectionAndEndsTheCapture();
    void nullExportKeepsTheCapture();

private:
    ScreenShotView *openCapture()
    {
        mWindow = openTestCapture();
        return mWindow->shotView();
    }

    QTemporaryDir mStore;
    QPointer<ScreenShotWindow> mWindow;
};

void TestImageEditCapture::editOpensTheSelectionAndEndsTheCapture()
{
    QTemporaryDir dir;
    gSet.saveAutoSaveEnable = true;
    gSet.saveAutoSaveSaveTypes = 64;
    gSet.saveAutoSave = dir.filePath(QStringLiteral("auto/Zorbel.png"));
    ScreenShotView *view = openCapture();
    QWidget *port = view->viewport();
    zorDragMouse(port, QPoint(20, 20), QPoint(200, 120));
    const QRect selection = view->getScreenCutRect();
    QVERIFY(!selection.isEmpty());
    const QImage expected = ZorTestScreens::expectedSceneImage(view->getShotRect());
    view->runAction(17);
    ZOR_TRY_VERIFY(!mWindow);
    const QList<ImageEditWindow *> opened = editors();
    QCOMPARE(opened.size(), 1);
    QImage shown = opened.first()->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), expected.size());
    QCOMPARE(shown, expected.convertToFormat(QImage::Format_RGB32));
    ZOR_TRY_COMPARE(QDir(dir.filePath(QStringLiteral("auto"))).entryList(QDir::Files).size(), 1);
    gSet.saveAutoSaveEnable = false;
}

void TestImageEditCapture::nullExportKeepsTheCapture()
{
    // Without a selection: no window or element proposed under the pointer
    // may become one before the action runs.
    const int detection = gSet.screenshotUIDetection;
    gSet.screenshotUIDetection = 0;
    ScreenShotView *view = openCapture();
    QTest::ignoreMessage(QtWarningMsg, "[ScreenShotView::runAction] Export image is null for image edit");
    view->runAction(17);
    QCoreApplication::processEvents();
    gSet.screenshotUIDetection = detection;
    QVERIFY(mWindow);
    QVERIFY(editors().isEmpty());
}

QTEST_MAIN(TestImageEditCapture)
#include "test_imageedit_capture.moc"
