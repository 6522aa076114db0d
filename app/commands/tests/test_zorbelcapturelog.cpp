// What a copied capture costs the program's log: the scripted road (a
// capture opened by the command object, its rectangle set, copied) through
// the program's own log writer into a file, counted in bytes. A capture
// costs a few lines, so the 512 KiB log keeps a busy hour of them.

#include "screenshotcaptureport.h"
#include "zorbel.h"
#include "zorlocalstorage.h"
#include "zorlog.h"
#include "zortestscreens.h"
#include "zortesttime.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr qint64 kMostBytesPerCapture = 1024;

// What this test's platform and its missing services say, which the
// program on its X11 desktop never hears: left out of the count.
bool fromTheTestPlatform(const QString &message)
{
    static const char *const kPlatformLines[] = {
        "This plugin does not support", "Failed to get current system cursor", "ZorTrack is not inited yet",
        "[PinWindowMacUtils::GetMacActiveDesktopId] Spaces APIs are unavailable",
        "[UiElementFinder::DirectGetRect] Failed to reach the accessibility desktop"};
    for (const char *line : kPlatformLines)
        if (message.startsWith(QLatin1String(line)))
            return true;
    return false;
}

// The program's log writer, with the test platform's own lines left out.
void writeToTheLog(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (!fromTheTestPlatform(message))
        QtLogOutputMessage(type, context, message);
}

} // namespace

class TestZorbelCaptureLog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void copiedCaptureCostsAFewLines();

private:
    // Opens the capture as `zorbel.screenShot(ShotAction.Copy);
    // zorbel.setScreenShotRect(...)` does and waits for the copy.
    void copyByScript();

    QTemporaryDir m_dir;
    QString m_logPath;
};

void TestZorbelCaptureLog::initTestCase()
{
    QVERIFY(m_dir.isValid());
    ZorTestScreens::installStandard();
    LocalStorage.init(m_dir.filePath(QStringLiteral("LocalStorage.data")));
    m_logPath = m_dir.filePath(QStringLiteral("zorbel.log"));
    set_rotating_log(m_logPath, 512 * 1024, 1);
    QVERIFY(isRotatingLogOpen());
    qInstallMessageHandler(writeToTheLog);
    Zorbel::instance()->setCapturePort(new ScreenShotCapturePort(Zorbel::instance()));
    Zorbel::instance()->setPermissionProvider([](int, bool) { return 3; });
}

void TestZorbelCaptureLog::copyByScript()
{
    const auto answered = [this] {
        QFile log(m_logPath);
        return log.open(QIODevice::ReadOnly) ? log.readAll().count("[Zorbel::screenShot] Screenshot response finished") : -1;
    };
    const int answeredBefore = answered();
    QSignalSpy copied(QApplication::clipboard(), &QClipboard::dataChanged);
    Zorbel::instance()->beginTrigger(Zorbel::TriggerScript);
    QVERIFY(Zorbel::instance()->screenShot(1));
    QVERIFY(Zorbel::instance()->setScreenShotRect(10, 10, 100, 50));
    Zorbel::instance()->endTrigger(Zorbel::TriggerScript);
    ZOR_TRY_VERIFY(copied.count() >= 1);
    ZOR_TRY_VERIFY(!Zorbel::instance()->getScreenShotWindow() || !Zorbel::instance()->getScreenShotWindow()->isVisible());
    // The capture's last line is in the file.
    ZOR_TRY_COMPARE(answered(), answeredBefore + 1);
}

void TestZorbelCaptureLog::copiedCaptureCostsAFewLines()
{
    // The first capture also logs what is loaded once.
    copyByScript();
    const qint64 before = QFileInfo(m_logPath).size();
    copyByScript();
    const qint64 bytes = QFileInfo(m_logPath).size() - before;
    // Said to the test's output, not to the log being counted.
    const QtMessageHandler counting = qInstallMessageHandler(nullptr);
    qInfo("a copied capture: %lld bytes of log", bytes);
    qInstallMessageHandler(counting);
    QFile log(m_logPath);
    QVERIFY(log.open(QIODevice::ReadOnly) && log.seek(before));
    QVERIFY2(bytes > 0 && bytes <= kMostBytesPerCapture,
             qPrintable(QStringLiteral("%1 bytes:\n%2").arg(bytes).arg(QString::fromUtf8(log.readAll()))));
}

QTEST_MAIN(TestZorbelCaptureLog)
#include "test_zorbelcapturelog.moc"
