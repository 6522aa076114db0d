// The recording frame's keys on a running Zorbel, as a user drives it: a
// capture by the hot key, a drag, G opens the recording frame round the
// selection with its toolbar, and Escape, before anything is recorded,
// closes the frame and its toolbar. A picture of the frame goes to the test
// artifacts.
#include "zorcapturedesktop_x11.h"

#include <QDir>
#include <QtTest>

using namespace ZorCaptureDesktop;

namespace {

QStringList visibleWindowsOf(const QByteArray &display, qint64 pid)
{
    return QString::fromLatin1(run(display, QStringLiteral("xdotool"),
                                   {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                    QString::number(pid)}))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void key(const QByteArray &display, const QString &keys)
{
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), keys});
}

void saveArtifact(const QImage &screen, const QString &name)
{
    const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    screen.save(QDir(folder).filePath(name));
}

} // namespace

class TestRecordingFrameKeysX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void escapeClosesTheFrameBeforeRecording();
};

void TestRecordingFrameKeysX11::escapeClosesTheFrameBeforeRecording()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);
    QVERIFY(pattern.show());
    pattern.lowerToBottom();
    RunningZorbel zorbel;
    QVERIFY2(zorbel.start(display) && zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    const QStringList before = visibleWindowsOf(display, zorbel.processId());

    QVERIFY2(!openCaptureByHotKey(display, pattern, 1).isEmpty(), qPrintable(zorbel.log()));
    waitWithEvents(300);
    dragWithMouse(display, QPoint(200, 150), QPoint(600, 450));
    waitWithEvents(300);
    key(display, QStringLiteral("g"));
    // The frame and its toolbar, once the capture has gone.
    QVERIFY2(waitFor([&] { return visibleWindowsOf(display, zorbel.processId()).size() >= before.size() + 2
                                  && pattern.overlayWindows().isEmpty(); },
                     10000),
             qPrintable(zorbel.log()));
    waitWithEvents(1000);
    saveArtifact(pattern.rootImage(), QStringLiteral("recording-frame-before-escape.png"));

    key(display, QStringLiteral("Escape"));
    const bool closed = waitFor([&] { return visibleWindowsOf(display, zorbel.processId()).size() == before.size(); },
                                5000);
    saveArtifact(pattern.rootImage(), QStringLiteral("recording-frame-after-escape.png"));
    QVERIFY2(closed, qPrintable(QStringLiteral("%1 windows after Escape, %2 before the capture")
                                    .arg(visibleWindowsOf(display, zorbel.processId()).size())
                                    .arg(before.size())));
}

QTEST_MAIN(TestRecordingFrameKeysX11)
#include "test_recordingframekeys_x11.moc"
