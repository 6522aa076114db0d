// The watcher on the test display: openbox reports the active window, the
// watcher finds its process and executable.

#include "zorwindownotify.h"
#include "zortesttime.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QWidget>
#include <QtTest>

class TestZorWindowNotifyX11 : public QObject
{
    Q_OBJECT
private slots:
    void followsTheActiveWindow();
    void sleepsBetweenChanges();
};

void TestZorWindowNotifyX11::followsTheActiveWindow()
{
    ZorWindowNotify *notify = ZorWindowNotify::instance();
    QWidget own;
    own.setGeometry(100, 100, 200, 100);
    own.show();
    own.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&own));
    ZOR_TRY_COMPARE(notify->activeWindowId(), quint64(own.winId()));
    QCOMPARE(notify->activeProcessId(), QCoreApplication::applicationPid());
    QCOMPARE(notify->activeProcessPath(), QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());

    // Another program comes to the front: window first, then its process,
    // whose path is known when the signal arrives.
    QStringList order;
    QString pathAtSignal;
    QObject scope; // the lambdas see locals: they end with this case
    connect(notify, &ZorWindowNotify::activeWindowChanged, &scope, [&] { order << "window"; });
    connect(notify, &ZorWindowNotify::activeProcessChanged, &scope, [&] {
        order << "process";
        pathAtSignal = notify->activeProcessPath();
    });
    QProcess other;
    other.start(QStringLiteral("xmessage"), {QStringLiteral("-geometry"), QStringLiteral("+400+400"),
                                             QStringLiteral("zorbel watcher test")});
    QVERIFY(other.waitForStarted(zorTestCeiling(30000)));
    ZOR_TRY_VERIFY_WITH_TIMEOUT(order.contains("process"), 10000);
    QCOMPARE(order.mid(0, 2), (QStringList{"window", "process"}));
    // On a busy machine the window manager may pass the focus on once more
    // before it settles on the new window.
    ZOR_TRY_COMPARE_WITH_TIMEOUT(notify->activeProcessId(), other.processId(), 10000);
    QCOMPARE(pathAtSignal, QFileInfo(QStringLiteral("/usr/bin/xmessage")).canonicalFilePath());
    QCOMPARE(notify->activeProcessName(), QFileInfo(pathAtSignal).fileName());
    other.kill();
    other.waitForFinished(zorTestCeiling(30000));
}

// A tray program at rest must not wake: the watcher waits for the window
// manager's change events instead of a timer.
void TestZorWindowNotifyX11::sleepsBetweenChanges()
{
    ZorWindowNotify::instance();
    struct TimerCounter : QObject {
        int count = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            count += event->type() == QEvent::Timer ? 1 : 0;
            return false;
        }
    } counter;
    QTest::qWait(500); // what the previous case left settles
    qApp->installEventFilter(&counter);
    QTest::qWait(2000);
    qApp->removeEventFilter(&counter);
    QCOMPARE(counter.count, 0);
}

QTEST_MAIN(TestZorWindowNotifyX11)
#include "test_zorwindownotify_x11.moc"
