// What a copied capture costs the program's log: the scripted road (a
// capture opened by the command object, its rectangle set, copied) through
// the program's own log writer into a file, counted in bytes. A capture
// costs a few lines, so the 512 KiB log keeps a busy hour of them.

#include "screenshotcaptureport.h"
#include "zorbel.h"
#include "zorlocalstorage.h"
#include "zorlog.h"
#include "zortestscreens.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr qint64 kMostBytesPerCapture = 1024;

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
    qInstallMessageHandler(QtLogOutputMessage);
    Zorbel::instance()->setCapturePort(new ScreenShotCapturePort(Zorbel::instance()));
    Zorbel::instance()->setPermissionProvider([](int, bool) { return 3; });
}

void TestZorbelCaptureLog::copyByScript()
{
    QSignalSpy copied(QApplication::clipboard(), &QClipboard::dataChanged);
    Zorbel::instance()->beginTrigger(Zorbel::TriggerScript);
    QVERIFY(Zorbel::instance()->screenShot(1));
    QVERIFY(Zorbel::instance()->setScreenShotRect(10, 10, 100, 50));
    Zorbel::instance()->endTrigger(Zorbel::TriggerScript);
    QTRY_VERIFY(copied.count() >= 1);
    QTRY_VERIFY(!Zorbel::instance()->getScreenShotWindow() || !Zorbel::instance()->getScreenShotWindow()->isVisible());
    QTest::qWait(500);
}

void TestZorbelCaptureLog::copiedCaptureCostsAFewLines()
{
    // The first capture also logs what is loaded once.
    copyByScript();
    const qint64 before = QFileInfo(m_logPath).size();
    copyByScript();
    const qint64 bytes = QFileInfo(m_logPath).size() - before;
    qInfo("a copied capture: %lld bytes of log", bytes);
    QVERIFY2(bytes > 0 && bytes <= kMostBytesPerCapture, qPrintable(QStringLiteral("%1 bytes").arg(bytes)));
}

QTEST_MAIN(TestZorbelCaptureLog)
#include "test_zorbelcapturelog.moc"
