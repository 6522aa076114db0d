// The playback window on the test desktop with a real recording folder:
// it opens playing from frame 0, the keys step and jump, Play starts at the
// trim start and the trim end stops there, releasing a narrowed range
// reports trimming once, the close question, and its look.

#include "screenplaybackframe.h"
#include "zorbel.h"
#include "zordialoganswer.h"
#include "zorplaybackexportdialog.h"
#include "zorplaybacksession.h"
#include "zorplaybacktimemap.h"
#include "zorplaybacktrackmanager.h"

#include "actionsbar.h"
#include "zorlocalstorage.h"
#include "zorlookcheck.h"
#include "zormovieconfig.h"
#include "zormsgbox.h"
#include "zorplaywidgets.h"
#include "zorsettledscreen.h"
#include "zorstyletheme.h"
#include "zortoastsmessage.h"
#include "zortesttime.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

void saveArtifact(const QImage &image, const QString &name)
{
    const QString dir = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QVERIFY(image.save(dir + QLatin1Char('/') + name));
}

} // namespace

class TestPlaybackWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void opensPlayingFromStart();
    void keysStepAndJump_data();
    void keysStepAndJump();
    void playStartsAtTrimStart();
    void trimReportedOncePerRelease();
    void unsupportedFormatBecomesMp4_data();
    void unsupportedFormatBecomesMp4();
    void closeAsksOnce();
    void names_data();
    void names();
    void looks_data();
    void looks();
    void panelsReadable_data();
    void panelsReadable();
    void exportDialogPages_data();
    void exportDialogPages();
    void exportDialogAutoExitToast();

private:
    ScreenPlaybackFrame *open(int frames);
    QTemporaryDir m_home;
    QTemporaryDir m_sessions;
    int m_count = 0;
};

void TestPlaybackWindow::initTestCase()
{
    LocalStorage.init(m_home.filePath(QStringLiteral("LocalStorage.data")));
}

void TestPlaybackWindow::init()
{
    gZorMovieConfig = ZorMovieConfig();
    LocalStorage.remove(QStringLiteral("Recording"));
}

ScreenPlaybackFrame *TestPlaybackWindow::open(int frames)
{
    const QString folder = m_sessions.filePath(QString::number(++m_count));
    ZorPlaybackSession::Layout layout;
    QVector<int> map;
    for (int i = 0; i < frames; ++i)
        map << int(qint64(i) * (layout.storedFrames - 1) / qMax(1, frames - 1));
    layout.map = map;
    layout.voice = false;
    if (!ZorPlaybackSession::write(folder, layout))
        return nullptr;
    auto *window = new ScreenPlaybackFrame(folder, QRect(QPoint(200, 150), layout.size), 2);
    if (!QTest::qWaitForWindowExposed(window))
        qWarning() << "The playback window was not exposed";
    return window;
}

void TestPlaybackWindow::opensPlayingFromStart()
{
    ScreenPlaybackFrame *window = open(30);
    QVERIFY(window);
    QCOMPARE(ScreenPlaybackWindow::getCurrentInstance(), window);
    QCOMPARE(window->trackManager()->playbackState(), ZorPlaybackTrackManager::Playing);
    QVERIFY(window->playButton()->isPlaying());
    QVERIFY(window->trackManager()->currentFrame() <= 2);
    QVERIFY(!window->framePixmap().isNull());
    ZOR_TRY_VERIFY(window->trackManager()->currentFrame() >= 3);
    delete window;
    QCOMPARE(ScreenPlaybackWindow::getCurrentInstance(), nullptr);
}

void TestPlaybackWindow::keysStepAndJump_data()
{
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("expected");
    QTest::newRow("End on 100") << 100 << int(Qt::Key_End) << 10 << 98;
    QTest::newRow("End on 2") << 2 << int(Qt::Key_End) << 1 << 0;
    QTest::newRow("Home") << 100 << int(Qt::Key_Home) << 50 << 0;
    QTest::newRow("Right before the last") << 100 << int(Qt::Key_Right) << 97 << 98;
    QTest::newRow("Left stops at 0") << 100 << int(Qt::Key_Left) << 0 << 0;
    QTest::newRow("Right") << 100 << int(Qt::Key_Right) << 40 << 41;
}

void TestPlaybackWindow::keysStepAndJump()
{
    QFETCH(int, frames);
    QFETCH(int, key);
    QFETCH(int, from);
    QFETCH(int, expected);
    std::unique_ptr<ScreenPlaybackFrame> window(open(frames));
    QVERIFY(window);
    ZorPlaybackTrackManager *manager = window->trackManager();
    manager->pause();
    manager->seekToFrame(from);
    window->activateWindow();
    ZOR_TRY_VERIFY(QApplication::activeWindow());
    QTest::keyClick(QApplication::activeWindow(), Qt::Key(key));
    QCOMPARE(manager->currentFrame(), expected);
    QCOMPARE(manager->playbackState(), ZorPlaybackTrackManager::Paused);

    // Under a modal box the keys do nothing.
    zorAnswerNextDialog([&](QDialog *dialog) {
        QTest::keyClick(dialog, Qt::Key_Home);
        QTest::keyClick(dialog, Qt::Key_Space);
        dialog->reject();
    });
    ZorMsgBox box(window.get());
    box.exec();
    QCOMPARE(manager->currentFrame(), expected);
    QCOMPARE(manager->playbackState(), ZorPlaybackTrackManager::Paused);
}

void TestPlaybackWindow::playStartsAtTrimStart()
{
    std::unique_ptr<ScreenPlaybackFrame> window(open(100)); // 10 s
    QVERIFY(window);
    ZorPlaybackTrackManager *manager = window->trackManager();
    PlayProgressBar *bar = window->progressBar();
    manager->pause();
    bar->setPlayRange(5000, 6000);
    const ZorPlaybackTimeMap map{manager->totalFrames(), manager->duration()};
    QCOMPARE(map.frameOfTime(5000), 50);
    manager->seekToFrame(55);
    emit window->playButton()->sigPlay(true);
    QCOMPARE(manager->currentFrame(), 50);
    // The trim end pauses and shows the trim start's frame.
    ZOR_TRY_COMPARE_WITH_TIMEOUT(manager->playbackState(), ZorPlaybackTrackManager::Paused, 15000);
    QCOMPARE(manager->currentFrame(), map.frameOfBoundary(5000));
    QVERIFY(!window->playButton()->isPlaying());
}

void TestPlaybackWindow::trimReportedOncePerRelease()
{
    std::unique_ptr<ScreenPlaybackFrame> window(open(100));
    QVERIFY(window);
    PlayProgressBar *bar = window->progressBar();
    bar->show();
    QSignalSpy used(Zorbel::instance(), &Zorbel::sigFeatureUsed);
    const int y = bar->height() / 2;
    // Drag the start handle a quarter in: reported once.
    const QPoint handle(bar->xOfTime(0) - 3, y);
    QTest::mousePress(bar, Qt::LeftButton, {}, handle);
    QTest::mouseMove(bar, QPoint(bar->xOfTime(2500), y));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(bar->xOfTime(2500), y));
    QVERIFY(bar->rangeStart() > 2000);
    QCOMPARE(window->trackManager()->playbackState(), ZorPlaybackTrackManager::Paused);
    QCOMPARE(used.count(), 1);
    QCOMPARE(used.first().first().toInt(), 26);
    const ZorPlaybackTimeMap map{100, window->trackManager()->duration()};
    QCOMPARE(window->trackManager()->currentFrame(), map.frameOfBoundary(bar->rangeStart()));
    // Back to the full range: nothing reported.
    const QPoint back(bar->xOfTime(bar->rangeStart()) - 3, y);
    QTest::mousePress(bar, Qt::LeftButton, {}, back);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(0, y));
    QCOMPARE(bar->rangeStart(), qint64(0));
    QCOMPARE(used.count(), 1);
}

void TestPlaybackWindow::unsupportedFormatBecomesMp4_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("kept");
    QTest::newRow("2") << 2 << 0;
    QTest::newRow("7") << 7 << 0;
    QTest::newRow("GIF stays") << 1 << 1;
    QTest::newRow("WebP stays") << 3 << 3;
}

void TestPlaybackWindow::unsupportedFormatBecomesMp4()
{
    QFETCH(int, format);
    QFETCH(int, kept);
    gZorMovieConfig.encodeFormat = format;
    std::unique_ptr<ScreenPlaybackFrame> window(open(10));
    QCOMPARE(gZorMovieConfig.encodeFormat, kept);
}

void TestPlaybackWindow::closeAsksOnce()
{
    ScreenPlaybackFrame *window = open(10);
    QPointer<ScreenPlaybackFrame> guard(window);
    QString title;
    zorAnswerNextDialog([&](QDialog *dialog) {
        auto *box = qobject_cast<ZorMsgBox *>(dialog);
        title = box->windowTitle();
        box->setNotAskAgainChecked(true);
        box->done(1);
    });
    window->closePlaybackWindow();
    ZOR_TRY_VERIFY(!guard);
    QVERIFY(LocalStorage.get(QStringLiteral("Recording.PlaybackCloseNoAskAgain"), false).toBool());
    // The next window closes without asking.
    window = open(10);
    guard = window;
    window->closePlaybackWindow();
    ZOR_TRY_VERIFY(!guard);
}

void TestPlaybackWindow::names_data()
{
    QTest::addColumn<QString>("manual");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("copyName");
    QTest::addColumn<QString>("quickTemplate");
    QTest::newRow("png template, mp4") << "Zorbel_$yyyy$.png" << "mp4" << "Zorbel_$yyyy$.mp4" << "/d/Zorbel_$yyyy$.mp4";
    QTest::newRow("no dot, gif") << "Zorbel_$yyyy$" << "gif" << "Zorbel_$yyyy$.gif" << "/d/Zorbel_$yyyy$.gif";
    QTest::newRow("two dots, webp") << "my.shot.png" << "webp" << "my.shot.webp" << "/d/my.shot.webp";
}

void TestPlaybackWindow::names()
{
    QFETCH(QString, manual);
    QFETCH(QString, suffix);
    QFETCH(QString, copyName);
    QFETCH(QString, quickTemplate);
    QCOMPARE(ScreenPlaybackFrame::copyFileName(manual, suffix), copyName);
    QCOMPARE(ScreenPlaybackFrame::quickSaveTemplate(QStringLiteral("/d/") + manual, suffix), quickTemplate);
    QCOMPARE(ScreenPlaybackFrame::saveFilter(suffix == "gif" ? 1 : suffix == "webp" ? 3 : 0),
             QStringLiteral("%1 (*.%2)").arg(suffix == "webp" ? "WEBP" : suffix.toUpper(), suffix));
}

void TestPlaybackWindow::looks_data()
{
    QTest::addColumn<int>("theme");
    QTest::newRow("light") << int(ZorStyleTheme::Light);
    QTest::newRow("dark") << int(ZorStyleTheme::Dark);
}

void TestPlaybackWindow::looks()
{
    QFETCH(int, theme);
    ZorStyleTheme::instance()->setThemeMode(ZorStyleTheme::ThemeMode(theme));
    gZorMovieConfig.showProgress = true;
    gZorMovieConfig.progressSize = 16;
    std::unique_ptr<ScreenPlaybackFrame> window(open(100));
    QVERIFY(window);
    window->trackManager()->pause();
    window->progressBar()->setPlayRange(2000, 8000);
    // The seek decodes and paints the frame before it returns.
    window->trackManager()->seekToFrame(40);
    const QString name = QTest::currentDataTag();
    saveArtifact(window->framePixmap().toImage(), QStringLiteral("playback-frame-%1.png").arg(name));
    QVERIFY(window->actionsBar);
    QVERIFY(QTest::qWaitForWindowExposed(window->actionsBar, zorTestCeiling(kZorTestWaitMs)));
    saveArtifact(window->actionsBar->grab().toImage(), QStringLiteral("playback-bar-%1.png").arg(name));
    // The window with its bar, as the desktop shows it once painted.
    const QRect both = window->frameGeometry().united(window->actionsBar->frameGeometry()).adjusted(-8, -8, 8, 8);
    saveArtifact(zorSettledScreen(both, [](const QImage &) { return true; }),
                 QStringLiteral("playback-window-%1.png").arg(name));
}

void TestPlaybackWindow::panelsReadable_data()
{
    looks_data();
}

// Each control's panel on the bar (audio, mouse, keys, progress, format), as
// it opens: every label reads against the panel behind it.
void TestPlaybackWindow::panelsReadable()
{
    QFETCH(int, theme);
    ZorStyleTheme::instance()->setThemeMode(ZorStyleTheme::ThemeMode(theme));
    std::unique_ptr<ScreenPlaybackFrame> window(open(10));
    QVERIFY(window);
    window->trackManager()->pause();
    ZOR_TRY_VERIFY(window->actionsBar->isVisible());
    const QList<ZorPlayPopupLabel *> controls = window->actionsBar->findChildren<ZorPlayPopupLabel *>();
    QVERIFY(!controls.isEmpty());
    QStringList faults;
    for (ZorPlayPopupLabel *control : controls) {
        if (!control->isVisible())
            continue;
        QTest::mouseClick(control, Qt::LeftButton);
        QFrame *panel = control->popup();
        ZOR_TRY_VERIFY(panel->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(panel, zorTestCeiling(kZorTestWaitMs)));
        const QImage shown = panel->grab().toImage().convertToFormat(QImage::Format_RGB32);
        saveArtifact(shown, QStringLiteral("playback-panel-%1-%2.png").arg(control->objectName(), QTest::currentDataTag()));
        for (QLabel *label : panel->findChildren<QLabel *>()) {
            if (!label->isVisible() || label->text().isEmpty())
                continue;
            const QRect area(label->mapTo(panel, QPoint()), label->size());
            // The panel's colour beside the label, and the label's own pixel
            // that stands out most from it.
            const QColor behind = shown.pixelColor(qMax(0, area.left() - 2), area.center().y());
            const QColor text = ZorLookCheck::mostDistinct(shown, behind, area);
            const double ratio = ZorLookCheck::contrast(text, behind);
            if (ratio < 4.5)
                faults << QStringLiteral("%1 \"%2\": %3 on %4 (%5:1)")
                              .arg(control->objectName(), label->text(), text.name(), behind.name())
                              .arg(ratio, 0, 'f', 2);
        }
        panel->hide();
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
}

void TestPlaybackWindow::exportDialogPages_data()
{
    looks_data();
}

// Both pages of the export's progress, and Escape, which neither cancels nor
// closes: the export goes on, and the finished page waits for its buttons.
void TestPlaybackWindow::exportDialogPages()
{
    QFETCH(int, theme);
    ZorStyleTheme::instance()->setThemeMode(ZorStyleTheme::ThemeMode(theme));
    std::unique_ptr<ScreenPlaybackFrame> window(open(10));
    QVERIFY(window);
    window->trackManager()->pause();
    QTemporaryDir out;
    ExportParams params;
    params.format = 1; // GIF
    params.fps = 10;
    params.outputPath = out.filePath(QStringLiteral("clip.gif"));
    params.trackManager = window->trackManager();
    params.showCompletion = true;
    ZorPlaybackExportDialog dialog(params, window.get());
    const QString name = QTest::currentDataTag();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    saveArtifact(dialog.grab().toImage(), QStringLiteral("playback-export-progress-%1.png").arg(name));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(dialog.isVisible());
    dialog.hide();

    bool escapeIgnored = false;
    QTimer::singleShot(0, &dialog, [&] {
        // Escape while exporting is the first thing the dialog sees.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        escapeIgnored = dialog.isVisible();
    });
    // Once the finished page shows: Escape leaves it up, Complete ends it.
    bool finishedPageStayed = false;
    QString savedText;
    bool openFolderShown = false;
    QTimer finished;
    finished.setInterval(50);
    connect(&finished, &QTimer::timeout, &dialog, [&] {
        if (dialog.findChild<QStackedWidget *>()->currentIndex() != 1 || !dialog.isVisible())
            return;
        finished.stop();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        finishedPageStayed = dialog.isVisible();
        if (auto *saved = dialog.findChild<QLabel *>(QStringLiteral("lblSavedPath")))
            savedText = saved->text();
        auto *openFolder = dialog.findChild<QPushButton *>(QStringLiteral("btnOpenFolder"));
        openFolderShown = openFolder && openFolder->isVisible();
        saveArtifact(dialog.grab().toImage(), QStringLiteral("playback-export-complete-%1.png").arg(name));
        dialog.findChild<QPushButton *>(QStringLiteral("btnComplete"))->click();
    });
    finished.start();
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QVERIFY(escapeIgnored);
    QVERIFY(finishedPageStayed);
    // The finished page names the file and offers its folder.
    QVERIFY2(savedText.contains(QDir::toNativeSeparators(params.outputPath)), qPrintable(savedText));
    QVERIFY(openFolderShown);
    QVERIFY(dialog.failure().isEmpty());
    QVERIFY(!dialog.exitRecordRequested());
    QVERIFY(QFileInfo(params.outputPath).size() > 0);
}

void TestPlaybackWindow::exportDialogAutoExitToast()
{
    std::unique_ptr<ScreenPlaybackFrame> window(open(10));
    QVERIFY(window);
    window->trackManager()->pause();
    QTemporaryDir out;
    ExportParams params;
    params.format = 1;
    params.fps = 10;
    params.outputPath = out.filePath(QStringLiteral("clip.gif"));
    params.trackManager = window->trackManager();
    params.showCompletion = true;
    params.autoExit = true;
    ZorPlaybackExportDialog dialog(params, window.get());
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QVERIFY(dialog.exitRecordRequested());
    // The finished export says so for three seconds instead of its page.
    ZorToastsMessage *toast = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        auto *candidate = qobject_cast<ZorToastsMessage *>(top);
        if (candidate && candidate->messageLabel()->text() == QStringLiteral("Encoding completed."))
            toast = candidate;
    }
    QVERIFY(toast);
    bool threeSeconds = false;
    for (QTimer *timer : toast->findChildren<QTimer *>())
        threeSeconds = threeSeconds || timer->interval() == 3000;
    QVERIFY(threeSeconds);
}

QTEST_MAIN(TestPlaybackWindow)
#include "test_playbackwindow.moc"
