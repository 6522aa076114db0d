// The built program in a fresh home folder: it starts, logs in the log
// file's format without private text, and a SIGTERM ends it cleanly with
// the local store saved. It logs the registration slots nobody filled, runs
// a script file a second start names relative to its own folder, keeps a
// second program off its data folder, and idles without a GL driver mapped.

#include "zortesthttpserver.h"
#include "zortesttime.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

QProcessEnvironment programEnvironment(const QTemporaryDir &home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    // Statistics go nowhere: a closed local port.
    const QString closed = QStringLiteral("http://127.0.0.1:%1").arg(ZorTestHttpServer::closedPort());
    environment.insert(QStringLiteral("ZORBEL_STAT_CN_URL"), closed);
    environment.insert(QStringLiteral("ZORBEL_STAT_INTL_URL"), closed);
    environment.insert(QStringLiteral("ZORBEL_UPDATE_URL"), closed);
    // A runtime folder of its own, so no other running Zorbel takes the start.
    QDir(home.path()).mkdir(QStringLiteral("runtime"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
    return environment;
}

QString logPath(const QTemporaryDir &home)
{
    return home.filePath(QStringLiteral("data/Zorbel/zorbel.log"));
}

QString readLog(const QTemporaryDir &home)
{
    QFile log(logPath(home));
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

// Up once the delayed start has run its last step.
bool startUpFinished(const QTemporaryDir &home)
{
    return readLog(home).contains(QStringLiteral("[Zorbel::startup] settings owner slots filled"));
}

void startProgram(QProcess &zorbel, const QTemporaryDir &home, const QString &folder = QString())
{
    zorbel.setProcessEnvironment(programEnvironment(home));
    zorbel.setProcessChannelMode(QProcess::MergedChannels);
    if (!folder.isEmpty())
        zorbel.setWorkingDirectory(folder);
    zorbel.start(QStringLiteral(ZORBEL_BINARY), {});
    QVERIFY(zorbel.waitForStarted(zorTestCeiling(5000)));
    ZOR_TRY_VERIFY_WITH_TIMEOUT(startUpFinished(home), 20000);
}

void stopProgram(QProcess &zorbel)
{
    if (zorbel.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(zorbel.processId()), SIGTERM);
    if (!zorbel.waitForFinished(zorTestCeiling(10000)))
        zorbel.kill();
}

// The slots the shipped program fills today. A later change that leaves
// one of them empty has cut a feature off; one that fills a new slot adds
// its name here.
const QStringList kFilledShellSlots{
    QStringLiteral("addGlobalActions"), QStringLiteral("addPinMenus"), QStringLiteral("areShortcutsSuspended"), QStringLiteral("conflictShortcutList"),
    QStringLiteral("createTutorial"), QStringLiteral("deleteCommandObject"), QStringLiteral("desktopBarDisplayChanged"),
    QStringLiteral("executePendingScript"), QStringLiteral("fetchUserInfo"), QStringLiteral("startSettingsSync"),
    QStringLiteral("handleArguments"), QStringLiteral("hasLongShotWidget"), QStringLiteral("initAccount"),
    QStringLiteral("initCommandRoad"), QStringLiteral("initImageFormats"), QStringLiteral("initOcrLanguages"),
    QStringLiteral("initSettings"), QStringLiteral("settleFontSettings"),
    QStringLiteral("initTranslationLanguages"), QStringLiteral("isFirstRun"),
    QStringLiteral("ocrRecognitionModel"), QStringLiteral("onUrlHandler"), QStringLiteral("openConfigurationWindow"), QStringLiteral("openPinDatabase"),
    QStringLiteral("prepareRecordingRecovery"), QStringLiteral("promptRecordingRecovery"), QStringLiteral("quit"),
    QStringLiteral("refreshDesktopBar"), QStringLiteral("registerUrlScheme"),
    QStringLiteral("releaseInstanceChannel"), QStringLiteral("restorePins"), QStringLiteral("retranslateGlobalActions"),
    QStringLiteral("runTrayAction"), QStringLiteral("savePinPicturesElsewhere"), QStringLiteral("setShortcutsDisabled"),
    QStringLiteral("showClearRecordDialog"), QStringLiteral("unsavedPinChanges"),
    QStringLiteral("showTutorialOnFirstRun"),
    QStringLiteral("shutdownOcr"),
};
const QStringList kFilledSettingsOwners{
    QStringLiteral("aboutPageWidget"), QStringLiteral("accountPageWidget"), QStringLiteral("applyPinDesktopPlacement"),
    QStringLiteral("applyProxy"),
    QStringLiteral("builtInShortcutText"), QStringLiteral("loadLegacyBuiltInShortcuts"),
    QStringLiteral("resetShortcutsAndActions"),
    QStringLiteral("createPinManager"), QStringLiteral("createShortcutManagers"), QStringLiteral("desktopToolBarChanged"),
    QStringLiteral("initAnnotationConfig"), QStringLiteral("initDesktopBarConfig"),
    QStringLiteral("initPresetShotRects"), QStringLiteral("initShotBtnActionInfoConf"),
    QStringLiteral("migrateLegacyPresetShotRects"), QStringLiteral("removeOldPinWindowRecord"),
    QStringLiteral("pinGroupsAfterConfLoad"), QStringLiteral("refreshPinGroupColor"), QStringLiteral("refreshAllPinTitle"),
    QStringLiteral("refreshPinBorderColors"), QStringLiteral("refreshTextPinStyle"),
    QStringLiteral("loadLegacyGlobalActions"), QStringLiteral("refreshGlobalMouse"), QStringLiteral("refreshSystemTrayIcon"), QStringLiteral("refreshThemeColor"),
    QStringLiteral("refreshTranslationModeVisible"),
    QStringLiteral("refreshThemeFont"), QStringLiteral("refreshThemeMode"), QStringLiteral("resetSerialGlobalCounter"),
    QStringLiteral("setAutoRun"), QStringLiteral("upgradeModeChanged"), QStringLiteral("upgradeTypeChanged"),
};

} // namespace

class TestZorbelProcess : public QObject
{
    Q_OBJECT
private slots:
    void terminateEndsCleanly_data();
    void terminateEndsCleanly();
    void emptySlotsAreLogged_data();
    void emptySlotsAreLogged();
    void secondStartRunsRelativeScriptFile();
    void secondStartReportsScriptErrors_data();
    void secondStartReportsScriptErrors();
    void oneProgramPerDataFolder_data();
    void oneProgramPerDataFolder();
    void idleProgramMapsNoGlDriver();
    void startedProgramHandlesItsLinks();
};

void TestZorbelProcess::terminateEndsCleanly_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void TestZorbelProcess::terminateEndsCleanly()
{
    QFETCH(int, signalNumber);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString root = home.filePath(QStringLiteral("data/Zorbel"));
    QProcess zorbel;
    startProgram(zorbel, home);
    const QString logPath = root + QStringLiteral("/zorbel.log");
    ::kill(pid_t(zorbel.processId()), signalNumber);
    QVERIFY(zorbel.waitForFinished(zorTestCeiling(10000)));
    QCOMPARE(zorbel.exitStatus(), QProcess::NormalExit);
    QCOMPARE(zorbel.exitCode(), 0);
    QVERIFY(QFile::exists(root + QStringLiteral("/LocalStorage.data")));

    QFile log(logPath);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    const QRegularExpression line(QStringLiteral(
        "^\\[\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3}\\] \\[[0-9.]+\\] \\[(info|warning|error)\\] Qt: "));
    int lines = 0;
    for (const QString &entry : text.split(QLatin1Char('\n'))) {
        if (entry.startsWith(QLatin1Char('[')) && entry.size() > 1 && entry.at(1).isDigit()) {
            QVERIFY2(line.match(entry).hasMatch(), qPrintable(entry));
            ++lines;
        }
    }
    QVERIFY(lines > 3);
    QVERIFY(text.contains(QStringLiteral("[Zorbel::quit] Quitting")));
    QVERIFY2(!text.contains(home.path()), "a path in clear");
    QVERIFY2(!text.contains(QStringLiteral("://")), "a URL in clear");
    QVERIFY2(!text.contains(QStringLiteral("LocalStorage.data")), "a file name in clear");
}

void TestZorbelProcess::emptySlotsAreLogged_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("filledToday");
    QTest::newRow("shell") << QStringLiteral("shell") << kFilledShellSlots;
    QTest::newRow("settings owner") << QStringLiteral("settings owner") << kFilledSettingsOwners;
}

void TestZorbelProcess::emptySlotsAreLogged()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, filledToday);
    QTemporaryDir home;
    QProcess zorbel;
    startProgram(zorbel, home);
    const QString text = readLog(home);
    stopProgram(zorbel);

    const QRegularExpression summary(QStringLiteral("\\[Zorbel::startup\\] %1 slots filled: (\\d+) of (\\d+)").arg(kind));
    const QRegularExpressionMatch counts = summary.match(text);
    QVERIFY2(counts.hasMatch(), "no summary of the slots after start-up");
    QStringList empty;
    const QRegularExpression emptyLine(QStringLiteral("\\[Zorbel::startup\\] Empty %1 slot: (\\w+)").arg(kind));
    for (auto it = emptyLine.globalMatch(text); it.hasNext();)
        empty << it.next().captured(1);
    for (const QString &name : filledToday)
        QVERIFY2(!empty.contains(name), qPrintable(name + QStringLiteral(" became empty")));
    QCOMPARE(empty.removeDuplicates(), 0);
    QCOMPARE(counts.captured(1).toInt(), filledToday.size());
    QCOMPARE(empty.size(), counts.captured(2).toInt() - filledToday.size());
}

// The first instance runs in one folder; a second start in another names a
// script file there relatively. The script ends the program.
void TestZorbelProcess::secondStartRunsRelativeScriptFile()
{
    QTemporaryDir home;
    QVERIFY(QDir(home.path()).mkpath(QStringLiteral("first")));
    QVERIFY(QDir(home.path()).mkpath(QStringLiteral("second")));
    QFile script(home.filePath(QStringLiteral("second/s.js")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("zorbel.quit()\n");
    script.close();
    QProcess zorbel;
    startProgram(zorbel, home, home.filePath(QStringLiteral("first")));

    QProcess second;
    second.setProcessEnvironment(programEnvironment(home));
    second.setWorkingDirectory(home.filePath(QStringLiteral("second")));
    second.start(QStringLiteral(ZORBEL_BINARY), {QStringLiteral("-f"), QStringLiteral("s.js")});
    QVERIFY(second.waitForFinished(zorTestCeiling(10000)));
    QCOMPARE(second.exitCode(), 0);
    const bool ended = zorbel.waitForFinished(zorTestCeiling(15000));
    stopProgram(zorbel);
    QVERIFY2(ended, "the script file did not run");
    QCOMPARE(zorbel.exitCode(), 0);
    QVERIFY(!readLog(home).contains(QStringLiteral("Failed to open script file")));
}

void TestZorbelProcess::secondStartReportsScriptErrors_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message"); // on the second start's standard error
    QTest::addColumn<QString>("kind");    // the error's kind in the running program's log
    QTest::newRow("fine") << "1 + 1" << 0 << QString() << QString();
    QTest::newRow("syntax error") << "zorbel.screenShot(" << 1 << "SyntaxError" << "SyntaxError";
    QTest::newRow("missing argument") << "zorbel.screenShot()" << 1 << "Insufficient arguments" << "Error";
    QTest::newRow("unknown function") << "zorbel.noSuchCommand()" << 1 << "noSuchCommand" << "TypeError";
}

// A second start's script that fails ends that start with the engine's
// message; the running program logs the error's kind and goes on.
void TestZorbelProcess::secondStartReportsScriptErrors()
{
    QFETCH(QString, script);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QFETCH(QString, kind);
    QTemporaryDir home;
    QProcess zorbel;
    startProgram(zorbel, home);

    QProcess second;
    second.setProcessEnvironment(programEnvironment(home));
    second.start(QStringLiteral(ZORBEL_BINARY), {QStringLiteral("-r"), script});
    QVERIFY(second.waitForFinished(zorTestCeiling(10000)));
    const QString errors = QString::fromUtf8(second.readAllStandardError());
    QCOMPARE(second.exitCode(), exitCode);
    if (message.isEmpty())
        QVERIFY2(!errors.contains(QStringLiteral("script error")), qPrintable(errors));
    else
        QVERIFY2(errors.contains(QStringLiteral("Zorbel: script error, line 1: ")) && errors.contains(message),
                 qPrintable(errors));
    if (!kind.isEmpty())
        ZOR_TRY_VERIFY2_WITH_TIMEOUT(readLog(home).contains(QStringLiteral("Script error source=global line=1")) &&
                                      readLog(home).contains(QStringLiteral("kind=") + kind),
                                  qPrintable(readLog(home).right(2000)), 15000);
    QVERIFY(zorbel.state() == QProcess::Running);
    stopProgram(zorbel);
}

void TestZorbelProcess::oneProgramPerDataFolder_data()
{
    QTest::addColumn<bool>("firstCrashed");
    QTest::newRow("first running") << false;
    QTest::newRow("first crashed") << true;
}

// A second start on the same data folder whose runtime folder differs (a
// user unit beside a terminal) cannot reach the first one's socket; it must
// not run on the same settings file and pin store. A crashed first leaves
// its lock behind, and that lock does not keep the next start out.
void TestZorbelProcess::oneProgramPerDataFolder()
{
    QFETCH(bool, firstCrashed);
    QTemporaryDir home;
    QProcess zorbel;
    startProgram(zorbel, home);
    if (firstCrashed) {
        zorbel.kill();
        QVERIFY(zorbel.waitForFinished(zorTestCeiling(5000)));
    }

    QProcessEnvironment environment = programEnvironment(home);
    QDir(home.path()).mkdir(QStringLiteral("other-runtime"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("other-runtime")));
    QProcess second;
    second.setProcessEnvironment(environment);
    second.start(QStringLiteral(ZORBEL_BINARY), {});
    QVERIFY(second.waitForStarted(zorTestCeiling(5000)));
    if (firstCrashed) {
        ZOR_TRY_COMPARE_WITH_TIMEOUT(readLog(home).count(QStringLiteral("[Zorbel::startup] settings owner slots filled")), 2,
                                  30000);
        QVERIFY(second.state() == QProcess::Running);
        stopProgram(second);
        return;
    }
    const bool ended = second.waitForFinished(zorTestCeiling(30000));
    const QString message = QString::fromLocal8Bit(second.readAllStandardError());
    stopProgram(second);
    const bool firstRuns = zorbel.state() == QProcess::Running;
    const qint64 firstPid = zorbel.processId();
    const int starts = readLog(home).count(QStringLiteral("[Zorbel::startup] settings owner slots filled"));
    stopProgram(zorbel);
    QVERIFY2(ended, "the second program runs on the same data folder");
    QCOMPARE(second.exitCode(), 1);
    QVERIFY2(message.contains(QStringLiteral("already runs on this data folder (pid %1)").arg(firstPid)),
             qPrintable(message));
    QVERIFY(firstRuns);
    QCOMPARE(starts, 1);
    QCOMPARE(zorbel.exitCode(), 0);
}

// Nothing is drawn with OpenGL until a window needs it, so the idle program
// maps no GL driver; its resident size is logged for the record.
void TestZorbelProcess::idleProgramMapsNoGlDriver()
{
    QTemporaryDir home;
    QProcess zorbel;
    startProgram(zorbel, home);
    // A pause: at rest past its start, the program maps no GL driver unasked.
    zorTestPause(2000);
    const QString proc = QStringLiteral("/proc/%1/").arg(zorbel.processId());
    QFile maps(proc + QStringLiteral("smaps_rollup"));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QString rollup = QString::fromUtf8(maps.readAll());
    QFile mapped(proc + QStringLiteral("maps"));
    QVERIFY(mapped.open(QIODevice::ReadOnly));
    const QString libraries = QString::fromUtf8(mapped.readAll());
    stopProgram(zorbel);
    const QRegularExpressionMatch rss = QRegularExpression(QStringLiteral("\\nRss:\\s+(\\d+) kB")).match(rollup);
    QVERIFY(rss.hasMatch());
    qInfo("idle resident: %d kB", rss.captured(1).toInt());
    QVERIFY2(!libraries.contains(QStringLiteral("libLLVM")), "libLLVM is mapped at idle");
    QVERIFY2(!libraries.contains(QStringLiteral("_dri.so")), "a GL driver is mapped at idle");
}

// Once up, the desktop opens "zorbel:" links with this program.
void TestZorbelProcess::startedProgramHandlesItsLinks()
{
    QTemporaryDir home;
    QProcess zorbel;
    startProgram(zorbel, home);
    QFile entry(home.filePath(QStringLiteral("data/applications/zorbel.desktop")));
    QFile list(home.filePath(QStringLiteral("config/mimeapps.list")));
    const bool opened = entry.open(QIODevice::ReadOnly) && list.open(QIODevice::ReadOnly);
    stopProgram(zorbel);
    QVERIFY(opened);
    QVERIFY(entry.readAll().contains("MimeType=x-scheme-handler/zorbel;"));
    QVERIFY(list.readAll().contains("x-scheme-handler/zorbel=zorbel.desktop"));
}

QTEST_GUILESS_MAIN(TestZorbelProcess)
#include "test_zorbelprocess.moc"
