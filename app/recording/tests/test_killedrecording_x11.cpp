// A multi-track recording killed hard (SIGKILL of the process that records)
// after pointer moves, a click and typed keys: its folder already holds
// them while it records, and after recovery the playback opens the mouse
// and keyboard tracks with every event up to the last written chunk.

#include "recordingrecoverymanager.h"
#include "screenplaybackwindow.h"
#include "zorplaybackkeyboardtrack.h"
#include "zorplaybackmousetrack.h"
#include "zorplaybacktrackmanager.h"
#include "zorrecordfolder.h"
#include "zorxtestdesktop_x11.h"
#include "zortesttime.h"

#include <X11/keysym.h>

#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <signal.h>

namespace {

const QRect kArea(100, 100, 320, 240);

// Noise that changes ten times a second under the recorded area, so the
// lossless video grows fast enough to reach the disk within a second.
class Noise : public QWidget
{
public:
    Noise()
    {
        setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput);
        setGeometry(kArea);
        connect(&m_timer, &QTimer::timeout, this, QOverload<>::of(&QWidget::update));
        m_timer.start(100);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QImage image(size(), QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] = QRgb(QRandomGenerator::global()->generate()) | 0xff000000u;
        }
        QPainter(this).drawImage(0, 0, image);
    }

private:
    QTimer m_timer;
};

// The letters pressed, in order.
QString pressedLetters(const QVector<ZorKeyRecord> &records)
{
    QString typed;
    for (const ZorKeyRecord &key : records) {
        if (key.pressed && key.key >= Qt::Key_A && key.key <= Qt::Key_Z)
            typed += QChar(key.key);
    }
    return typed;
}

bool movedTo(const QVector<MouseTrackEvent> &moves, const QPoint &pos)
{
    return std::any_of(moves.cbegin(), moves.cend(),
                       [&pos](const MouseTrackEvent &m) { return m.action == QLatin1String("move") && m.pos == pos; });
}

struct TrackFiles
{
    QVector<MouseTrackEvent> moves;
    QVector<MouseTrackEvent> clicks;
    ZorKeyMeta keys;
    QString error;

    bool read(const QString &folder)
    {
        const QString mouse = folder + ZorRecordFolder::kMouseDir;
        return ZorMouseFiles::readEvents(mouse + ZorRecordFolder::kMouseMovesFile, true, &moves, &error)
            && ZorMouseFiles::readEvents(mouse + ZorRecordFolder::kMouseClicksFile, false, &clicks, &error)
            && ZorKeyMeta::read(folder + ZorRecordFolder::kKeyboardDir + ZorRecordFolder::kKeyMetaFile, &keys, &error);
    }
    // The input below reached the files.
    bool holdsInput() const
    {
        return movedTo(moves, QPoint(150, 100)) && clicks.size() >= 2 && pressedLetters(keys.records) == "HI";
    }
};

} // namespace

class TestKilledRecordingX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void tracksSurviveAKill();
};

void TestKilledRecordingX11::tracksSurviveAKill()
{
    ZorXTestDesktop desktop;
    QVERIFY(desktop.isValid());
    Noise noise;
    noise.show();
    QVERIFY(QTest::qWaitForWindowExposed(&noise));
    desktop.move(QPoint(900, 650));
    QTemporaryDir temp;
    const QString working = temp.filePath("RecordTempFile/session");
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral(RECORDER_CHILD), {working});
    QVERIFY(child.waitForStarted(zorTestCeiling(30000)));
    QVERIFY(child.waitForReadyRead(zorTestCeiling(15000)));
    QCOMPARE(child.readLine().trimmed(), QByteArray("recording"));

    // The input tap is in place once the child says it records, and the
    // server handles this connection's events in order: the click lands
    // where the pointer went, and the frames after it find the pointer
    // still there.
    desktop.move(QPoint(150, 150));
    desktop.move(QPoint(250, 200));
    desktop.button(true);
    desktop.button(false);
    desktop.tap(XK_h);
    desktop.tap(XK_i);

    // Written while it records, chunk by chunk.
    TrackFiles running;
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(running.read(working) && running.holdsInput(),
                              qPrintable(running.error.isEmpty() ? QStringLiteral("input not in the files")
                                                                 : running.error),
                              10000);
    // The video has its first frames on disk too.
    const QString video = working + ZorRecordFolder::kScreenDir + ZorRecordFolder::kScreenMkv;
    ZOR_TRY_VERIFY_WITH_TIMEOUT(QFileInfo(video).size() > 4096, 15000);
    QCOMPARE(::kill(pid_t(child.processId()), SIGKILL), 0);
    QVERIFY(child.waitForFinished(zorTestCeiling(5000)));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    RecordingRecoveryManager manager(temp.path());
    manager.prepare();
    QCOMPARE(manager.pendingFolders().size(), 1);
    const QString recovered = manager.pendingFolders().first();
    QString opened;
    int openedFlags = 0;
    ScreenPlaybackWindow::registerFactory(
        [&opened, &openedFlags](const QString &folder, const QRect &, int flags, const QMap<QString, QString> &) {
            opened = folder;
            openedFlags = flags;
            return true;
        });
    QVERIFY(manager.recoverFolder(recovered));
    QCOMPARE(opened, recovered);
    QCOMPARE(openedFlags & 6, 6);

    TrackFiles files;
    QVERIFY2(files.read(recovered), qPrintable(files.error));
    QVERIFY(files.holdsInput());
    QCOMPARE(files.clicks[0].action, QStringLiteral("click"));
    QCOMPARE(files.clicks[0].button, QStringLiteral("left"));
    QCOMPARE(files.clicks[0].pos, QPoint(150, 100));
    QCOMPARE(files.clicks[1].action, QStringLiteral("release"));
    QCOMPARE(files.keys.fps, 10);

    ZorPlaybackTrackManager playback(recovered, false);
    QVERIFY(playback.loadManagerMetadata());
    playback.setupPlaybackTracks();
    QVERIFY2(playback.mouseTrack(), "no mouse track");
    QVERIFY2(playback.keyboardTrack(), "no keyboard track");
    QVERIFY(!playback.keyboardTrack()->entries().isEmpty());
    QVERIFY(!playback.mouseTrack()->cursorIds().isEmpty());
}

QTEST_MAIN(TestKilledRecordingX11)
#include "test_killedrecording_x11.moc"
