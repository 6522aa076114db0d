// The recording frame's keys on a running Zorbel, as a user drives it: a
// capture by the hot key, a drag, G opens the recording frame round the
// selection with its toolbar, and Escape, before anything is recorded,
// closes the frame and its toolbar. A picture of the frame goes to the test
// artifacts.
#include "zorcapturedesktop_x11.h"
#include "zorwmstacking_x11.h"

#include <QDir>

#include <algorithm>
#include <QtTest>

using namespace ZorCaptureDesktop;

namespace {

const QRect kSelection(200, 150, 400, 300);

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
    dragWithMouse(display, kSelection.topLeft(), kSelection.bottomRight());
    waitWithEvents(300);
    key(display, QStringLiteral("g"));
    // The frame and its toolbar: windows of the program that were not there.
    QStringList frame;
    const bool opened = waitFor(
        [&] {
            frame = visibleWindowsOf(display, zorbel.processId());
            for (const QString &window : before)
                frame.removeAll(window);
            return frame.size() >= 2;
        },
        10000);
    QVERIFY2(opened, qPrintable(QStringLiteral("before: %1; now: %2")
                                    .arg(before.join(QLatin1Char(' ')),
                                         visibleWindowsOf(display, zorbel.processId()).join(QLatin1Char(' ')))));
    // Escape goes to the frame once the window manager has handed it the
    // keyboard; one sent before reaches the window that had it.
    QString focus;
    QVERIFY2(ZorWmStacking::waitForKeyboardAt(display, zorbel.processId(), kSelection, &focus),
             qPrintable(focus + QLatin1Char('\n') + zorbel.log()));
    saveArtifact(settledRootImage(pattern), QStringLiteral("recording-frame-before-escape.png"));

    key(display, QStringLiteral("Escape"));
    const auto frameShown = [&] {
        const QStringList now = visibleWindowsOf(display, zorbel.processId());
        return std::any_of(frame.begin(), frame.end(), [&now](const QString &window) { return now.contains(window); });
    };
    const bool closed = waitFor([&] { return !frameShown(); }, 5000);
    saveArtifact(pattern.rootImage(), QStringLiteral("recording-frame-after-escape.png"));
    QVERIFY2(closed, "the recording frame is still open after Escape");
}

QTEST_MAIN(TestRecordingFrameKeysX11)
#include "test_recordingframekeys_x11.moc"
