// Scripts a user runs through second starts against the real program on the
// test session's display: a scripted capture of a fixed area copies that
// area wherever the pointer rests (on the desktop, on a pin), and the
// program at rest after a script, a copy and a pin does not wake its
// threads (the script watchdog among them) more than once a second.

#include "pine2ex11.h"
#include "zorcapturedesktop_x11.h"
#include "zorwakeups_linux.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringList>
#include <QtTest>

using namespace ZorCaptureDesktop;

namespace {

// Top left, clear of a new pin in the middle at every ratio.
const QRect kArea(40, 40, 160, 100);

QString fixedAreaCopyScript()
{
    return QStringLiteral("zorbel.screenShot(ShotAction.Copy); zorbel.setScreenShotRect(%1, %2, %3, %4)")
        .arg(kArea.x())
        .arg(kArea.y())
        .arg(kArea.width())
        .arg(kArea.height());
}

// A picture of one colour, pinned from a file; the pin window once it shows.
QString pinPicture(const QByteArray &display, RunningZorbel &zorbel, const QString &folder, const QSize &size)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(QColor(30, 140, 90));
    const QString file = QDir(folder).filePath(QStringLiteral("pin.png"));
    if (!picture.save(file)
        || !zorbel.secondStart({QStringLiteral("-r"), QStringLiteral("zorbel.pinFromFiles([\"%1\"])").arg(file)}))
        return QString();
    const QString pin = waitForPin(display);
    // The frame placed and laid out.
    if (!pin.isEmpty() && settledWindowGeometry(display, pin).isNull())
        return QString();
    return pin;
}

// Whether the server has the pointer there.
bool movePointer(const QByteArray &display, const QPoint &to)
{
    run(display, QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(to.x()), QString::number(to.y())});
    return waitFor([&to] { return QCursor::pos() == to; }, 5000);
}

} // namespace

class TestZorbelScriptedCaptureX11 : public QObject
{
    Q_OBJECT
private slots:
    void fixedAreaWhereverThePointerRests_data();
    void fixedAreaWhereverThePointerRests();
    void restsAfterAScriptACopyAndAPin();
};

void TestZorbelScriptedCaptureX11::fixedAreaWhereverThePointerRests_data()
{
    QTest::addColumn<QString>("pointer");
    QTest::addColumn<QString>("ratio");
    for (const char *ratio : {"1", "1.5", "2"}) {
        QTest::addRow("on the desktop, ratio %s", ratio) << "desktop" << ratio;
        QTest::addRow("on a pin, ratio %s", ratio) << "pin" << ratio;
    }
}

// The copy is the script's rectangle of the desktop, pixel for pixel (the
// rectangle in the program's pixels, the copy in the screen's), not the
// window the capture would snap to under the pointer.
void TestZorbelScriptedCaptureX11::fixedAreaWhereverThePointerRests()
{
    QFETCH(QString, pointer);
    QFETCH(QString, ratio);
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    const double scale = ratio.toDouble();
    const QRect device(QPoint(qRound(kArea.x() * scale), qRound(kArea.y() * scale)),
                       QSize(qRound(kArea.width() * scale), qRound(kArea.height() * scale)));
    QTemporaryDir scratch;
    PatternWindow pattern(display);
    RunningZorbel zorbel;
    zorbel.setEnvironment(QStringLiteral("QT_SCALE_FACTOR"), ratio);
    QVERIFY2(startOnPattern(display, pattern, zorbel), qPrintable(zorbel.log()));
    const QString pin = pinPicture(display, zorbel, scratch.path(), QSize(200, 120));
    QVERIFY2(!pin.isEmpty(), qPrintable(zorbel.log()));
    const QRect frame = windowGeometry(display, pin);
    // The pin is away from the area, so that the area shows the desktop.
    QVERIFY2(!frame.intersects(device), qPrintable(QStringLiteral("pin at %1,%2").arg(frame.x()).arg(frame.y())));
    QVERIFY(movePointer(display, pointer == QLatin1String("pin") ? frame.center() : QPoint(1200, 40)));
    const QImage before = pattern.rootImage();

    QVERIFY(putOldTextOnClipboard(display));
    QVERIFY2(zorbel.secondStart({QStringLiteral("-r"), fixedAreaCopyScript()}), qPrintable(zorbel.log()));
    const QImage copied = waitForClipboardPng(display);
    QVERIFY2(!copied.isNull(), qPrintable(zorbel.log()));
    saveArtifact(copied, copied.rect(), QStringLiteral("scripted-fixed-area-%1-ratio-%2.png").arg(pointer, ratio));
    QCOMPARE(copied.size(), device.size());
    const int right = device.width() - 1;
    const int bottom = device.height() - 1;
    for (const QPoint &p : {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom),
                            QPoint(right / 2, bottom / 2)})
        QCOMPARE(copied.pixel(p) & 0xffffff, before.pixel(device.topLeft() + p) & 0xffffff);
}

// 30 s at rest after a script, a copy and a pin: at most a wake-up a second
// over all of the program's threads.
void TestZorbelScriptedCaptureX11::restsAfterAScriptACopyAndAPin()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    QTemporaryDir scratch;
    PatternWindow pattern(display);
    RunningZorbel zorbel;
    QVERIFY2(startOnPattern(display, pattern, zorbel), qPrintable(zorbel.log()));
    QVERIFY(movePointer(display, QPoint(1200, 700)));
    QVERIFY(zorbel.secondStart({QStringLiteral("-r"), QStringLiteral("1")}));
    QVERIFY2(zorbel.secondStart({QStringLiteral("-r"), fixedAreaCopyScript()}), qPrintable(zorbel.log()));
    QVERIFY2(!waitForClipboardPng(display).isNull(), qPrintable(zorbel.log()));
    QVERIFY2(!pinPicture(display, zorbel, scratch.path(), QSize(300, 200)).isEmpty(), qPrintable(zorbel.log()));
    QVERIFY(movePointer(display, QPoint(1200, 700)));
    // What the pin started settles: its text recognition and the store writes
    // after it, the recognition's memory given back, the models let go and
    // their thread ended; its memory record five seconds later is the last
    // of it (the one a minute later comes after the count).
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(
        zorbel.log(-1).contains(QLatin1String("context: ZorOcrRunner background thread ended phase: after_5000ms")),
        zorbel.log(), 60000);
    const QHash<QString, ZorWakeUps::Switches> before = ZorWakeUps::read(zorbel.processId());
    // Real time, not scaled: the bound is a count per 30 s.
    QTest::qWait(30000);
    QStringList woken;
    const qint64 woke = ZorWakeUps::between(before, ZorWakeUps::read(zorbel.processId()), &woken);
    qInfo("%lld wake-ups in 30 s at rest", woke);
    QVERIFY2(woke <= 30, qPrintable(QStringLiteral("%1 wake-ups in 30 s at rest (%2)").arg(woke).arg(woken.join(", "))));
    QVERIFY(zorbel.isRunning());
}

QTEST_MAIN(TestZorbelScriptedCaptureX11)
#include "test_zorbelscriptedcapture_x11.moc"
