// The real program at rest wakes as seldom with twenty pins on screen as
// with none: at most 0.3 times a second over 30 s, the times its threads
// woke counted once the pins have settled (their reading, their first store
// writes), the pointer away from them. The processor taken from a running
// thread is no wake-up: a busy machine does that to the same work more
// often (see zorwakeups_linux.h).
#include "pine2ex11.h"
#include "zorcapturedesktop_x11.h"
#include "zortesttime.h"
#include "zorwakeups_linux.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace ZorCaptureDesktop;

namespace {

// The pins' own work is over: each pin's reading finished, then the
// readings' thread gave the models back and ended, and the memory passes
// after it ran (the last 5 s later). At the lowest priority the readings
// end late on a busy machine, and their store writes and passes with them.
bool readingsSettled(const QString &log, int pins)
{
    if (pins == 0)
        return true;
    static const QRegularExpression relieved(
        QStringLiteral("context: ZorOcrRunner background thread ended .*phase: after_5000ms"));
    const QString finished = QStringLiteral("[ZorOcrRunner::run] OCR task finished");
    return log.count(finished) >= pins && log.lastIndexOf(relieved) > log.lastIndexOf(finished);
}

} // namespace

class TestPinWakeUpsE2eX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void restsWithAnyNumberOfPins_data();
    void restsWithAnyNumberOfPins();
};

void TestPinWakeUpsE2eX11::restsWithAnyNumberOfPins_data()
{
    QTest::addColumn<int>("pins");
    QTest::newRow("no pin") << 0;
    QTest::newRow("20 pins") << 20;
}

void TestPinWakeUpsE2eX11::restsWithAnyNumberOfPins()
{
    QFETCH(int, pins);
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    QTemporaryDir files;
    QVERIFY(files.isValid());
    QStringList paths;
    for (int i = 0; i < pins; ++i) {
        QImage picture(160 + 4 * i, 100 + 2 * i, QImage::Format_RGB32);
        picture.fill(QColor::fromHsv(i * 17 % 360, 160, 200));
        paths << QStringLiteral("'%1'").arg(files.filePath(QStringLiteral("pin-%1.png").arg(i)));
        QVERIFY(picture.save(files.filePath(QStringLiteral("pin-%1.png").arg(i))));
    }
    PatternWindow pattern(display);
    RunningZorbel zorbel;
    QVERIFY2(startOnPattern(display, pattern, zorbel), qPrintable(zorbel.log()));
    for (int i = 0; i < pins; ++i) {
        QVERIFY2(zorbel.secondStart({QStringLiteral("-r"), QStringLiteral("zorbel.pinFromFiles([%1])").arg(paths[i])}),
                 qPrintable(zorbel.log()));
        QVERIFY2(waitFor([&] { return pinWindows(display).size() == i + 1; }, 20000),
                 qPrintable(QStringLiteral("%1 pins of %2\n%3").arg(pinWindows(display).size()).arg(i + 1).arg(zorbel.log())));
    }
    run(display, QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("1200"), QStringLiteral("700")});
    // What the start and the pins started settles: their readings, the
    // store writes after them, the memory given back.
    QTest::qWait(20000);
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(readingsSettled(zorbel.log(-1), pins), zorbel.log(), 120000);
    const QHash<QString, ZorWakeUps::Switches> before = ZorWakeUps::read(zorbel.processId());
    QTest::qWait(30000);
    QStringList woken;
    const qint64 woke = ZorWakeUps::between(before, ZorWakeUps::read(zorbel.processId()), &woken);
    qInfo("%lld wake-ups in 30 s at rest with %d pins (%s)", woke, pins, qPrintable(woken.join(QStringLiteral(", "))));
    QVERIFY2(woke <= 9, qPrintable(QStringLiteral("%1 wake-ups in 30 s at rest with %2 pins (%3)")
                                       .arg(woke)
                                       .arg(pins)
                                       .arg(woken.join(QStringLiteral(", ")))));
    QVERIFY(zorbel.isRunning());
}

QTEST_MAIN(TestPinWakeUpsE2eX11)
#include "test_pinwakeups_e2e_x11.moc"
