// The running program with its settings folder replaced by a link to a folder
// of the user's: it starts, writes nothing into that folder, tells the user
// once that the settings could not be saved, and ends cleanly.
#include "zorcapturedesktop_x11.h"
#include "zortesttime.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using namespace ZorCaptureDesktop;

namespace {

// The program's visible notification windows.
QStringList noticeWindows(const QByteArray &display)
{
    return QString::fromLatin1(run(display, QStringLiteral("xdotool"),
                                   {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                    QStringLiteral("^Zorbel notification$")}))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void saveArtifact(const QImage &screen, const QRect &area, const QString &name)
{
    const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    screen.copy(area).save(QDir(folder).filePath(name));
}

} // namespace

class TestLinkedConfigE2eX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void linkedSettingsFolderIsNotWrittenThrough();
};

void TestLinkedConfigE2eX11::linkedSettingsFolderIsNotWrittenThrough()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);
    QVERIFY(pattern.show());
    pattern.lowerToBottom();
    RunningZorbel zorbel;
    // A first run writes its settings at once.
    zorbel.setFirstRun(true);
    QTemporaryDir outside;
    const QString appFolder = zorbel.home() + QStringLiteral("/data/Zorbel");
    QVERIFY(QDir().mkpath(appFolder));
    QVERIFY(QFile::link(outside.path(), appFolder + QStringLiteral("/Config")));

    QVERIFY(zorbel.start(display));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    // The first save of the settings is refused, and the user hears of it.
    QVERIFY2(waitFor([&] { return !noticeWindows(display).isEmpty() && zorbel.log(-1).contains("is a link"); }, 20000),
             qPrintable(zorbel.log()));
    waitWithEvents(600); // its fade-in
    const QRect notice = windowGeometry(display, noticeWindows(display).first());
    saveArtifact(pattern.rootImage(), notice.adjusted(-20, -20, 20, 20), QStringLiteral("linked-config-notice.png"));

    QVERIFY(::kill(pid_t(zorbel.processId()), SIGTERM) == 0);
    ZOR_TRY_VERIFY_WITH_TIMEOUT(!zorbel.isRunning(), 20000);
    QVERIFY2(zorbel.endedCleanly(), qPrintable(zorbel.log()));
    QCOMPARE(QDir(outside.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    QVERIFY(QFileInfo(appFolder + QStringLiteral("/Config")).isSymLink());
}

QTEST_MAIN(TestLinkedConfigE2eX11)
#include "test_linkedconfig_e2e_x11.moc"
