// The capture's annotation side offscreen over a known desktop: the bar
// follows the selection and its hide reasons, annotations are limited by
// the selection's kind, and the view's mark slots reach the session.
#include "opentestcapture.h"
#include "actionsbar.h"
#include "capturetestmouse.h"
#include "btnedititemgroup.h"
#include "edititemmagnifier.h"
#include "markmagnifierconfig.h"
#include "screenshotbglayer.h"
#include "screenshotedit.h"
#include "screenshotview.h"
#include "screenshotwindow.h"
#include "trigeredititemunredo.h"
#include "trigergraphiceditmanage.h"
#include "trigergraphicrectselectitem.h"
#include "zorbel.h"
#include "zorbelicon.h"
#include "zorlocalstorage.h"
#include "zorscreenmanager.h"
#include "zorscreentesting.h"
#include "zorsettings.h"
#include "zorstyletheme.h"
#include "zortestscreens.h"
#include "editactions.h"
#include "zorcolorpalette.h"
#include "zortesttime.h"

#include <QGraphicsProxyWidget>
#include <QTemporaryDir>
#include <QtTest>

using CaptureTestMouse::drag;
using CaptureTestMouse::send;

namespace {
bool barShown(ScreenShotEdit *edit)
{
    return edit->actionsBar() && !edit->actionsBar()->hasHideReason(QString::fromLatin1(ScreenShotEdit::kHideSelectedSect))
           && !edit->actionsBar()->hasHideReason(QString::fromLatin1(ScreenShotEdit::kHideByUser));
}

} // namespace

class TestScreenShotEdit : public QObject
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
        if (mWindow)
            mWindow->shotView()->exitShot();
        ZOR_TRY_VERIFY(!mWindow);
        ZorTestScreens::uninstall();
    }

    void barFollowsTheSelection();
    void rectangleReachesTheDesktopRegionIsClipped();
    void hidingLeavesEditModeAndTheToolComesBack();
    void toolChosenBeforeTheAnnotationSide();
    void geometryDragUndoRedo();
    void copyColorAppliesToTheTool();
    void magnifierFollowsARegrab();
    void renderCaptureBar_data();
    void renderCaptureBar();

private:
    ScreenShotView *openEditCapture()
    {
        mWindow = openTestCapture();
        return mWindow->shotView();
    }

    QTemporaryDir mStore;
    QPointer<ScreenShotWindow> mWindow;
};

void TestScreenShotEdit::barFollowsTheSelection()
{
    ScreenShotView *view = openEditCapture();
    view->ensureShotEdit();
    ScreenShotEdit *edit = view->shotEdit();
    QVERIFY(edit->actionsBar());
    QCOMPARE(edit->actionsBarProxy()->zValue(), 262144.0);
    QVERIFY(!barShown(edit));
    drag(view->viewport(), QPoint(20, 20), QPoint(200, 120));
    ZOR_TRY_VERIFY(barShown(edit));
    QVERIFY(view->isMarkBarVisible() || edit->actionsBar()->isVisible() == view->isMarkBarVisible());
    view->setLoadingStatus(true, QString());
    QVERIFY(edit->actionsBar()->hasHideReason(QString::fromLatin1(ScreenShotEdit::kHideSelectedSect)));
    view->setLoadingStatus(false, QString());
    QVERIFY(barShown(edit));
    // Seven columns and undo on the bar.
    QCOMPARE(edit->editManage()->btnEditItemGroup()->buttons().size(), 7);
    QVERIFY(edit->editManage()->undoButton());
}

void TestScreenShotEdit::rectangleReachesTheDesktopRegionIsClipped()
{
    ScreenShotView *view = openEditCapture();
    drag(view->viewport(), QPoint(20, 20), QPoint(200, 120));
    ZOR_TRY_VERIFY(view->shotEdit());
    TrigerGraphicEditManage *session = view->shotEdit()->editManage();
    QCOMPARE(session->boundRect(), view->sceneRect());
    QCOMPARE(session->editLimitRect(), view->selectItem()->curRect());
    QVERIFY(!(session->flags() & QGraphicsItem::ItemClipsChildrenToShape));
    view->exitShot();
    ZOR_TRY_VERIFY(!mWindow);

    TrigerGraphicRectSelectItem::saveDefaultSelectMode(ZorMultiScreenShot::SelectFree);
    view = openEditCapture();
    QWidget *viewport = view->viewport();
    send(viewport, QEvent::MouseButtonPress, QPoint(40, 40), Qt::LeftButton, Qt::LeftButton);
    for (const QPoint &point : {QPoint(160, 40), QPoint(160, 130), QPoint(40, 130), QPoint(40, 45)})
        send(viewport, QEvent::MouseMove, point, Qt::NoButton, Qt::LeftButton);
    send(viewport, QEvent::MouseButtonRelease, QPoint(40, 45), Qt::LeftButton, Qt::NoButton);
    TrigerGraphicRectSelectItem::saveDefaultSelectMode(ZorMultiScreenShot::SelectRect);
    ZOR_TRY_VERIFY(view->shotEdit());
    session = view->shotEdit()->editManage();
    QVERIFY(view->selectItem()->hasFreeSelectPath());
    QVERIFY(session->flags() & QGraphicsItem::ItemClipsChildrenToShape);
    QCOMPARE(session->boundRect(), view->selectItem()->curRect());
}

void TestScreenShotEdit::hidingLeavesEditModeAndTheToolComesBack()
{
    const bool saved = gSet.markRememberLastToolInScreenShot;
    gSet.markRememberLastToolInScreenShot = true;
    ScreenShotView *view = openEditCapture();
    drag(view->viewport(), QPoint(20, 20), QPoint(200, 120));
    ZOR_TRY_VERIFY(view->shotEdit());
    view->switchMarkEditTypeTo(QStringLiteral("Arrow"));
    TrigerGraphicEditManage *session = view->shotEdit()->editManage();
    QCOMPARE(session->getCurrentEditTypeName(), QStringLiteral("Arrow"));
    view->setMarkBarVisible(false);
    QVERIFY(!session->isEditMode());
    QVERIFY(!barShown(view->shotEdit()));
    view->setMarkBarVisible(true);
    gSet.markRememberLastToolInScreenShot = saved;
    QVERIFY(barShown(view->shotEdit()));
    QCOMPARE(session->getCurrentEditTypeName(), QStringLiteral("Arrow"));
}

// A tool chosen before the annotation side exists is selected once the
// completion of the selection has made it.
void TestScreenShotEdit::toolChosenBeforeTheAnnotationSide()
{
    ScreenShotView *view = openEditCapture();
    view->setShotRect(QRect(20, 20, 180, 100));
    QVERIFY(!view->shotEdit());
    view->switchMarkEditTypeTo(QStringLiteral("Arrow"));
    QVERIFY(!view->shotEdit());
    ZOR_TRY_VERIFY(view->shotEdit());
    ZOR_TRY_COMPARE(view->shotEdit()->editManage()->getCurrentEditTypeName(), QStringLiteral("Arrow"));
}

void TestScreenShotEdit::geometryDragUndoRedo()
{
    // One screen wide enough for the bar, which then sits under the selection.
    ZorTestScreens::install({QRect(0, 0, 700, 400)});
    ScreenShotView *view = openEditCapture();
    drag(view->viewport(), QPoint(20, 20), QPoint(240, 160));
    ZOR_TRY_VERIFY(view->shotEdit());
    view->switchMarkEditTypeTo(QStringLiteral("Geometry"));
    TrigerGraphicEditManage *session = view->shotEdit()->editManage();
    QVERIFY(view->selectItem()->isEditMode());
    drag(view->viewport(), QPoint(60, 60), QPoint(160, 120));
    QCOMPARE(session->editItems().size(), 1);
    view->undoMark();
    ZOR_TRY_COMPARE(session->editItems().size(), 0);
    view->redoMark();
    ZOR_TRY_COMPARE(session->editItems().size(), 1);
    view->clearAllMark();
    ZOR_TRY_COMPARE(session->editItems().size(), 0);
}

// "Copy Color" while a tool is chosen: the colour of the captured desktop's
// pixel under the cursor becomes the tool's colour. Before the tool is
// chosen it is not taken.
void TestScreenShotEdit::copyColorAppliesToTheTool()
{
    ZorTestScreens::install({QRect(0, 0, 700, 400)});
    ScreenShotView *view = openEditCapture();
    QVERIFY(!view->copyScreenColorAndApplyToMark());
    drag(view->viewport(), QPoint(20, 20), QPoint(240, 160));
    ZOR_TRY_VERIFY(view->shotEdit());
    QVERIFY(!view->copyScreenColorAndApplyToMark());
    view->switchMarkEditTypeTo(QStringLiteral("Geometry"));
    ZorColorPalette *palette = view->shotEdit()->editManage()->editActions()->primaryColorPalette();
    QVERIFY(palette);
    const QPoint global = view->viewport()->mapToGlobal(QPoint(101, 77));
    QCursor::setPos(global);
    const QColor picked(ZorTestScreens::pixelAt(global));
    QVERIFY(palette->getMainColor().rgb() != picked.rgb());
    QVERIFY(view->copyScreenColorAndApplyToMark());
    QCOMPARE(palette->getMainColor().rgb(), picked.rgb());
}

// A fresh grab of the screen reaches what a magnifier shows, also when it
// enlarges its own snapshot rather than the marked-up picture.
void TestScreenShotEdit::magnifierFollowsARegrab()
{
    ZorTestScreens::install({QRect(0, 0, 700, 400)});
    MarkMagnifierConfigApp.setEraserMark(false);
    ScreenShotView *view = openEditCapture();
    drag(view->viewport(), QPoint(20, 20), QPoint(300, 200));
    ZOR_TRY_VERIFY(view->shotEdit());
    view->switchMarkEditTypeTo(QStringLiteral("Magnifier"));
    TrigerGraphicEditManage *session = view->shotEdit()->editManage();
    drag(view->viewport(), QPoint(60, 60), QPoint(100, 100));
    auto *magnifier = dynamic_cast<EditItemMagnifier *>(session->getFocusEditItem());
    QVERIFY(magnifier);
    QVERIFY(!magnifier->eraseMarks());
    QCOMPARE(magnifier->getCurrentSourcePixmap().toImage().pixel(5, 5), ZorTestScreens::pixelAt(QPoint(65, 65)));

    QImage green(700, 400, QImage::Format_RGB32);
    green.fill(Qt::green);
    zorSetFixedScreens({{QStringLiteral("A"), QRect(0, 0, 700, 400), green, true}});
    ZorScreenManager::instance()->refresh();
    view->refreshCurrentArea();
    ZOR_TRY_COMPARE(magnifier->getCurrentSourcePixmap().toImage().pixel(5, 5), qRgb(0, 255, 0));
    MarkMagnifierConfigApp.setEraserMark(true);
}

void TestScreenShotEdit::renderCaptureBar_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("light") << int(ZorStyleTheme::Light);
    QTest::newRow("dark") << int(ZorStyleTheme::Dark);
}

// The capture with its bar under the selection and a drawn rectangle.
void TestScreenShotEdit::renderCaptureBar()
{
    QFETCH(int, mode);
    ZorStyleTheme::instance()->setThemeMode(ZorStyleTheme::ThemeMode(mode));
    ZorTestScreens::install({QRect(0, 0, 700, 400)});
    ScreenShotView *view = openEditCapture();
    drag(view->viewport(), QPoint(20, 20), QPoint(280, 100));
    ZOR_TRY_VERIFY(view->shotEdit());
    view->switchMarkEditTypeTo(QStringLiteral("Geometry"));
    drag(view->viewport(), QPoint(60, 40), QPoint(200, 90));
    QGraphicsProxyWidget *bar = view->shotEdit()->actionsBarProxy();
    // Under the selection: its bottom row plus the frame margin leaves room.
    ZOR_TRY_VERIFY(bar->isVisible() && bar->sceneBoundingRect().top() >= 100);
    QImage image(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    view->viewport()->render(&image);
    const QRectF barRect = bar->sceneBoundingRect();
    QVERIFY2(barRect.top() >= 100, qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                          .arg(barRect.x()).arg(barRect.y())
                                                                          .arg(barRect.width()).arg(barRect.height())));
    const QString dir = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        const QString name = mode == ZorStyleTheme::Light ? QStringLiteral("light") : QStringLiteral("dark");
        QVERIFY(image.save(dir + QStringLiteral("/annotation-toolbar-capture-%1.png").arg(name)));
    }
}

QTEST_MAIN(TestScreenShotEdit)
#include "test_screenshotedit.moc"
