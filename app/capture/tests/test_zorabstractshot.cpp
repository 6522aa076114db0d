// The finishing actions of a capture on the known two-screen desktop: copy,
// pin, quick, dialog and automatic saves, the export with a border, the usage
// events and the capture without interface.
#include "imageprint.h"
#include "pinwindowroute.h"
#include "screenshotdirect.h"
#include "threadworker.h"
#include "uielementfinder.h"
#include "zorbel.h"
#include "zorbelenums.h"
#include "zordialoganswer.h"
#include "zorfileutils.h"
#include "zorlocalstorage.h"
#include "zormetadataclass.h"
#include "zorscreenmanager.h"
#include "zorscreenpixels.h"
#include "zorsettings.h"
#include "zorshellsettings.h"
#include "zorshellutils.h"
#include "zorteststatistics.h"
#include "zortestscreens.h"
#include "zortrack.h"
#include "zortesttime.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QJsonObject>
#include <QMimeData>
#include <QTemporaryDir>
#include <QPrinter>
#include <QtTest>

namespace {

// A selection across both screens, in desktop coordinates.
const QRect kSelection(-50, 10, 100, 50);

std::unique_ptr<UiElementFinder> noWindows()
{
    UiElementFinderParams params;
    params.desktopRect = QRect(-200, 0, 500, 200);
    return std::make_unique<UiElementFinder>(params, nullptr, [](QVector<quint64>) { return QList<WinRect>(); });
}

// The pin manager as the finishing actions see it: records what it is handed.
struct PinHandOver {
    int calls = 0;
    QImage image;
    QByteArray metaData;
    QByteArray windowRoi;
};

class FakePinRoute : public PinWindowRoute
{
public:
    explicit FakePinRoute(PinHandOver *record) : m_record(record) {}
    QWidget *LoadPinWindowFromMimeData(const QMimeData *data, bool *ok) override
    {
        ++m_record->calls;
        m_record->image = qvariant_cast<QImage>(data->imageData());
        m_record->metaData = data->data("ZorbelData");
        m_record->windowRoi = data->data("windowRoi");
        if (ok)
            *ok = false;
        return nullptr;
    }

private:
    PinHandOver *m_record;
};

// Pins hand back a widget and record the translation asked of them.
class TranslatingPinRoute : public PinWindowRoute
{
public:
    QWidget *LoadPinWindowFromMimeData(const QMimeData *, bool *ok) override
    {
        if (ok)
            *ok = true;
        return &pin;
    }
    void translate(QWidget *target, bool on) override { translated << qMakePair(target, on); }

    QWidget pin;
    QList<QPair<QWidget *, bool>> translated;
};

// A capture without interface that counts how often it was ended.
class CountingShot : public ScreenShotDirect
{
public:
    explicit CountingShot(const QRect &rect = kSelection) : ScreenShotDirect(rect, noWindows()) {}
    void exitShot() override { ++exits; }
    int exits = 0;
};

// A capture that is a QObject and is deleted while its metadata is made, as
// a view closed by events inside an action would be.
class VanishingShot : public QObject, public ZorAbstractShot
{
public:
    QPixmap getRawPixmap(bool) override { return QPixmap::fromImage(ZorTestScreens::expectedImage(kSelection)); }
    QPainterPath getShotPath() override { return QPainterPath(); }
    QRect getScreenCutRect() override { return kSelection; }
    QString getPathVar(QString, bool *ok) override
    {
        if (ok)
            *ok = false;
        return QString();
    }
    ClipMetaData getClipMetaData(const QPixmap &image) override
    {
        ClipMetaData data = ZorAbstractShot::getClipMetaData(image);
        delete this; // nothing of the object is touched after this line
        return data;
    }
    void exitShot() override { qFatal("exitShot on a destroyed capture"); }
};

QImage plain(QImage image)
{
    image.setDevicePixelRatio(1.0);
    return image.convertToFormat(QImage::Format_RGB32);
}

// A plain file: a path below it can never be written.
bool makeFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files);
}

} // namespace

class TestZorAbstractShot : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase() { ThreadWorker::releaseGlobalInstance(); }
    void init();
    void cleanup();

    void copyPutsExactPixelsAndMetadata();
    void pinHandsImageAndMetadataToRoute();
    void destroyedCaptureStopsCopyAndPin();
    void autoSaveOnlyForChosenTypes_data();
    void autoSaveOnlyForChosenTypes();
    void autoSaveAtMostOnce();
    void quickSaveWritesSelection();
    void quickSaveIntoUnwritablePathKeepsCapture();
    void dialogSaveReportsSuccessAfterWrite();
    void dialogSaveFailureReportsNoSuccess();
    void borderExport();
    void postProcessingDoesNotCarryOver_data();
    void postProcessingDoesNotCarryOver();
    void usageEvents_data();
    void usageEvents();
    void unavailableActionsKeepCaptureOpen_data();
    void unavailableActionsKeepCaptureOpen();
    void printEndsCaptureOnlyWhenPrinted_data();
    void printEndsCaptureOnlyWhenPrinted();
    void windowRegionGoesToPinManager();
    void translateByMode();
    void qrCodeTextWithoutCodeEndsCapture();
    void directPathVariables();
    void directTitleIsOfTheWindowUnderIt();
    void directCaptureHoldsItsDevicePixels_data();
    void directCaptureHoldsItsDevicePixels();
    void directFailuresAreReported();

private:
    QList<QJsonObject> events(const QString &name) const { return m_stat.events(name); }
    bool waitForEvent(const QString &name, int count = 1);

    ZorTestStatistics m_stat;
    QTemporaryDir m_dir;
    bool m_statSwitch = true;
    int m_soundTiming = 31;
    int m_sounds = 0;
    std::function<void()> m_onSound;
};

void TestZorAbstractShot::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
    LocalStorage.init(getAppRootPath("LocalStorage.data"));
    QVERIFY(m_stat.listen());
    ZorMetaDataClass::instance()->applyRegion(ZorMetaDataClass::International);
    ZorTrack::instance()->init({&m_statSwitch});
    ConfStorage::instance()->addConf(ShellSettingKeys::ScreenShotSoundTiming, &m_soundTiming);
    setScreenshotSoundPlayerForTests([this] {
        ++m_sounds;
        if (m_onSound)
            m_onSound();
    });
    ZorTestScreens::installStandard();
}

void TestZorAbstractShot::init()
{
    gSet = ZorSettingsRecord();
    gSet.appearanceSaveDialogStyle = 0; // dialog saves here go through the classic file dialog
    gSet.saveAutoSaveEnable = false;
    gSet.saveQuickSaveShowNotification = false;
    m_sounds = 0;
    m_onSound = {};
    // The statistics of earlier cases may still be on their way.
    QVERIFY(m_stat.beginCase());
    QGuiApplication::clipboard()->clear();
}

void TestZorAbstractShot::cleanup()
{
    PinWindowRoute::release();
}

bool TestZorAbstractShot::waitForEvent(const QString &name, int count)
{
    return QTest::qWaitFor([&] { return events(name).size() >= count; }, zorTestCeiling(kZorTestWaitMs));
}

void TestZorAbstractShot::copyPutsExactPixelsAndMetadata()
{
    CountingShot shot;
    shot.runAction(ShotAction::Copy);
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    QVERIFY(mime);
    QCOMPARE(plain(qvariant_cast<QImage>(mime->imageData())), ZorTestScreens::expectedImage(kSelection));
    QImage png;
    QVERIFY(png.loadFromData(mime->data("image/png"), "PNG"));
    QCOMPARE(plain(png), ZorTestScreens::expectedImage(kSelection));
    const ClipMetaData data = ClipMetaData::fromJson(mime->data("ZorbelData"));
    QCOMPARE(data.pastePos, kSelection.topLeft());
    QCOMPARE(shot.exits, 1);
    ZOR_TRY_COMPARE(m_sounds, 1);
}

void TestZorAbstractShot::pinHandsImageAndMetadataToRoute()
{
    PinHandOver handed;
    PinWindowRoute::registerInstance(new FakePinRoute(&handed));
    gSet.screenshotEnableRoundRect = true;
    gSet.screenshotRoundRectRatio = 6.0;
    CountingShot shot;
    QCOMPARE(shot.pinToScreen(), nullptr);
    QCOMPARE(handed.calls, 1);
    QCOMPARE(plain(handed.image), ZorTestScreens::expectedImage(kSelection));
    const ClipMetaData handedData = ClipMetaData::fromJson(handed.metaData);
    QCOMPARE(handedData.pastePos, kSelection.topLeft());
    QCOMPARE(handedData.borderRadius, 6.0);
    QCOMPARE(shot.exits, 1);
    // Without "Pin and copy to clipboard" nothing is copied.
    const QMimeData *clip = QGuiApplication::clipboard()->mimeData();
    QVERIFY(!clip || !clip->hasImage());
}

void TestZorAbstractShot::destroyedCaptureStopsCopyAndPin()
{
    QTest::ignoreMessage(QtWarningMsg, "[ZorAbstractShot::copyImage] Shot object was destroyed during clipboard "
                                       "metadata creation ; skip remaining screenshot cleanup");
    (new VanishingShot)->copyImage();
    const QMimeData *clip = QGuiApplication::clipboard()->mimeData();
    QVERIFY(!clip || !clip->hasImage());

    PinHandOver handed;
    PinWindowRoute::registerInstance(new FakePinRoute(&handed));
    QTest::ignoreMessage(QtWarningMsg, "[ZorAbstractShot::pinToScreen] Shot object was destroyed during clipboard "
                                       "metadata creation ; skip remaining screenshot cleanup");
    QCOMPARE((new VanishingShot)->pinToScreen(), nullptr);
    QCOMPARE(handed.calls, 0);
}

void TestZorAbstractShot::autoSaveOnlyForChosenTypes_data()
{
    QTest::addColumn<int>("saveTypes");
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("saved");
    QTest::newRow("copy, copy chosen") << 1 << int(ShotAction::Copy) << true;
    QTest::newRow("copy, only save chosen") << 16 << int(ShotAction::Copy) << false;
    QTest::newRow("pin, pin chosen") << 2 << int(ShotAction::Pin) << true;
    QTest::newRow("pin, copy chosen") << 1 << int(ShotAction::Pin) << false;
    QTest::newRow("quick save, only save chosen") << 16 << int(ShotAction::QuickSave) << true;
    QTest::newRow("unavailable action") << 127 << int(ShotAction::AirDrop) << false;
}

void TestZorAbstractShot::autoSaveOnlyForChosenTypes()
{
    QFETCH(int, saveTypes);
    QFETCH(int, action);
    QFETCH(bool, saved);
    QTemporaryDir dir;
    gSet.saveAutoSaveEnable = true;
    gSet.saveAutoSaveSaveTypes = saveTypes;
    gSet.saveAutoSave = dir.filePath("auto/Zorbel.png");
    gSet.saveQuickSave = dir.filePath("quick/Zorbel.png");
    PinHandOver handed;
    PinWindowRoute::registerInstance(new FakePinRoute(&handed));
    CountingShot shot;
    shot.runAction(action);
    QCOMPARE(shot.autoSaved(), saved);
    if (saved)
        ZOR_TRY_COMPARE(filesIn(dir.filePath("auto")), QStringList{"Zorbel.png"});
    else
        QVERIFY(filesIn(dir.filePath("auto")).isEmpty());
}

void TestZorAbstractShot::autoSaveAtMostOnce()
{
    QTemporaryDir dir;
    gSet.saveAutoSaveEnable = true;
    gSet.saveAutoSaveSaveTypes = 1 | 2;
    gSet.saveAutoSave = dir.filePath("Zorbel.png");
    PinHandOver handed;
    PinWindowRoute::registerInstance(new FakePinRoute(&handed));
    CountingShot shot;
    shot.runAction(ShotAction::Copy);
    shot.runAction(ShotAction::Pin);
    ZOR_TRY_COMPARE(filesIn(dir.path()), QStringList{"Zorbel.png"});
    // A second write was queued beside the first, so it has landed once none is left.
    ZOR_TRY_COMPARE(ThreadWorker::pendingSaveCount(), 0);
    QCOMPARE(filesIn(dir.path()), QStringList{"Zorbel.png"});
    QCOMPARE(plain(QImage(dir.filePath("Zorbel.png"))), ZorTestScreens::expectedImage(kSelection));
}

void TestZorAbstractShot::quickSaveWritesSelection()
{
    QTemporaryDir dir;
    gSet.saveQuickSave = dir.filePath("shots/%width%x%height%.png");
    gSet.saveAfterSaveActions = 2;
    CountingShot shot;
    shot.runAction(ShotAction::QuickSave);
    QCOMPARE(filesIn(dir.filePath("shots")), QStringList{"100x50.png"});
    const QString path = dir.filePath("shots/100x50.png");
    QCOMPARE(plain(QImage(path)), ZorTestScreens::expectedImage(kSelection));
    QCOMPARE(QGuiApplication::clipboard()->text(), path);
    QCOMPARE(shot.exits, 1);
    ZOR_TRY_COMPARE(m_sounds, 1);
}

void TestZorAbstractShot::quickSaveIntoUnwritablePathKeepsCapture()
{
    QTemporaryDir dir;
    QVERIFY(makeFile(dir.filePath("file")));
    gSet.saveQuickSave = dir.filePath("file/shot.png");
    CountingShot shot;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Folder could not be created"));
    shot.runAction(ShotAction::QuickSave);
    QCOMPARE(shot.exits, 0);
    QVERIFY(waitForEvent("FeatureFailed"));
    const QJsonObject failure = events("FeatureFailed").first();
    QCOMPARE(failure.value("feature").toString(), QStringLiteral("screenshot"));
    QCOMPARE(failure.value("reason").toString(), QStringLiteral("save_failed"));
    QCOMPARE(failure.value("action").toString(), QStringLiteral("save"));
    ZOR_TRY_COMPARE(ThreadWorker::pendingSaveCount(), 0);
    // A pause: no sound follows the failure.
    zorTestPause(50);
    QCOMPARE(m_sounds, 0);
}

// The sound and the path on the clipboard come only once the file is in place.
void TestZorAbstractShot::dialogSaveReportsSuccessAfterWrite()
{
    QTemporaryDir dir;
    const QString chosen = dir.filePath("picked.png");
    gSet.saveAfterSaveActions = 2;
    bool fileThereAtSound = false;
    m_onSound = [&] { fileThereAtSound = QFileInfo::exists(chosen); };
    zorAnswerNextDialog([&](QDialog *dialog) {
        qobject_cast<QFileDialog *>(dialog)->selectFile(chosen);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    CountingShot shot;
    shot.runAction(ShotAction::Save);
    QCOMPARE(shot.exits, 1);
    ZOR_TRY_COMPARE(m_sounds, 1);
    QVERIFY(fileThereAtSound);
    QCOMPARE(QGuiApplication::clipboard()->text(), chosen);
    QCOMPARE(plain(QImage(chosen)), ZorTestScreens::expectedImage(kSelection));
}

void TestZorAbstractShot::dialogSaveFailureReportsNoSuccess()
{
    QTemporaryDir dir;
    QVERIFY(makeFile(dir.filePath("file")));
    gSet.saveAfterSaveActions = 2;
    zorAnswerNextDialog([&](QDialog *dialog) {
        // Typed by hand: the dialog itself cannot browse into a file.
        qobject_cast<QFileDialog *>(dialog)->selectFile(dir.filePath("file/picked.png"));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("\\[PixmapUtils::SaveQImage\\] Failed to save image"));
    CountingShot shot;
    shot.runAction(ShotAction::Save);
    QVERIFY(waitForEvent("FeatureFailed"));
    QCOMPARE(events("FeatureFailed").first().value("reason").toString(), QStringLiteral("save_failed"));
    QCOMPARE(m_sounds, 0);
    QVERIFY(QGuiApplication::clipboard()->text().isEmpty());
}

void TestZorAbstractShot::borderExport()
{
    CountingShot shot;
    gSet.postProcessShotEnable = true;
    gSet.postProcessShotModules = 2;
    gSet.postProcessBorderStrength = 8.0;
    gSet.postProcessBorderColor = QColor(Qt::white);
    const QPixmap out = shot.getExportPixmap(true);
    QCOMPARE(out.size(), kSelection.size() + QSize(16, 16));
    QCOMPARE(plain(out.toImage()).copy(QRect(QPoint(8, 8), kSelection.size())), ZorTestScreens::expectedImage(kSelection));
    const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QStringLiteral("test-artifacts"));
    QDir().mkpath(folder);
    QVERIFY(out.save(folder + QStringLiteral("/capture-border-export.png")));
    gSet.postProcessShotModules = 1;
    QVERIFY(shot.getExportPixmap(true).save(folder + QStringLiteral("/capture-shadow-export.png")));
    gSet.postProcessShotModules = 2;
    const ClipMetaData data = shot.getClipMetaData(out);
    QCOMPARE(data.borderParams.value("module").toInt(), 2);
    QCOMPARE(data.borderParams.value("strength").toDouble(), 8.0);
    QCOMPARE(data.borderParams.value("color").toString(), QStringLiteral("#ffffff"));
}

void TestZorAbstractShot::postProcessingDoesNotCarryOver_data()
{
    QTest::addColumn<bool>("everyShot");
    QTest::newRow("one capture only") << false;
    QTest::newRow("kept for every capture") << true;
}

void TestZorAbstractShot::postProcessingDoesNotCarryOver()
{
    QFETCH(bool, everyShot);
    ConfStorage::instance()->addConf(QStringLiteral("PostProcess.Shot.Enable"), &gSet.postProcessShotEnable);
    gSet.postProcessShotEnable = true;
    gSet.postProcessShotEnableForEveryShot = everyShot;
    CountingShot shot;
    QCOMPARE(gSet.postProcessShotEnable, everyShot);
}

void TestZorAbstractShot::usageEvents_data()
{
    QTest::addColumn<QString>("runFrom");
    QTest::addColumn<bool>("fromScript");
    QTest::newRow("normal") << "Normal" << false;
    QTest::newRow("quick") << "Quick" << false;
    QTest::newRow("direct") << "Direct" << false;
    QTest::newRow("direct from script") << "Direct" << true;
}

void TestZorAbstractShot::usageEvents()
{
    QFETCH(QString, runFrom);
    QFETCH(bool, fromScript);
    if (fromScript)
        Zorbel::instance()->beginTrigger(Zorbel::TriggerScript);
    CountingShot shot;
    if (runFrom == "Direct") {
        shot.runAction(ShotAction::Copy);
        shot.runAction(ShotAction::Edit); // no event
    } else {
        shot.trackAction(ShotAction::Copy, runFrom);
        shot.trackAction(ShotAction::NoAction, runFrom);
    }
    if (fromScript)
        Zorbel::instance()->endTrigger(Zorbel::TriggerScript);
    QVERIFY(waitForEvent("ShotAction"));
    // A pause: no second event follows the first.
    zorTestPause(50);
    const QList<QJsonObject> sent = events("ShotAction");
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().value("Action").toString(), QStringLiteral("Copy"));
    QCOMPARE(sent.first().value("RunFrom").toString(), runFrom);
    QCOMPARE(sent.first().value("UseShortcut").toBool(), fromScript);
}

void TestZorAbstractShot::unavailableActionsKeepCaptureOpen_data()
{
    QTest::addColumn<int>("action");
    for (int action : {15})
        QTest::newRow(qPrintable(QString::number(action))) << action;
}

void TestZorAbstractShot::unavailableActionsKeepCaptureOpen()
{
    QFETCH(int, action);
    CountingShot shot;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not available"));
    shot.runAction(action);
    QCOMPARE(shot.exits, 0);
}

void TestZorAbstractShot::printEndsCaptureOnlyWhenPrinted_data()
{
    QTest::addColumn<bool>("accepted");
    QTest::newRow("accepted") << true;
    QTest::newRow("cancelled") << false;
}

// Print shows the print dialog on the selection; a printed page ends the
// capture, a cancelled dialog leaves it open for another action.
void TestZorAbstractShot::printEndsCaptureOnlyWhenPrinted()
{
    QFETCH(bool, accepted);
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("capture.pdf"));
    QString title;
    int asked = 0;
    SetPrintDialogRunner([&](QPrinter *printer, const QString &dialogTitle, QWidget *) {
        ++asked;
        title = dialogTitle;
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return accepted;
    });
    CountingShot shot;
    shot.runAction(ShotAction::Print);
    SetPrintDialogRunner({});
    QCOMPARE(asked, 1);
    QCOMPARE(title, QStringLiteral("Print ScreenShot"));
    QCOMPARE(shot.exits, accepted ? 1 : 0);
    QCOMPARE(QFileInfo::exists(pdf), accepted);
    if (accepted) {
        QVERIFY(QFileInfo(pdf).size() > 1000);
        return;
    }
    // The failure is reported (and has arrived before the next test looks).
    QVERIFY(waitForEvent("FeatureFailed"));
    QCOMPARE(events("FeatureFailed").at(0).value("reason").toString(), QStringLiteral("print_failed"));
    QCOMPARE(events("FeatureFailed").at(0).value("action").toString(), QStringLiteral("print"));
}

// The live window region ends the capture and hands its rectangle, not a
// picture, to the pin manager.
void TestZorAbstractShot::windowRegionGoesToPinManager()
{
    PinHandOver handed;
    PinWindowRoute::registerInstance(new FakePinRoute(&handed));
    CountingShot shot;
    shot.runAction(ShotAction::WinRoi);
    QCOMPARE(shot.exits, 1);
    QCOMPARE(handed.calls, 1);
    QCOMPARE(handed.windowRoi, QByteArray("-50,10,100,50"));
    QVERIFY(handed.image.isNull());
}

// "Image to Image" makes a pin and asks it for its translation layer;
// "Image to Text" opens the translation window, which outlives the capture.
void TestZorAbstractShot::translateByMode()
{
    auto *route = new TranslatingPinRoute;
    PinWindowRoute::registerInstance(route);
    const int mode = gSet.systemTranslationMode;
    gSet.systemTranslationMode = 2;
    {
        CountingShot shot;
        shot.runAction(ShotAction::Translate);
        QCOMPARE(route->translated.size(), 1);
        QCOMPARE(route->translated.first(), qMakePair(&route->pin, true));
        QCOMPARE(shot.exits, 1);
    }
    gSet.systemTranslationMode = 1;
    {
        CountingShot shot;
        shot.runAction(ShotAction::Translate);
        QCOMPARE(route->translated.size(), 1);
        QCOMPARE(shot.exits, 1);
        QWidget *window = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->windowTitle() == QLatin1String("Zorbel Translation") && widget->isVisible())
                window = widget;
        }
        QVERIFY(window);
        // Without OCR models here it shows its error page; that report is
        // this test's, not the next one's.
        QVERIFY(waitForEvent("FeatureFailed", 1));
        QCOMPARE(events("FeatureFailed").at(0).value("feature").toString(), QStringLiteral("translation"));
        const QPointer<QWidget> closing = window;
        window->close();
        ZOR_TRY_VERIFY(!closing || !closing->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    gSet.systemTranslationMode = mode;
}

void TestZorAbstractShot::qrCodeTextWithoutCodeEndsCapture()
{
    CountingShot shot;
    QGuiApplication::clipboard()->setText(QStringLiteral("old"));
    shot.runAction(14);
    QCOMPARE(shot.exits, 1);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("old"));
}

// The window list and the direct capture's rectangle speak device pixels:
// its title and process are of the window under it at any ratio (run once
// more at ratio 2).
void TestZorAbstractShot::directTitleIsOfTheWindowUnderIt()
{
    const QRect window(400, 40, 200, 100);
    UiElementFinderParams params;
    auto finder = std::make_unique<UiElementFinder>(params, nullptr, [window](QVector<quint64>) {
        return QList<WinRect>{WinRect{0, 42, QStringLiteral("Under"), QStringLiteral("Owner"), window}};
    });
    ScreenShotDirect shot(QRect(450, 60, 100, 60), std::move(finder));
    bool ok = false;
    QCOMPARE(shot.getPathVar("title", &ok), QStringLiteral("Under"));
    QCOMPARE(shot.getPathVar("process", &ok), QStringLiteral("Owner"));
}

// Run once more at pixel ratios 1.5 and 2 (_dpr15, _dpr2): a rectangle on
// device edges whole logical pixels do not hold is grabbed and handed over
// on exactly those pixels.
void TestZorAbstractShot::directCaptureHoldsItsDevicePixels_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QRect>("device");
    QTest::newRow("ratio 1") << 1.0 << QRect(161, 121, 603, 441);
    QTest::newRow("ratio 1.5") << 1.5 << QRect(161, 121, 603, 441);
    QTest::newRow("ratio 2") << 2.0 << QRect(161, 121, 603, 441);
}

void TestZorAbstractShot::directCaptureHoldsItsDevicePixels()
{
    QFETCH(double, ratio);
    QFETCH(QRect, device);
    if (!ZorTestScreens::installDevicePixelsAt(ratio))
        QSKIP("a row for another pixel ratio");
    const QImage whole = ZorScreenManager::instance()->grabScreenDeviceImage(QRect(), false);
    CountingShot shot(device);
    const QPixmap picture = shot.getRawPixmap(false);
    const ClipMetaData data = shot.getClipMetaData(picture);
    ZorTestScreens::installStandard();
    QCOMPARE(picture.size(), device.size());
    QCOMPARE(picture.toImage(), whole.copy(device));
    QCOMPARE(data.pasteDevicePos, device.topLeft());
}

void TestZorAbstractShot::directPathVariables()
{
    CountingShot one(QRect(10, 10, 1, 1));
    bool ok = false;
    QCOMPARE(one.getPathVar("width", &ok), QStringLiteral("1"));
    QVERIFY(ok);
    QCOMPARE(one.getPathVar("height", &ok), QStringLiteral("1"));
    QCOMPARE(one.getPathVar("process", &ok), QStringLiteral("Zorbel.exe"));
    QCOMPARE(one.getPathVar("title", &ok), QString());
    QVERIFY(ok);
    QCOMPARE(one.getPathVar("other", &ok), QString());
    QVERIFY(!ok);

    QTemporaryDir dir;
    QVERIFY(one.saveToPath(dir.filePath("same.png")));
    QVERIFY(one.saveToPath(dir.filePath("same.png")));
    QCOMPARE(filesIn(dir.path()), (QStringList{"same.png", "same_1.png"}));
}

void TestZorAbstractShot::directFailuresAreReported()
{
    QTemporaryDir dir;
    QVERIFY(makeFile(dir.filePath("file")));
    {
        CountingShot shot;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Folder could not be created"));
        QTest::ignoreMessage(QtWarningMsg, "[ScreenShotDirect::saveToPath] Image could not be saved");
        QVERIFY(!shot.saveToPath(dir.filePath("file/x.png")));
    }
    QVERIFY(waitForEvent("FeatureFailed", 1));
    QCOMPARE(events("FeatureFailed").at(0).value("reason").toString(), QStringLiteral("save_failed"));

    // Off every screen: the grab gives no image.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Grab returned no image"));
    CountingShot offDesktop(QRect(5000, 5000, 10, 10));
    QTest::ignoreMessage(QtWarningMsg, "[ScreenShotDirect::saveToPath] No image to save");
    QVERIFY(!offDesktop.saveToPath(dir.filePath("y.png")));
    offDesktop.runAction(ShotAction::Copy);
    QVERIFY(waitForEvent("FeatureFailed", 3));
    // The two reports travel as separate requests and may arrive in either order.
    QHash<QString, QString> reasonByAction;
    for (const QJsonObject &event : events("FeatureFailed").mid(1))
        reasonByAction.insert(event.value("action").toString(), event.value("reason").toString());
    QCOMPARE(reasonByAction.value(QStringLiteral("save")), QStringLiteral("image_export_failed"));
    QVERIFY(reasonByAction.contains(QStringLiteral("copy")));
    QVERIFY(filesIn(dir.path()) == QStringList{"file"});
    QCOMPARE(offDesktop.exits, 0);
}

QTEST_MAIN(TestZorAbstractShot)
#include "test_zorabstractshot.moc"
