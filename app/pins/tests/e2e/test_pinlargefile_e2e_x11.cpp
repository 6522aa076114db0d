// A picture too large to pin, a 20000 x 20000 PNG of about 1.2 MB, handed to
// the running program as a user's script does: as a file
// ("zorbel.pinFromFiles([...])") and on the clipboard, offered by another
// program ("zorbel.pinFromClipBoard()"). The program says so, makes no pin,
// keeps answering a second start within a second, and its peak memory stays
// far below what decoding the picture would take (1.6 GB).
#include "pinclipboardx11.h"
#include "pine2ex11.h"
#include "zoratspifind.h"
#include "zorcalltime.h"
#include "zorcapturedesktop_x11.h"
#include "zorsolidpng.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace ZorCaptureDesktop;

namespace {

// The process's peak resident memory in MiB, -1 when unknown.
qint64 peakMiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() / 1024;
    }
    return -1;
}

} // namespace

class TestPinLargeFileE2eX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (!ZorAtspi::startRegistry(qgetenv("DISPLAY")))
            QFAIL("no accessibility bus");
    }
    void cleanupTestCase() { ZorAtspi::stopRegistry(qgetenv("DISPLAY")); }
    void hugePictureRefused_data();
    void hugePictureRefused();
};

void TestPinLargeFileE2eX11::hugePictureRefused_data()
{
    QTest::addColumn<bool>("clipboard");
    QTest::newRow("file") << false;
    QTest::newRow("clipboard") << true;
}

void TestPinLargeFileE2eX11::hugePictureRefused()
{
    QFETCH(bool, clipboard);
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("huge.png"));
    QVERIFY(zorWriteSolidPng(path, QSize(20000, 20000), qRgb(40, 120, 200)));
    PinE2e::ClipboardOwner owner;
    if (clipboard) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(owner.offer(display, "image/png", file.readAll()));
    }
    RunningZorbel zorbel;
    QVERIFY2(zorbel.start(display) && zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    const qint64 before = peakMiB(zorbel.processId());
    QVERIFY(before > 0);

    const QString script = clipboard ? QStringLiteral("zorbel.pinFromClipBoard()")
                                     : QStringLiteral("zorbel.pinFromFiles([\"%1\"])").arg(path);
    QVERIFY2(zorbel.secondStart({QStringLiteral("-r"), script}), qPrintable(zorbel.log()));
    // The program's GUI thread is not held by the picture: what it ran
    // meanwhile, which a busy machine does not lengthen as it does the
    // second start's wall time (a whole program's start).
    ZorCallTime program(zorbel.processId());
    const bool answered = zorbel.secondStart({QStringLiteral("-r"), QStringLiteral("zorbel.isAllPinHide()")});
    const ZorCallTime::Spent answer = program.spent();
    const ZorAtspi::Found message = ZorAtspi::findMatching(
        zorbel.processId(), [](const QString &name) { return name.contains(QLatin1String("too large")); }, 15000);
    // A picture read after all would show in the peak by now.
    zorTestPause(1000);
    const qint64 after = peakMiB(zorbel.processId());
    qInfo("second start answered in %lld ms; peak memory %lld MiB before the pin, %lld MiB after", answer.wallMs,
          before, after);
    QVERIFY2(answered && answer.runningMs < 1000,
             qPrintable(QStringLiteral("the second start: the GUI thread ") + answer.text()));
    QVERIFY2(message.found, qPrintable(ZorAtspi::describeApplications(zorbel.processId()) + zorbel.log()));
    QVERIFY(pinWindows(display).isEmpty());
    QVERIFY2(after - before < 200, qPrintable(QStringLiteral("peak memory grew by %1 MiB").arg(after - before)));
}

QTEST_MAIN(TestPinLargeFileE2eX11)
#include "test_pinlargefile_e2e_x11.moc"
