// The update window in each state of the update manager, driven through the
// manager with a local update service and the real download manager.

#include "upgradeteststand.h"

#include "updatewindow.h"
#include "zoreventloopstallprobe.h"
#include "zorhostilerichtext.h"
#include "zorrichtextbudget.h"
#include "zorstartedprogram.h"
#include "zortesttime.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>

namespace {

QString artifactsFolder()
{
    const QByteArray folder = qgetenv("ZORBEL_TEST_ARTIFACTS");
    const QString path = folder.isEmpty() ? QDir::temp().filePath(QStringLiteral("zorbel-test-artifacts"))
                                          : QString::fromLocal8Bit(folder);
    QDir().mkpath(path);
    return path;
}

} // namespace

// Receives the pages the window opens instead of a browser.
class PageRecorder : public QObject
{
    Q_OBJECT
public:
    QStringList pages;
public slots:
    void open(const QUrl &url) { pages << url.toString(); }
};

class TestUpdateWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void showsBetaUpdateWithNotes();
    void foundByTheCheckShowsWithoutTheKeyboard();
    void downloadStartedHereInstallsAtTheEnd();
    void failedDownloadOffersManualPage_data();
    void failedDownloadOffersManualPage();
    void downloadedArchiveGoesStraightToInstall();
    void automaticDownloadShowsNoFinishedBox();
    void cancelDuringDownloadCancelsPlan();
    void planCancelledElsewhereHidesWindow();
    void skipRemembersVersion();
    void notesKeepTheirLineBreaks();
    void notesOverTheRichTextBudgetShowPlain_data();
    void notesOverTheRichTextBudgetShowPlain();
    void aCopyThatIsNotInstalledOffersNoUpdate();

private:
    UpdateWindow *popUp(int mode, const QJsonObject &entry);
    QPushButton *button(const char *name) const;
    bool visible(const char *name) const;

    UpgradeTestStand m_stand;
    PageRecorder m_pages;
    int m_mode = 2;
    int m_channel = 0;
};

void TestUpdateWindow::initTestCase()
{
    UpgradeTestStand::prepareProcess();
    QVERIFY(m_stand.start());
    ZorStartedProgram::setUrlOpenerForTests([this](const QUrl &url) {
        m_pages.open(url);
        return true;
    });
}

void TestUpdateWindow::init()
{
    m_stand.boxes.clear();
    m_stand.boxAnswer = QMessageBox::No;
    m_pages.pages.clear();
    // An installed copy whose installer can never start: a hand-over fails visibly.
    UpgradeTestStand::useInstalledCopy();
}

void TestUpdateWindow::cleanup()
{
    UpgradeTestStand::reset();
}

UpdateWindow *TestUpdateWindow::popUp(int mode, const QJsonObject &entry)
{
    m_mode = mode;
    ZorUpgrade *manager = ZorUpgrade::getInstance();
    manager->init({&m_mode, &m_channel, nullptr});
    manager->onHasNewVersionInfo(QJsonDocument(QJsonArray{entry}).toJson());
    manager->popupUpgradeDialog();
    return manager->updateWindow();
}

QPushButton *TestUpdateWindow::button(const char *name) const
{
    UpdateWindow *window = ZorUpgrade::getInstance()->updateWindow();
    return window ? window->findChild<QPushButton *>(QLatin1String(name)) : nullptr;
}

bool TestUpdateWindow::visible(const char *name) const
{
    UpdateWindow *window = ZorUpgrade::getInstance()->updateWindow();
    QWidget *widget = window ? window->findChild<QWidget *>(QLatin1String(name)) : nullptr;
    return widget && widget->isVisible();
}

void TestUpdateWindow::showsBetaUpdateWithNotes()
{
    const QJsonObject entry = m_stand.entry(
        QStringLiteral("2.1.0"), "archive",
        {{"type", 1},
         {"desc", "## What's new\n\n- **Scrolling capture** keeps the page header once\n"
                  "- Pins remember their *opacity*\n\n### Fixed\n\n1. A crash when a screen was unplugged\n"
                  "2. Text recognition on tall images\n\nSee `zorbel --help` for the new switches."}});
    UpdateWindow *window = popUp(2, entry);
    QVERIFY(window);
    QCOMPARE(window->objectName(), QStringLiteral("UpdateDialog"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Zorbel Update"));
    QCOMPARE(window->findChild<QLabel *>(QStringLiteral("lblNewVersion"))->text(),
             QStringLiteral("New Version: 2.1.0(Beta)"));
    QCOMPARE(window->findChild<QLabel *>(QStringLiteral("lblOldVersion"))->text(), QStringLiteral("Version: 1.0.0"));
    const QString notes = window->findChild<QTextEdit *>(QStringLiteral("edtVersionDesc"))->toPlainText();
    QVERIFY2(notes.startsWith(QStringLiteral("What's new")) && !notes.contains(QLatin1Char('#')), qPrintable(notes));
    QCOMPARE(button("btnUpdate")->text(), QStringLiteral("Download Update"));
    QVERIFY(visible("btnUpdate") && visible("btnUpdateLater") && visible("btnSkipVersion"));
    QVERIFY(!visible("pgDownload") && !visible("btnCancelUpdate"));
    QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(window->windowModality(), Qt::NonModal);

    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QString png = QDir(artifactsFolder()).filePath(QStringLiteral("updatewindow-beta.png"));
    QVERIFY(window->grab().save(png));

    // An ordinary release has no "(Beta)"; showing again refreshes the window.
    QJsonObject release = entry;
    release.insert(QStringLiteral("type"), 0);
    ZorUpgrade::getInstance()->onHasNewVersionInfo(QJsonDocument(QJsonArray{release}).toJson());
    QCOMPARE(ZorUpgrade::getInstance()->updateWindow(), window);
    QCOMPARE(window->findChild<QLabel *>(QStringLiteral("lblNewVersion"))->text(),
             QStringLiteral("New Version: 2.1.0"));

    QTest::mouseClick(button("btnDetails"), Qt::LeftButton);
    QCOMPARE(m_pages.pages, QStringList{"https://zorbel.example/download"});
    QTest::mouseClick(button("btnUpdateLater"), Qt::LeftButton);
    ZOR_TRY_VERIFY(!ZorUpgrade::getInstance()->updateWindow());
    QCOMPARE(ZorUpgrade::getInstance()->state(), ZorUpgrade::UpdateAvailable);
}

// An update the check found by itself is shown without activation, so it
// takes no keys from what the user types into; opened by the user, the same
// window takes the keyboard.
void TestUpdateWindow::foundByTheCheckShowsWithoutTheKeyboard()
{
    m_mode = 2;
    ZorUpgrade *manager = ZorUpgrade::getInstance();
    manager->init({&m_mode, &m_channel, nullptr});
    manager->onHasNewVersionInfo(
        QJsonDocument(QJsonArray{m_stand.entry(QStringLiteral("2.0.0"), "archive")}).toJson());
    UpdateWindow *window = manager->updateWindow();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QVERIFY2(window->testAttribute(Qt::WA_ShowWithoutActivating), "shown on its own, it took the keyboard");
    manager->popupUpgradeDialog();
    QCOMPARE(manager->updateWindow(), window);
    QVERIFY(!window->testAttribute(Qt::WA_ShowWithoutActivating));
    QTest::mouseClick(button("btnUpdateLater"), Qt::LeftButton);
    ZOR_TRY_VERIFY(!manager->updateWindow());
}

void TestUpdateWindow::downloadStartedHereInstallsAtTheEnd()
{
    QVERIFY(popUp(2, m_stand.entry(QStringLiteral("2.0.0"), QByteArray(300000, 'a'))));
    QTest::mouseClick(button("btnUpdate"), Qt::LeftButton);
    QCOMPARE(ZorUpgrade::getInstance()->state(), ZorUpgrade::Downloading);
    QVERIFY(visible("pgDownload") && visible("btnCancelUpdate"));
    QVERIFY(!visible("btnUpdate") && !visible("btnUpdateLater") && !visible("btnSkipVersion"));
    const QString png = QDir(artifactsFolder()).filePath(QStringLiteral("updatewindow-downloading.png"));
    QVERIFY(ZorUpgrade::getInstance()->updateWindow()->grab().save(png));

    // Finished: the box announces the restart, then the hand-over fails here.
    ZOR_TRY_COMPARE_WITH_TIMEOUT(m_stand.boxes.size(), 2, 10000);
    QCOMPARE(m_stand.boxes.at(0), QStringLiteral("Download finished|Zorbel will be temporarily closed for software updates"));
    QCOMPARE(m_stand.boxes.at(1), QStringLiteral("Update failed|Failed to start the software update. Please try again."));
    QCOMPARE(ZorUpgrade::getInstance()->state(), ZorUpgrade::Downloaded);
    QVERIFY(visible("btnUpdate") && !visible("pgDownload") && !visible("btnCancelUpdate"));
    QVERIFY(!ZorUpgrade::getInstance()->updateWindow()->userStartedUpgrade());
}

void TestUpdateWindow::failedDownloadOffersManualPage_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("website");
    QTest::addColumn<QStringList>("opened");
    QTest::newRow("yes") << int(QMessageBox::Yes) << "https://zorbel.example/download"
                         << QStringList{"https://zorbel.example/download"};
    QTest::newRow("no") << int(QMessageBox::No) << "https://zorbel.example/download" << QStringList();
    QTest::newRow("yes, page not https") << int(QMessageBox::Yes) << "http://zorbel.example/download" << QStringList();
}

void TestUpdateWindow::failedDownloadOffersManualPage()
{
    QFETCH(int, answer);
    QFETCH(QString, website);
    QFETCH(QStringList, opened);
    QJsonObject entry = m_stand.entry(QStringLiteral("2.0.0"), "archive");
    entry.insert(QStringLiteral("direct_url"), QJsonArray{m_stand.server.url(QStringLiteral("/missing.zip"))});
    entry.insert(QStringLiteral("down_website"), website);
    QVERIFY(popUp(2, entry));
    m_stand.boxAnswer = QMessageBox::StandardButton(answer);
    QTest::mouseClick(button("btnUpdate"), Qt::LeftButton);
    ZOR_TRY_COMPARE_WITH_TIMEOUT(m_stand.boxes.size(), 1, 10000);
    QVERIFY2(m_stand.boxes.first().startsWith(QStringLiteral("Download failed|"))
                 && m_stand.boxes.first().endsWith(QStringLiteral("\nWhether to open the page for manual download.")),
             qPrintable(m_stand.boxes.first()));
    QCOMPARE(m_pages.pages, opened);
    QCOMPARE(ZorUpgrade::getInstance()->state(), ZorUpgrade::Failed);
    QVERIFY(visible("btnUpdate") && button("btnUpdate")->isEnabled() && !visible("pgDownload"));
}

void TestUpdateWindow::downloadedArchiveGoesStraightToInstall()
{
    // Downloaded automatically and planned; then the user opens the window.
    ZorUpgrade *manager = ZorUpgrade::getInstance();
    QSignalSpy ready(manager, &ZorUpgrade::sigUpgradeFileReady);
    QVERIFY(popUp(1, m_stand.entry(QStringLiteral("2.0.0"), "archive")));
    QVERIFY(ready.wait(zorTestCeiling(10000)));
    QCOMPARE(manager->state(), ZorUpgrade::ScheduledForRestart);
    QTest::mouseClick(button("btnUpdate"), Qt::LeftButton);
    QCOMPARE(m_stand.boxes, QStringList{"Update failed|Failed to start the software update. Please try again."});
    QVERIFY(!visible("pgDownload"));
    QCOMPARE(manager->state(), ZorUpgrade::ScheduledForRestart);
}

void TestUpdateWindow::automaticDownloadShowsNoFinishedBox()
{
    ZorUpgrade *manager = ZorUpgrade::getInstance();
    QSignalSpy ready(manager, &ZorUpgrade::sigUpgradeFileReady);
    QVERIFY(popUp(1, m_stand.entry(QStringLiteral("2.0.0"), "archive")));
    QVERIFY(ready.wait(zorTestCeiling(10000)));
    // A pause: no finished box follows the ready file.
    zorTestPause(50);
    QCOMPARE(m_stand.boxes, QStringList());
    QVERIFY(manager->updateWindow()->isVisible());
}

void TestUpdateWindow::cancelDuringDownloadCancelsPlan()
{
    QVERIFY(popUp(2, m_stand.entry(QStringLiteral("2.0.0"), QByteArray(100000, 'a'))));
    m_stand.stallDownloads = true; // the download never finishes
    QTest::mouseClick(button("btnUpdate"), Qt::LeftButton);
    QCOMPARE(ZorUpgrade::getInstance()->state(), ZorUpgrade::Downloading);
    QTest::mouseClick(button("btnCancelUpdate"), Qt::LeftButton);
    ZOR_TRY_VERIFY(!ZorUpgrade::getInstance()->updateWindow());
    QCOMPARE(ZorUpgrade::getInstance()->state(), ZorUpgrade::Idle);
    QVERIFY(!ZorUpgrade::getInstance()->downloadItem());
    m_stand.stallDownloads = false;
}

void TestUpdateWindow::planCancelledElsewhereHidesWindow()
{
    UpdateWindow *window = popUp(2, m_stand.entry(QStringLiteral("2.0.0"), "archive"));
    QTest::mouseClick(button("btnUpdate"), Qt::LeftButton);
    ZorUpgrade::getInstance()->cancelUpgradePlan();
    QVERIFY(!window->isVisible());
    QVERIFY(!window->userStartedUpgrade());
    window->show();
    QVERIFY(visible("btnUpdate") && !visible("btnCancelUpdate") && !visible("pgDownload"));
}

void TestUpdateWindow::skipRemembersVersion()
{
    QVERIFY(popUp(2, m_stand.entry(QStringLiteral("2.0.0"), "archive")));
    QTest::mouseClick(button("btnSkipVersion"), Qt::LeftButton);
    ZOR_TRY_VERIFY(!ZorUpgrade::getInstance()->updateWindow());
    QCOMPARE(LocalStorage.get(QString::fromLatin1(ZorUpgradeInternal::kSkipUpgradeVersion)).toString(),
             QStringLiteral("2.0.0"));
    QCOMPARE(ZorUpgrade::getInstance()->state(), ZorUpgrade::Idle);
}

void TestUpdateWindow::notesKeepTheirLineBreaks()
{
    UpdateWindow *window = popUp(2, m_stand.entry(QStringLiteral("2.0.0"), "archive",
                                                  {{"desc", "Faster captures\nPins keep their place\n\nThanks!"}}));
    QVERIFY(window);
    QCOMPARE(window->findChild<QTextEdit *>(QStringLiteral("edtVersionDesc"))->toPlainText(),
             QStringLiteral("Faster captures\nPins keep their place\nThanks!"));
}

void TestUpdateWindow::notesOverTheRichTextBudgetShowPlain_data()
{
    QTest::addColumn<QString>("notes");
    QTest::addColumn<bool>("keptRich");
    for (const ZorHostileRichText &value : zorHostileRichTexts())
        QTest::newRow(value.name) << value.text << value.keptRich;
}

// Notes from the update service that Qt's readers would take seconds to lay
// out show as plain text, with a word; the window comes up at once either way.
void TestUpdateWindow::notesOverTheRichTextBudgetShowPlain()
{
    QFETCH(QString, notes);
    QFETCH(bool, keptRich);
    ZorHostileTextShowing showing;
    UpdateWindow *window = popUp(2, m_stand.entry(QStringLiteral("2.0.0"), "archive", {{"desc", notes}}));
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->grab();
    const QString fault = showing.fault(QStringLiteral("the notes of %1 characters").arg(notes.size()));
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    // Places to wrap the long runs of the shown text are not part of it.
    const QString text =
        window->findChild<QTextEdit *>(QStringLiteral("edtVersionDesc"))->toPlainText().remove(QChar(0x200B));
    const QString word = QStringLiteral("These notes are too long or too deeply nested to show formatted; "
                                        "here they are as plain text.");
    if (keptRich) {
        QVERIFY2(!text.contains(QStringLiteral("**")) && !text.contains(QStringLiteral("<b>")), qPrintable(text));
        QVERIFY(!text.startsWith(word));
    } else {
        QVERIFY2(text.startsWith(word), qPrintable(text.left(200)));
        QVERIFY(text.size() <= word.size() + 2 + 256 * 1024 + 1);
        // Marks beyond the budget's on one character are left out of what shows.
        QVERIFY(text.contains(ZorRichTextBudget::withFewMarks(notes.left(100))));
    }
}

// A copy run from where it was built (or installed by a package manager) has
// no manifest: the update cannot be installed from here, so neither the
// download nor the restart is offered, and the window says why.
void TestUpdateWindow::aCopyThatIsNotInstalledOffersNoUpdate()
{
    ZorUpgradeInternal::SetHandOverLocator([] {
        return ZorUpgradeInternal::HandOverPaths{QStringLiteral("/nonexistent/ZorbelAuxiliary"), QString()};
    });
    UpdateWindow *window = popUp(2, m_stand.entry(QStringLiteral("2.0.0"), "archive"));
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(!visible("btnUpdate"));
    QVERIFY(visible("lblNotInstalled"));
    QCOMPARE(window->findChild<QLabel *>(QStringLiteral("lblNotInstalled"))->text(),
             QStringLiteral("This copy is not installed; update it the way you installed it"));
    QVERIFY(visible("btnDetails") && visible("btnSkipVersion"));
    const QString png = QDir(artifactsFolder()).filePath(QStringLiteral("updatewindow-not-installed.png"));
    QVERIFY(window->grab().save(png));

    // In the automatic mode nothing is downloaded or planned for a restart.
    window->close();
    ZOR_TRY_VERIFY(!ZorUpgrade::getInstance()->updateWindow());
    m_mode = 1;
    ZorUpgrade::getInstance()->onHasNewVersionInfo(
        QJsonDocument(QJsonArray{m_stand.entry(QStringLiteral("2.0.1"), "archive")}).toJson());
    // A pause: no download starts and no box comes.
    zorTestPause(300);
    QVERIFY(ZorUpgrade::getInstance()->state() != ZorUpgrade::Downloading);
    QVERIFY(!ZorUpgrade::getInstance()->isRestartToUpdateAvailable());
    QVERIFY(m_stand.boxes.isEmpty());
}

QTEST_MAIN(TestUpdateWindow)
#include "test_updatewindow.moc"
