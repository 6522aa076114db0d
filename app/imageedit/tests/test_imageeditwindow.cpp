// The image editing window offscreen: the canvas's zoom, fit and keys, the
// strip cut, and the output actions with recorders in place of the foreign
// windows.
#include "actionsbar.h"
#include "btnactioninfo.h"
#include "confstorage.h"
#include "edititem.h"
#include "imageeditgraphicsview.h"
#include "imageeditroutes.h"
#include "imageeditstatusbar.h"
#include "imageeditwindow.h"
#include "pinwindowroute.h"
#include "trigeredititemunredo.h"
#include "trigergraphiceditmanage.h"
#include "zorbel.h"
#include "zorbelicon.h"
#include "zordialoganswer.h"
#include "zorsolidpng.h"
#include "zorwidgetmouse.h"
#include "zorlocalstorage.h"
#include "zormsgbox.h"
#include "zorsettings.h"
#include "zorstyletheme.h"
#include "zortesttime.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QFileDialog>
#include <QGraphicsRectItem>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

// Stands in for the text recognition, translation and table windows.
class RecordingRoutes : public ImageEditRoutes
{
public:
    OcrOutcome runOcrDialog(const OcrConfirmedDialogParam &param, QWidget *) override
    {
        ocr.append(param);
        return answer;
    }
    void showOcrDialog(const OcrConfirmedDialogParam &param, QWidget *,
                       std::function<void(const OcrOutcome &)> finished) override
    {
        ocr.append(param);
        finished(answer);
    }
    bool openImageTranslation(const ZorTranslateDialog::ImageParams &params) override
    {
        translations.append(params);
        return true;
    }
    void openTableRecognition(const ZorTableRecDialogParam &param) override { tables.append(param); }
    void reset()
    {
        answer = OcrOutcome();
        ocr.clear();
        translations.clear();
        tables.clear();
    }

    OcrOutcome answer;
    QList<OcrConfirmedDialogParam> ocr;
    QList<ZorTranslateDialog::ImageParams> translations;
    QList<ZorTableRecDialogParam> tables;
};

// A pin manager that makes plain widgets and notes what it was asked.
class RecordingPins : public PinWindowRoute
{
public:
    RecordingPins() = default;
    ~RecordingPins() override { qDeleteAll(pins); }
    QWidget *LoadPinWindowFromMimeData(const QMimeData *data, bool *ok) override
    {
        images.append(qvariant_cast<QPixmap>(data->imageData()).toImage());
        pins.append(new QWidget);
        if (ok)
            *ok = true;
        return pins.last();
    }
    void translate(QWidget *pin, bool on) override { translated.append({pin, on}); }

    QList<QImage> images;
    QList<QWidget *> pins;
    QList<QPair<QWidget *, bool>> translated;
};

QImage patternImage(int width, int height, double ratio)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qRgb(x % 256, y % 256, (x / 7 + y / 5) % 256);
    }
    image.setDevicePixelRatio(ratio);
    return image;
}

bool sendWheel(QWidget *viewport, const QPoint &pos, int delta)
{
    QWheelEvent event(QPointF(pos), QPointF(viewport->mapToGlobal(pos)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(viewport, &event);
    return event.isAccepted();
}

QPoint toViewport(ImageEditWindow *window, const QPointF &scenePoint)
{
    return window->view()->mapFromScene(scenePoint);
}

QKeyEvent shortcutEvent(QKeySequence::StandardKey key)
{
    const QKeySequence sequence(key);
    const int combined = sequence[0];
    return QKeyEvent(QEvent::KeyPress, combined & ~Qt::KeyboardModifierMask,
                     Qt::KeyboardModifiers(combined & Qt::KeyboardModifierMask));
}

} // namespace

class TestImageEditWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(mStore.isValid());
        LocalStorage.init(QDir(mStore.path()).filePath(QStringLiteral("LocalStorage.data")));
        InitConfManage();
        Zorbel::instance();
        TrigerGraphicEditManage::initConfig();
        ZorbelIcon::Init();
        ImageEditRoutes::setInstance(&mRoutes);
    }
    void cleanupTestCase() { ImageEditRoutes::setInstance(nullptr); }
    void cleanup()
    {
        if (mWindow)
            mWindow->close();
        ZOR_TRY_VERIFY(!mWindow);
        mRoutes.reset();
        PinWindowRoute::release();
        LocalStorage.set(QStringLiteral("ImageEditWindow.StripDeleteConfirmDontAsk"), false);
    }

    void opensCentredWithinTheScreen();
    void fitsAndReportsTheImage_data();
    void fitsAndReportsTheImage();
    void wheelStepsStopAtOneAndTheLimits_data();
    void wheelStepsStopAtOneAndTheLimits();
    void doubleClickTogglesHundredAndFit();
    void renderKeepsPixelSizeRatioAndResolution_data();
    void renderKeepsPixelSizeRatioAndResolution();
    void spaceTogglesThePencilThenTheLastTool();
    void undoKeysLeaveAFocusedTextAlone();
    void closingRemovesTheApplicationFilter();

    void stripCutWorksInDevicePixels_data();
    void stripCutWorksInDevicePixels();
    void bandThicknessIsOneDevicePixelAtLeast_data();
    void bandThicknessIsOneDevicePixelAtLeast();
    void bandEdgesMoveByDragAndPress();
    void cropButtonFollowsTheBand();
    void undoAndRedoStepAcrossCutsAndAnnotations();
    void wholeHeightCutBringsTheBandBack();

    void actionRecordsDeclareTheirDefaults();
    void classicSaveCopiesUrlAndPathAndCloses();
    void cancelledClassicSaveKeepsWindowAndBar();
    void failedSavesKeepTheWindowOpen_data();
    void failedSavesKeepTheWindowOpen();
    void saveToFileReportsTheWrite();
    void pictureFileOverTheCapIsNotOpened();
    void ocrNextTimeClearsOnlyTheScreenshotFlag();
    void tooLargeImagesOpenNoWindow_data();
    void tooLargeImagesOpenNoWindow();
    void translationUsesPlainImageAndFollowsSoftware();
    void imageToImageTranslationPinsTheRenderedCanvas();
    void copyAndCloseCopiesFullPixelSize();

    void renderWindow_data();
    void renderWindow();

private:
    ImageEditWindow *open(const QImage &image)
    {
        mWindow = new ImageEditWindow(image);
        // What the window queued while it was made runs.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return mWindow;
    }
    // Resizes the window until its canvas is exactly size.
    void setViewportSize(const QSize &size)
    {
        QWidget *port = mWindow->view()->viewport();
        mWindow->setMinimumSize(1, 1);
        for (int i = 0; i < 3 && port->size() != size; ++i) {
            mWindow->resize(mWindow->size() + (size - port->size()));
            QCoreApplication::processEvents();
        }
        QCOMPARE(port->size(), size);
    }
    void drawRectangle(const QPointF &from, const QPointF &to)
    {
        TrigerGraphicEditManage *manage = mWindow->editManage();
        manage->switchMarkEditTypeTo(QStringLiteral("Geometry"));
        QVERIFY(manage->isEditMode());
        zorDragMouse(mWindow->view()->viewport(), toViewport(mWindow, from), toViewport(mWindow, to));
        manage->exitEditMode();
        QVERIFY(!manage->editItems().isEmpty());
    }

    QTemporaryDir mStore;
    RecordingRoutes mRoutes;
    QPointer<ImageEditWindow> mWindow;
};

// ---------------------------------------------------------------- view

// The wanted 1000x800 plus margins does not fit the 800x600 test screen: the
// window takes the available area, centred, and stays on top by default.
void TestImageEditWindow::opensCentredWithinTheScreen()
{
    open(patternImage(200, 100, 1.0));
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize wanted(1000 + 48, 800 + 48);
    const QSize size = wanted.boundedTo(available.size());
    QCOMPARE(mWindow->size(), size);
    QCOMPARE(mWindow->pos(), QPoint((available.left() + available.right()) / 2 - (size.width() - 1) / 2,
                                    (available.top() + available.bottom()) / 2 - (size.height() - 1) / 2));
    // The dialog's own layout may ask for more than the floor, never less.
    const QSize floor = QSize(500 + 48, 400 + 48).boundedTo(available.size());
    QVERIFY(mWindow->minimumSize().width() >= floor.width() && mWindow->minimumSize().height() >= floor.height());
    QCOMPARE(mWindow->windowTitle(), QStringLiteral("Image Edit (spacebar toggle between edit/drag mode)"));
    QVERIFY(mWindow->isTopmost());
    QVERIFY(mWindow->actionsBar()->isVisible());
}

void TestImageEditWindow::fitsAndReportsTheImage_data()
{
    QTest::addColumn<QSize>("pixels");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QString>("zoomText");
    QTest::addColumn<QString>("sizeText");
    QTest::newRow("4000x3000 at ratio 2") << QSize(4000, 3000) << 2.0 << std::min(1000 / 2150.0, 700 / 1650.0)
                                          << "Zoom: 42%" << "Size: 4000 x 3000";
    QTest::newRow("one pixel: upper clamp") << QSize(1, 1) << 1.0 << 10.0 << "Zoom: 1000%" << "Size: 1 x 1";
    QTest::newRow("long strip: lower clamp") << QSize(100000, 4) << 1.0 << 0.1 << "Zoom: 10%"
                                             << "Size: 100000 x 4";
}

void TestImageEditWindow::fitsAndReportsTheImage()
{
    QFETCH(QSize, pixels);
    QFETCH(double, ratio);
    QFETCH(double, scale);
    QFETCH(QString, zoomText);
    QFETCH(QString, sizeText);
    QImage image(pixels, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    image.setDevicePixelRatio(ratio);
    open(image);
    setViewportSize(QSize(1000, 700));
    mWindow->fitImageInView();
    QVERIFY(std::abs(mWindow->scale() - scale) < 1e-4);
    QCOMPARE(mWindow->statusBar()->zoomText(), zoomText);
    QCOMPARE(mWindow->statusBar()->resolutionText(), sizeText);
    const QPoint centre = toViewport(mWindow, mWindow->currentImageLogicalRect().center());
    QVERIFY2((centre - QPoint(500, 350)).manhattanLength() <= 1, qPrintable(QStringLiteral("%1,%2").arg(centre.x()).arg(centre.y())));
}

void TestImageEditWindow::wheelStepsStopAtOneAndTheLimits_data()
{
    QTest::addColumn<double>("from");
    QTest::addColumn<int>("delta");
    QTest::addColumn<double>("to");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("0.95 up lands on 1") << 0.95 << 120 << 1.0 << true;
    QTest::newRow("1 up is one step") << 1.0 << 120 << 1.15 << true;
    QTest::newRow("1.1 down lands on 1") << 1.1 << -120 << 1.0 << true;
    QTest::newRow("at 10 up changes nothing") << 10.0 << 120 << 10.0 << false;
    QTest::newRow("at 0.1 down changes nothing") << 0.1 << -120 << 0.1 << false;
}

void TestImageEditWindow::wheelStepsStopAtOneAndTheLimits()
{
    QFETCH(double, from);
    QFETCH(int, delta);
    QFETCH(double, to);
    QFETCH(bool, accepted);
    open(patternImage(400, 300, 1.0));
    QWidget *port = mWindow->view()->viewport();
    const QPoint point(port->width() / 3, port->height() / 3);
    mWindow->scaleAtPoint(point, from);
    QVERIFY(std::abs(mWindow->scale() - from) < 1e-9);
    const QPointF under = mWindow->view()->mapToScene(point);
    QCOMPARE(sendWheel(port, point, delta), accepted);
    QVERIFY2(std::abs(mWindow->scale() - to) < 1e-9, qPrintable(QString::number(mWindow->scale(), 'g', 10)));
    // The scene point under the pointer stays there.
    QVERIFY((mWindow->view()->mapToScene(point) - under).manhattanLength() < 2 / mWindow->scale());
}

void TestImageEditWindow::doubleClickTogglesHundredAndFit()
{
    open(patternImage(900, 600, 1.0));
    QWidget *port = mWindow->view()->viewport();
    const QPoint point(port->width() / 4, port->height() / 3);
    mWindow->scaleAtPoint(point, 2.5);
    const QPointF under = mWindow->view()->mapToScene(point);
    zorSendMouse(port, QEvent::MouseButtonDblClick, point, Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(mWindow->scale(), 1.0);
    QVERIFY((mWindow->view()->mapToScene(point) - under).manhattanLength() < 1.5);
    zorSendMouse(port, QEvent::MouseButtonRelease, point, Qt::LeftButton, Qt::NoButton);
    zorSendMouse(port, QEvent::MouseButtonDblClick, point, Qt::LeftButton, Qt::LeftButton);
    const double margin = std::max(10 * mWindow->pixelRatio(), 1.0);
    const double fit = std::min(std::min((port->width() - 2 * margin) / 900, (port->height() - 2 * margin) / 600), 10.0);
    QVERIFY2(std::abs(mWindow->scale() - fit) < 1e-9, qPrintable(QString::number(mWindow->scale())));
}

void TestImageEditWindow::renderKeepsPixelSizeRatioAndResolution_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<int>("dotsPerMetre");
    QTest::addColumn<int>("expectedDotsPerMetre");
    QTest::newRow("ratio 2 without resolution") << 2.0 << 0 << 5669;
    QTest::newRow("ratio 2, the render has none of its own") << 2.0 << 3000 << 5669;
    QTest::newRow("ratio 1") << 1.0 << 0 << 0;
}

void TestImageEditWindow::renderKeepsPixelSizeRatioAndResolution()
{
    QFETCH(double, ratio);
    QFETCH(int, dotsPerMetre);
    QFETCH(int, expectedDotsPerMetre);
    QImage image = patternImage(240, 160, ratio);
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    open(image);
    const QImage rendered = mWindow->renderSceneToImage();
    QCOMPARE(rendered.size(), QSize(240, 160));
    QCOMPARE(rendered.devicePixelRatio(), ratio);
    if (expectedDotsPerMetre > 0) {
        QCOMPARE(rendered.dotsPerMeterX(), expectedDotsPerMetre);
        QCOMPARE(rendered.dotsPerMeterY(), expectedDotsPerMetre);
    }
    // Nothing of the canvas's own (the dots) gets into the picture.
    QCOMPARE(rendered.convertToFormat(QImage::Format_RGB32).pixel(17, 23), image.pixel(17, 23));
    QCOMPARE(rendered.convertToFormat(QImage::Format_RGB32).pixel(239, 159), image.pixel(239, 159));
}

void TestImageEditWindow::spaceTogglesThePencilThenTheLastTool()
{
    open(patternImage(200, 100, 1.0));
    TrigerGraphicEditManage *manage = mWindow->editManage();
    QVERIFY(!manage->isEditMode());
    QTest::keyClick(mWindow, Qt::Key_Space);
    QVERIFY(manage->isEditMode());
    QCOMPARE(manage->getCurrentEditTypeName(), QStringLiteral("Pencil"));
    QTest::keyClick(mWindow, Qt::Key_Space);
    QVERIFY(!manage->isEditMode());
    manage->switchMarkEditTypeTo(QStringLiteral("Arrow"));
    QTest::keyClick(mWindow, Qt::Key_Space);
    QVERIFY(!manage->isEditMode());
    QTest::keyClick(mWindow, Qt::Key_Space);
    QCOMPARE(manage->getCurrentEditTypeName(), QStringLiteral("Arrow"));
}

void TestImageEditWindow::undoKeysLeaveAFocusedTextAlone()
{
    open(patternImage(200, 100, 1.0));
    int undone = 0;
    mWindow->editManage()->unredo()->commitCustomOperation(QStringLiteral("step"), [&undone] { ++undone; },
                                                            [&undone] { --undone; });
    auto *text = new QGraphicsTextItem(QStringLiteral("typing"));
    text->setTextInteractionFlags(Qt::TextEditorInteraction);
    mWindow->view()->scene()->addItem(text);
    mWindow->view()->scene()->setFocusItem(text);
    QKeyEvent undo = shortcutEvent(QKeySequence::Undo);
    QVERIFY(!mWindow->handleUndoRedoShortcut(&undo));
    QCOMPARE(undone, 0);
    mWindow->view()->scene()->setFocusItem(nullptr);
    QVERIFY(mWindow->handleUndoRedoShortcut(&undo));
    QCOMPARE(undone, 1);
    QKeyEvent redo = shortcutEvent(QKeySequence::Redo);
    QVERIFY(mWindow->handleUndoRedoShortcut(&redo));
    QCOMPARE(undone, 0);
}

void TestImageEditWindow::closingRemovesTheApplicationFilter()
{
    open(patternImage(200, 100, 1.0));
    QVERIFY(mWindow->appFilterInstalled());
    QPointer<ActionsBar> bar(mWindow->actionsBar());
    QVERIFY(bar);
    mWindow->close();
    QVERIFY(!mWindow || !mWindow->appFilterInstalled());
    ZOR_TRY_VERIFY(!mWindow);
    ZOR_TRY_VERIFY(!bar);
}

// ---------------------------------------------------------------- strip

void TestImageEditWindow::stripCutWorksInDevicePixels_data()
{
    QTest::addColumn<QSize>("pixels");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QRectF>("band");
    QTest::addColumn<QSize>("result");
    QTest::addColumn<int>("firstCut");
    QTest::addColumn<int>("cutCount");
    QTest::newRow("rows at ratio 2") << QSize(1000, 2000) << 2.0 << int(ImageEditWindow::StripDeleteRows)
                                     << QRectF(0, 100.2, 500, 150.5) << QSize(1000, 1698) << 200 << 302;
    QTest::newRow("columns at ratio 1") << QSize(300, 200) << 1.0 << int(ImageEditWindow::StripDeleteColumns)
                                        << QRectF(10, 0, 20, 200) << QSize(280, 200) << 10 << 20;
    QTest::newRow("rows up to the bottom") << QSize(100, 100) << 1.0 << int(ImageEditWindow::StripDeleteRows)
                                           << QRectF(0, 90, 100, 30) << QSize(100, 90) << 90 << 10;
    QTest::newRow("whole height") << QSize(100, 100) << 1.0 << int(ImageEditWindow::StripDeleteRows)
                                  << QRectF(0, 0, 100, 100) << QSize() << 0 << 0;
    QTest::newRow("no direction") << QSize(100, 100) << 1.0 << int(ImageEditWindow::StripDeleteNone)
                                  << QRectF(0, 10, 100, 10) << QSize() << 0 << 0;
}

void TestImageEditWindow::stripCutWorksInDevicePixels()
{
    QFETCH(QSize, pixels);
    QFETCH(double, ratio);
    QFETCH(int, direction);
    QFETCH(QRectF, band);
    QFETCH(QSize, result);
    QFETCH(int, firstCut);
    QFETCH(int, cutCount);
    QImage image = patternImage(pixels.width(), pixels.height(), ratio);
    image.setDotsPerMeterX(4000);
    image.setDotsPerMeterY(4100);
    const QImage cut = ImageEditWindow::deleteStripFromImage(
        image, band, ImageEditWindow::StripDeleteDirection(direction));
    if (!result.isValid()) {
        QVERIFY(cut.isNull());
        return;
    }
    QCOMPARE(cut.size(), result);
    QCOMPARE(cut.devicePixelRatio(), ratio);
    QCOMPARE(cut.dotsPerMeterX(), 4000);
    QCOMPARE(cut.dotsPerMeterY(), 4100);
    const bool rows = direction == ImageEditWindow::StripDeleteRows;
    auto source = [&](int at) { return rows ? image.pixel(3, at) : image.pixel(at, 3); };
    auto kept = [&](int at) { return rows ? cut.pixel(3, at) : cut.pixel(at, 3); };
    if (firstCut > 0)
        QCOMPARE(kept(firstCut - 1), source(firstCut - 1));
    if (firstCut < (rows ? result.height() : result.width()))
        QCOMPARE(kept(firstCut), source(firstCut + cutCount));
}

void TestImageEditWindow::bandThicknessIsOneDevicePixelAtLeast_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<double>("thickness");
    QTest::addColumn<bool>("kept");
    QTest::newRow("0.5 at ratio 2") << 2.0 << 0.5 << true;
    QTest::newRow("0.4 at ratio 2") << 2.0 << 0.4 << false;
    QTest::newRow("1 at ratio 1") << 1.0 << 1.0 << true;
    QTest::newRow("0.9 at ratio 1") << 1.0 << 0.9 << false;
}

void TestImageEditWindow::bandThicknessIsOneDevicePixelAtLeast()
{
    QFETCH(double, ratio);
    QFETCH(double, thickness);
    QFETCH(bool, kept);
    open(patternImage(400, 400, ratio));
    mWindow->startStripDeleteMode(ImageEditWindow::StripDeleteRows);
    const double width = mWindow->currentImageLogicalRect().width();
    mWindow->setStripDeleteSelection(QRectF(0, 20, width, thickness), true);
    QCOMPARE(mWindow->hasStripSelection(), kept);
    QCOMPARE(bool(mWindow->stripCropButton() && mWindow->stripCropButton()->isVisible()), kept);
    // A click without a drag is no band either.
    mWindow->clearStripDeleteSelection();
    const QPoint click = toViewport(mWindow, QPointF(50, 50));
    zorSendMouse(mWindow->view()->viewport(), QEvent::MouseButtonPress, click, Qt::LeftButton, Qt::LeftButton);
    zorSendMouse(mWindow->view()->viewport(), QEvent::MouseButtonRelease, click, Qt::LeftButton, Qt::NoButton);
    QVERIFY(!mWindow->hasStripSelection());
}

void TestImageEditWindow::bandEdgesMoveByDragAndPress()
{
    open(patternImage(400, 400, 1.0));
    mWindow->scaleAtPoint(QPointF(0, 0), 1.0);
    mWindow->alignScenePointToViewportCenter(QPointF(200, 200));
    QWidget *port = mWindow->view()->viewport();
    mWindow->startStripDeleteMode(ImageEditWindow::StripDeleteRows);
    QVERIFY(mWindow->deleteRowsButton()->isChecked());
    zorDragMouse(port, toViewport(mWindow, QPointF(30, 100)), toViewport(mWindow, QPointF(30, 150)));
    QVERIFY(mWindow->hasStripSelection());
    QCOMPARE(mWindow->stripSelection(), QRectF(0, 100, 400, 50));

    // The bottom edge dragged far above the top stops one pixel below it.
    zorDragMouse(port, toViewport(mWindow, QPointF(30, 150)), toViewport(mWindow, QPointF(30, 20)));
    QCOMPARE(mWindow->stripSelection(), QRectF(0, 100, 400, 1));

    // A press inside the band leaves it; one below moves the bottom edge there.
    mWindow->setStripDeleteSelection(QRectF(0, 100, 400, 50), true);
    zorSendMouse(port, QEvent::MouseButtonPress, toViewport(mWindow, QPointF(30, 125)), Qt::LeftButton, Qt::LeftButton);
    zorSendMouse(port, QEvent::MouseButtonRelease, toViewport(mWindow, QPointF(30, 125)), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(mWindow->stripSelection(), QRectF(0, 100, 400, 50));
    zorSendMouse(port, QEvent::MouseButtonPress, toViewport(mWindow, QPointF(30, 300)), Qt::LeftButton, Qt::LeftButton);
    zorSendMouse(port, QEvent::MouseButtonRelease, toViewport(mWindow, QPointF(30, 300)), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(mWindow->stripSelection(), QRectF(0, 100, 400, 200));

    // Columns switch the direction and start without a band; a right click ends the mode.
    mWindow->deleteColumnsButton()->click();
    QCOMPARE(mWindow->stripDirection(), ImageEditWindow::StripDeleteColumns);
    QVERIFY(!mWindow->deleteRowsButton()->isChecked());
    QVERIFY(!mWindow->hasStripSelection());
    zorDragMouse(port, toViewport(mWindow, QPointF(40, 30)), toViewport(mWindow, QPointF(90, 30)));
    QCOMPARE(mWindow->stripSelection(), QRectF(40, 0, 50, 400));
    zorSendMouse(port, QEvent::MouseButtonPress, toViewport(mWindow, QPointF(60, 60)), Qt::RightButton, Qt::RightButton);
    QVERIFY(!mWindow->isStripDeleteModeActive());
    QVERIFY(!mWindow->deleteColumnsButton()->isChecked());
    QVERIFY(!mWindow->stripPreviewItem());
}

void TestImageEditWindow::cropButtonFollowsTheBand()
{
    open(patternImage(400, 2000, 1.0));
    setViewportSize(QSize(600, 400));
    mWindow->scaleAtPoint(QPointF(0, 0), 1.0);
    mWindow->alignScenePointToViewportCenter(QPointF(200, 1000));
    mWindow->startStripDeleteMode(ImageEditWindow::StripDeleteRows);
    QWidget *port = mWindow->view()->viewport();
    auto buttonInViewport = [&] {
        QPushButton *button = mWindow->stripCropButton();
        return QRect(button->parentWidget()->mapTo(mWindow, button->pos()) - port->mapTo(mWindow, QPoint(0, 0)),
                     button->size());
    };
    auto bandInViewport = [&] { return mWindow->view()->mapFromScene(mWindow->stripSelection()).boundingRect(); };

    // A thick band in the middle carries the button.
    mWindow->setStripDeleteSelection(QRectF(0, 900, 400, 200), true);
    QVERIFY(mWindow->stripCropButton()->isVisible());
    QVERIFY(bandInViewport().contains(buttonInViewport()));

    // A thin band near the bottom of the view has it above.
    const double bottom = mWindow->view()->mapToScene(QPoint(0, port->height() - 12)).y();
    mWindow->setStripDeleteSelection(QRectF(0, bottom - 4, 400, 4), true);
    QVERIFY(mWindow->stripCropButton()->isVisible());
    QVERIFY(buttonInViewport().bottom() < bandInViewport().top());

    // Scrolled out of sight it goes, and comes back with the band.
    mWindow->alignScenePointToViewportCenter(QPointF(200, 200));
    QVERIFY(!mWindow->stripCropButton()->isVisible());
    mWindow->alignScenePointToViewportCenter(QPointF(200, 1000));
    QVERIFY(mWindow->stripCropButton()->isVisible());

    // The grab of the button on its band, for the eye.
    mWindow->setStripDeleteSelection(QRectF(0, 900, 400, 200), true);
    const QString dir = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        QVERIFY(mWindow->grab().save(dir + QStringLiteral("/image-edit-crop-button.png")));
    }
}

void TestImageEditWindow::undoAndRedoStepAcrossCutsAndAnnotations()
{
    LocalStorage.set(QStringLiteral("ImageEditWindow.StripDeleteConfirmDontAsk"), true);
    open(patternImage(300, 300, 1.0));
    drawRectangle(QPointF(20, 20), QPointF(120, 80));
    TrigerEditItemUnredo *unredo = mWindow->editManage()->unredo();
    mWindow->startStripDeleteMode(ImageEditWindow::StripDeleteRows);
    mWindow->setStripDeleteSelection(QRectF(0, 200, 300, 50), true);
    mWindow->stripCropButton()->click();
    QCOMPARE(mWindow->pixmap().size(), QSize(300, 250));
    QVERIFY(!mWindow->isStripDeleteModeActive());
    // The first rectangle is in the pixels now, no longer an item.
    QVERIFY(mWindow->editManage()->editItems().isEmpty());
    const QRgb burned = mWindow->pixmap().toImage().pixel(20, 50);
    QVERIFY(burned != patternImage(300, 300, 1.0).pixel(20, 50));
    drawRectangle(QPointF(150, 150), QPointF(250, 230));
    QCOMPARE(mWindow->editManage()->editItems().size(), 1);

    unredo->undo(); // the second rectangle
    QVERIFY(mWindow->editManage()->editItems().isEmpty());
    QCOMPARE(mWindow->pixmap().size(), QSize(300, 250));
    unredo->undo(); // the cut: the picture before it, the first rectangle burned in
    QCOMPARE(mWindow->pixmap().size(), QSize(300, 300));
    QCOMPARE(mWindow->pixmap().toImage().pixel(20, 50), burned);
    QVERIFY(!unredo->undoEnable());
    unredo->redo();
    QCOMPARE(mWindow->pixmap().size(), QSize(300, 250));
    QVERIFY(mWindow->editManage()->editItems().isEmpty());
    unredo->redo();
    QCOMPARE(mWindow->editManage()->editItems().size(), 1);
    QCOMPARE(mWindow->pixmap().size(), QSize(300, 250));
}

void TestImageEditWindow::wholeHeightCutBringsTheBandBack()
{
    LocalStorage.set(QStringLiteral("ImageEditWindow.StripDeleteConfirmDontAsk"), true);
    open(patternImage(300, 200, 1.0));
    mWindow->startStripDeleteMode(ImageEditWindow::StripDeleteRows);
    mWindow->setStripDeleteSelection(QRectF(0, 0, 300, 200), true);
    mWindow->executeStripDeleteSelection();
    QCOMPARE(mWindow->pixmap().size(), QSize(300, 200));
    QVERIFY(mWindow->isStripDeleteModeActive());
    QVERIFY(mWindow->hasStripSelection());
    QVERIFY(mWindow->stripCropButton()->isVisible());

    // A declined confirmation keeps the band; its "don't ask" still counts.
    LocalStorage.set(QStringLiteral("ImageEditWindow.StripDeleteConfirmDontAsk"), false);
    mWindow->setStripDeleteSelection(QRectF(0, 50, 300, 20), true);
    zorAnswerNextDialog([](QDialog *dialog) {
        auto *box = qobject_cast<ZorMsgBox *>(dialog);
        QVERIFY(box);
        box->setNotAskAgainChecked(true);
        box->button(ZorMsgBox::Cancel)->click();
    });
    mWindow->executeStripDeleteSelection();
    QCOMPARE(mWindow->pixmap().size(), QSize(300, 200));
    QVERIFY(mWindow->hasStripSelection());
    QVERIFY(LocalStorage.get(QStringLiteral("ImageEditWindow.StripDeleteConfirmDontAsk")).toBool());
    mWindow->executeStripDeleteSelection();
    QCOMPARE(mWindow->pixmap().size(), QSize(300, 180));
}

// ---------------------------------------------------------------- actions

void TestImageEditWindow::actionRecordsDeclareTheirDefaults()
{
    open(patternImage(200, 100, 1.0));
    const QStringList keys{"Translate", "CopyOcr", "OcrTable", "Save", "QuickSave", "CopyClose"};
    const QList<int> defaults{266, 276, 281, 286, 296, 306};
    const QStringList labels{"Translate", "Ocr and copy", "Table recognition", "Save image", "Quick Save",
                             "Copy and close"};
    QList<BtnActionInfo *> *list = ImageEditWindow::actionInfoList();
    QCOMPARE(list->size(), 6);
    for (int i = 0; i < keys.size(); ++i) {
        const QString key = QStringLiteral("ImageEdit.ActBarFlag.") + keys.at(i);
        QCOMPARE(ConfStorage::instance()->get<int>(key), defaults.at(i));
        QCOMPARE(list->at(i)->value.toInt(), 1001 + i);
        // Every bar button is found by its label.
        bool found = false;
        for (QAbstractButton *button : mWindow->actionsBar()->findChildren<QAbstractButton *>())
            found = found || button->accessibleName() == labels.at(i);
        QVERIFY2(found, qPrintable(labels.at(i)));
    }
    // The tool buttons too, each by its label.
    int named = 0;
    for (QAbstractButton *button : mWindow->actionsBar()->findChildren<QAbstractButton *>()) {
        if (button->toolTip().isEmpty())
            continue;
        QCOMPARE(button->accessibleName(), button->toolTip());
        ++named;
    }
    QVERIFY(named >= 15);
    QCOMPARE(mWindow->deleteRowsButton()->accessibleName(), QStringLiteral("Delete rows"));
    QCOMPARE(mWindow->deleteColumnsButton()->accessibleName(), QStringLiteral("Delete columns"));
}

void TestImageEditWindow::classicSaveCopiesUrlAndPathAndCloses()
{
    gSet.appearanceSaveDialogStyle = 0;
    gSet.saveAfterSaveActions = 3;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("edited.png"));
    open(patternImage(120, 80, 1.0));
    drawRectangle(QPointF(10, 10), QPointF(60, 50));
    zorAnswerNextDialog([path](QDialog *dialog) {
        auto *files = qobject_cast<QFileDialog *>(dialog);
        QVERIFY(files);
        files->selectFile(path);
        QMetaObject::invokeMethod(files, "accept");
    });
    mWindow->saveWithDialog();
    ZOR_TRY_VERIFY(!mWindow);
    const QImage saved(path);
    QCOMPARE(saved.size(), QSize(120, 80));
    QVERIFY(saved.pixel(10, 30) != patternImage(120, 80, 1.0).pixel(10, 30)); // the annotation is in it
    const QMimeData *clip = QGuiApplication::clipboard()->mimeData();
    QCOMPARE(clip->urls(), QList<QUrl>{QUrl::fromLocalFile(path)});
    QCOMPARE(clip->text(), path);
    gSet.saveAfterSaveActions = 0;
}

void TestImageEditWindow::cancelledClassicSaveKeepsWindowAndBar()
{
    gSet.appearanceSaveDialogStyle = 0;
    open(patternImage(120, 80, 1.0));
    zorAnswerNextDialog([](QDialog *dialog) { dialog->reject(); });
    mWindow->saveWithDialog();
    QVERIFY(mWindow);
    QVERIFY(mWindow->isVisible());
    QVERIFY(mWindow->actionsBar()->isVisible());
}

void TestImageEditWindow::failedSavesKeepTheWindowOpen_data()
{
    QTest::addColumn<bool>("unreadable");
    QTest::addColumn<bool>("quick");
    QTest::newRow("nothing to render, dialog") << true << false;
    QTest::newRow("nothing to render, quick") << true << true;
    QTest::newRow("template under a file, quick") << false << true;
}

void TestImageEditWindow::failedSavesKeepTheWindowOpen()
{
    QFETCH(bool, unreadable);
    QFETCH(bool, quick);
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    gSet.saveQuickSave = dir.filePath(QStringLiteral("file/shot.png"));
    gSet.saveQuickSaveShowNotification = false;
    gSet.saveAfterSaveActions = 3;
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    if (unreadable) {
        mWindow = new ImageEditWindow(dir.filePath(QStringLiteral("missing.png")));
        QCoreApplication::processEvents();
    } else {
        open(patternImage(120, 80, 1.0));
    }
    if (quick)
        QVERIFY(!mWindow->quickSave());
    else
        mWindow->saveWithDialog();
    QCoreApplication::processEvents();
    QVERIFY(mWindow);
    QVERIFY(mWindow->isVisible());
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    gSet.saveAfterSaveActions = 0;
}

// 20000 x 20000 pixels in about 1.2 MB: refused from the header, the picture
// shown stays.
void TestImageEditWindow::pictureFileOverTheCapIsNotOpened()
{
    QTemporaryDir dir;
    const QString huge = dir.filePath(QStringLiteral("huge.png"));
    QVERIFY(zorWriteSolidPng(huge, QSize(20000, 20000), qRgb(200, 40, 40)));
    open(patternImage(120, 80, 1.0));
    QVERIFY(!mWindow->loadImage(huge));
    QCOMPARE(mWindow->sourceImageForRecognition().size(), QSize(120, 80));
}

void TestImageEditWindow::saveToFileReportsTheWrite()
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    open(patternImage(60, 40, 2.0));
    QVERIFY(!mWindow->saveToFile(dir.filePath(QStringLiteral("file/out.png"))));
    const QString good = dir.filePath(QStringLiteral("out.png"));
    QVERIFY(mWindow->saveToFile(good));
    QCOMPARE(QImage(good).size(), QSize(60, 40));
    QVERIFY(mWindow->isVisible());
}

void TestImageEditWindow::ocrNextTimeClearsOnlyTheScreenshotFlag()
{
    const QString key = QStringLiteral("System.Text Recognition.CopyTextConfirmation");
    ConfStorage::instance()->set<int>(key, 7);
    open(patternImage(120, 80, 1.0));
    drawRectangle(QPointF(10, 10), QPointF(60, 50));
    mRoutes.answer.result = 1;
    mRoutes.answer.copyDirectlyNextTime = true;
    mWindow->copyCurrentImageOcrText();
    QCOMPARE(mRoutes.ocr.size(), 1);
    QVERIFY(!mRoutes.ocr.first().directCopy);
    // Recognition sees the plain image, not the drawn rectangle.
    QCOMPARE(mRoutes.ocr.first().image.convertToFormat(QImage::Format_RGB32),
             patternImage(120, 80, 1.0).convertToFormat(QImage::Format_RGB32));
    QCOMPARE(ConfStorage::instance()->get<int>(key), 6);
    // With the flag clear the text is copied without asking.
    mWindow->copyCurrentImageOcrText();
    QVERIFY(mRoutes.ocr.last().directCopy);
    QCOMPARE(ConfStorage::instance()->get<int>(key), 6);
    // A rejected dialog changes nothing.
    ConfStorage::instance()->set<int>(key, 5);
    mRoutes.answer.result = 0;
    QVERIFY(!ImageEditWindow::copyImageOcrText(patternImage(20, 20, 1.0), mWindow, false));
    QCOMPARE(ConfStorage::instance()->get<int>(key), 5);
    QVERIFY(mWindow->isVisible());
}

void TestImageEditWindow::tooLargeImagesOpenNoWindow_data()
{
    QTest::addColumn<bool>("table");
    QTest::newRow("translation") << false;
    QTest::newRow("table") << true;
}

void TestImageEditWindow::tooLargeImagesOpenNoWindow()
{
    QFETCH(bool, table);
    gSet.systemTranslationMode = 1;
    QImage wide(9000, 4, QImage::Format_RGB32);
    wide.fill(Qt::white);
    open(wide);
    QString title;
    zorAnswerNextDialog([&title](QDialog *dialog) {
        for (QLabel *label : dialog->findChildren<QLabel *>())
            title += label->text() + QLatin1Char('\n');
        dialog->reject();
    });
    if (table)
        mWindow->recognizeCurrentImageTable();
    else
        mWindow->translateCurrentImage();
    QVERIFY2(title.contains(QStringLiteral("Image Too Large")), qPrintable(title));
    QVERIFY(mRoutes.tables.isEmpty());
    QVERIFY(mRoutes.translations.isEmpty());
    QVERIFY(mWindow->isVisible());
}

void TestImageEditWindow::translationUsesPlainImageAndFollowsSoftware()
{
    gSet.systemTranslationMode = 1;
    const QString before = gSet.systemTranslateLanguage;
    gSet.systemTranslateLanguage = QStringLiteral("follow_software");
    qApp->setProperty("AppLanguage", QStringLiteral("de"));
    open(patternImage(120, 80, 2.0));
    drawRectangle(QPointF(5, 5), QPointF(40, 30));
    mWindow->translateCurrentImage();
    QCOMPARE(mRoutes.translations.size(), 1);
    QCOMPARE(mRoutes.translations.first().targetLanguage, QStringLiteral("de"));
    QCOMPARE(mRoutes.translations.first().image.size(), QSize(120, 80));
    QCOMPARE(mRoutes.translations.first().image.devicePixelRatio(), 2.0);
    QCOMPARE(mRoutes.translations.first().image.pixel(10, 10), patternImage(120, 80, 2.0).pixel(10, 10));
    mWindow->recognizeCurrentImageTable();
    QCOMPARE(mRoutes.tables.size(), 1);
    QVERIFY(mRoutes.tables.first().recognize);
    QVERIFY(mRoutes.tables.first().tableFilePath.isEmpty());
    QCOMPARE(mRoutes.tables.first().image.pixel(10, 10), patternImage(120, 80, 2.0).pixel(10, 10));
    QVERIFY(mWindow->isVisible());
    gSet.systemTranslateLanguage = before;
}

void TestImageEditWindow::imageToImageTranslationPinsTheRenderedCanvas()
{
    auto *pins = new RecordingPins;
    PinWindowRoute::registerInstance(pins);
    gSet.systemTranslationMode = 2;
    open(patternImage(120, 80, 1.0));
    drawRectangle(QPointF(10, 10), QPointF(60, 50));
    mWindow->translateCurrentImage();
    QCOMPARE(pins->images.size(), 1);
    QCOMPARE(pins->images.first().size(), QSize(120, 80));
    QVERIFY(pins->images.first().pixel(10, 30) != patternImage(120, 80, 1.0).pixel(10, 30));
    QCOMPARE(pins->translated.size(), 1);
    QCOMPARE(pins->translated.first().first, pins->pins.first());
    QVERIFY(pins->translated.first().second);
    QVERIFY(mWindow->isVisible());
    gSet.systemTranslationMode = 1;
}

void TestImageEditWindow::copyAndCloseCopiesFullPixelSize()
{
    open(patternImage(200, 150, 2.0));
    drawRectangle(QPointF(10, 10), QPointF(60, 50));
    mWindow->copyAndClose();
    ZOR_TRY_VERIFY(!mWindow);
    const QImage copied = QGuiApplication::clipboard()->image();
    QCOMPARE(copied.size(), QSize(200, 150));
}

// ---------------------------------------------------------------- picture

void TestImageEditWindow::renderWindow_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("light") << int(ZorStyleTheme::Light);
    QTest::newRow("dark") << int(ZorStyleTheme::Dark);
}

void TestImageEditWindow::renderWindow()
{
    QFETCH(int, mode);
    ZorStyleTheme::instance()->setThemeMode(ZorStyleTheme::ThemeMode(mode));
    open(patternImage(640, 900, 1.0));
    setViewportSize(QSize(700, 460));
    mWindow->fitImageInView();
    drawRectangle(QPointF(60, 80), QPointF(400, 300));
    mWindow->startStripDeleteMode(ImageEditWindow::StripDeleteRows);
    mWindow->setStripDeleteSelection(QRectF(0, 500, 640, 140), true);
    QVERIFY(mWindow->stripCropButton()->isVisible());
    mWindow->activateWindow();
    QCoreApplication::processEvents();
    mWindow->setRenderingSuspended(false);
    const QImage window = mWindow->grab().toImage();
    const QImage bar = mWindow->actionsBar()->grab().toImage();
    QImage picture(std::max(window.width(), bar.width()), window.height() + bar.height() + 8,
                   QImage::Format_ARGB32_Premultiplied);
    picture.fill(mode == ZorStyleTheme::Dark ? QColor(30, 30, 30) : QColor(235, 235, 235));
    {
        QPainter painter(&picture);
        painter.drawImage(0, 0, window);
        painter.drawImage(0, window.height() + 8, bar);
    }
    const QString dir = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (dir.isEmpty())
        QSKIP("no artifact folder");
    QDir().mkpath(dir);
    const QString name = mode == ZorStyleTheme::Light ? QStringLiteral("light") : QStringLiteral("dark");
    QVERIFY(picture.save(dir + QStringLiteral("/image-edit-window-%1.png").arg(name)));
}

QTEST_MAIN(TestImageEditWindow)
#include "test_imageeditwindow.moc"
