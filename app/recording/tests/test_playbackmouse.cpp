// The mouse track on mouse folders written by the recorder's writers: the
// cursor before, between and after samples, hidden cursors, where the
// smoothing stops, held and short clicks, wheel sequences, refused cursor
// image names, and the composed frame with cursor, click and progress.

#include "zorplaybackcountdowntrack.h"
#include "zorplaybackmousetrack.h"
#include "zorplaybacksession.h"
#include "zorplaybacktrackmanager.h"

#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(MouseTrackEvent)

namespace {

MouseTrackEvent mouseEvent(int frame, const char *action, QPoint pos, const char *cursorOrButton = "arrow",
                      qint64 timestamp = 0, int delta = 0)
{
    MouseTrackEvent e;
    e.frame = frame;
    e.action = QLatin1String(action);
    e.pos = pos;
    const bool isMove = e.action == QLatin1String("move") || e.action == QLatin1String("hide");
    (isMove ? e.cursor : e.button) = QLatin1String(cursorOrButton);
    e.timestamp = timestamp;
    e.delta = delta;
    return e;
}

bool writeMouse(const QString &folder, const QVector<MouseTrackEvent> &moves, const QVector<MouseTrackEvent> &clicks,
                const QStringList &imageNames = {"arrow.png"})
{
    QDir().mkpath(folder + "/cursors");
    QImage image(12, 12, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    if (!image.save(folder + "/cursors/arrow.png") || !image.save(folder + "/cursors/hand.png"))
        return false;
    QVector<ZorCursorDescription> cursors;
    for (const QString &name : imageNames) {
        ZorCursorDescription c;
        c.id = QFileInfo(name).baseName();
        c.image = name;
        c.hotspot = QPoint(2, 4);
        cursors << c;
    }
    QString error;
    return ZorMouseFiles::writeEvents(folder + "/mousemoves-0.json", true, moves, &error)
        && ZorMouseFiles::writeEvents(folder + "/mouseclicks-0.json", false, clicks, &error)
        && ZorMouseFiles::writeCursors(folder + "/cursor.json", cursors, &error);
}

} // namespace

class TestPlaybackMouse : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cursorState_data();
    void cursorState();
    void heldAndShortClicks_data();
    void heldAndShortClicks();
    void wheelSequences();
    void cursorImageNames_data();
    void cursorImageNames();
    void limits();
    void composedFrame();
};

void TestPlaybackMouse::cursorState_data()
{
    QTest::addColumn<QVector<MouseTrackEvent>>("moves");
    QTest::addColumn<QVector<MouseTrackEvent>>("clicks");
    QTest::addColumn<int>("frame");
    QTest::addColumn<bool>("drawable");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QPointF>("pos");
    const QVector<MouseTrackEvent> line{mouseEvent(2, "move", {0, 0}), mouseEvent(6, "move", {40, 0})};
    QTest::newRow("before the first move") << line << QVector<MouseTrackEvent>() << 1 << false << true << QPointF();
    QTest::newRow("on a sample") << line << QVector<MouseTrackEvent>() << 2 << true << true << QPointF(0, 0);
    QTest::newRow("smoothed half way") << line << QVector<MouseTrackEvent>() << 4 << true << true << QPointF(20, 0);
    QTest::newRow("after the last") << line << QVector<MouseTrackEvent>() << 9 << true << true << QPointF(40, 0);
    QTest::newRow("a click stops the smoothing")
        << line << QVector<MouseTrackEvent>{mouseEvent(5, "click", {0, 0}, "left")} << 4 << true << true << QPointF(0, 0);
    QTest::newRow("a cursor change stops it")
        << QVector<MouseTrackEvent>{mouseEvent(2, "move", {0, 0}), mouseEvent(6, "move", {40, 0}, "hand")}
        << QVector<MouseTrackEvent>() << 4 << true << true << QPointF(0, 0);
    QTest::newRow("equal frames stop it")
        << QVector<MouseTrackEvent>{mouseEvent(2, "move", {0, 0}), mouseEvent(2, "move", {40, 0})} << QVector<MouseTrackEvent>()
        << 3 << true << true << QPointF(40, 0);
    QTest::newRow("hide") << QVector<MouseTrackEvent>{mouseEvent(2, "move", {5, 5}), mouseEvent(4, "hide", {5, 5})}
                          << QVector<MouseTrackEvent>() << 5 << false << false << QPointF(5, 5);
    QTest::newRow("no position") << QVector<MouseTrackEvent>{mouseEvent(2, "move", {5, 5}), mouseEvent(4, "move", {-1, -1})}
                                 << QVector<MouseTrackEvent>() << 4 << false << false << QPointF(-1, -1);
}

void TestPlaybackMouse::cursorState()
{
    QFETCH(QVector<MouseTrackEvent>, moves);
    QFETCH(QVector<MouseTrackEvent>, clicks);
    QFETCH(int, frame);
    QFETCH(bool, drawable);
    QFETCH(bool, visible);
    QFETCH(QPointF, pos);
    QTemporaryDir dir;
    QVERIFY(writeMouse(dir.path(), moves, clicks, {"arrow.png", "hand.png"}));
    ZorPlaybackMouseTrack track(dir.path());
    QVERIFY(track.errorString().isEmpty());
    track.setCurrentFrame(frame);
    QCOMPARE(track.cursorDrawable(), drawable);
    QCOMPARE(track.cursorVisible(), visible);
    if (drawable || !visible)
        QCOMPARE(track.cursorPos(), pos);
}

void TestPlaybackMouse::heldAndShortClicks_data()
{
    QTest::addColumn<qint64>("releaseAfterMs");
    QTest::addColumn<bool>("withRelease");
    QTest::addColumn<bool>("withClick");
    QTest::addColumn<bool>("held");
    QTest::newRow("499 ms is short") << qint64(499) << true << true << false;
    QTest::newRow("500 ms is held") << qint64(500) << true << true << true;
    QTest::newRow("no release is short") << qint64(0) << false << true << false;
    QTest::newRow("release without click") << qint64(0) << true << false << false;
}

void TestPlaybackMouse::heldAndShortClicks()
{
    QFETCH(qint64, releaseAfterMs);
    QFETCH(bool, withRelease);
    QFETCH(bool, withClick);
    QFETCH(bool, held);
    QVector<MouseTrackEvent> clicks;
    if (withClick)
        clicks << mouseEvent(3, "click", {10, 10}, "left", 1000);
    if (withRelease)
        clicks << mouseEvent(20, "release", {10, 10}, "left", 1000 + releaseAfterMs);
    QTemporaryDir dir;
    QVERIFY(writeMouse(dir.path(), {mouseEvent(0, "move", {10, 10})}, clicks));
    ZorPlaybackMouseTrack track(dir.path());
    const int at = withClick ? 3 : 20;
    for (int f = 0; f <= at; ++f)
        track.setCurrentFrame(f);
    QCOMPARE(track.activeEffects().size(), 1);
    QCOMPARE(track.activeEffects().first().held, held);
    if (withClick)
        QVERIFY(track.pressScale() <= 1.0f);
}

void TestPlaybackMouse::wheelSequences()
{
    QTemporaryDir dir;
    const QVector<MouseTrackEvent> clicks{mouseEvent(2, "wheel", {5, 5}, "", 0, 120), mouseEvent(3, "wheel", {5, 5}, "", 0, 120),
                                          mouseEvent(4, "wheel", {5, 5}, "", 0, -120)};
    QVERIFY(writeMouse(dir.path(), {mouseEvent(0, "move", {5, 5})}, clicks));
    ZorPlaybackMouseTrack track(dir.path());
    track.setCurrentFrame(0);
    track.setCurrentFrame(2);
    QCOMPARE(track.activeEffects().size(), 1);
    track.setCurrentFrame(3); // same direction, early in the animation: reused
    QCOMPARE(track.activeEffects().size(), 1);
    QCOMPARE(track.activeEffects().first().delta, 120);
    track.setCurrentFrame(4); // reversed: a new animation downwards
    QCOMPARE(track.activeEffects().size(), 1);
    QCOMPARE(track.activeEffects().first().delta, -120);
    track.setWheelEffectsOn(false);
    track.resetEffects();
    track.setCurrentFrame(2);
    QVERIFY(track.activeEffects().isEmpty());
}

void TestPlaybackMouse::cursorImageNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("loaded");
    QTest::newRow("plain") << "arrow.png" << true;
    QTest::newRow("parent folder") << "../x.png" << false;
    QTest::newRow("absolute") << "/tmp/x.png" << false;
    QTest::newRow("sub folder") << "sub/arrow.png" << false;
    QTest::newRow("backslash") << "..\\x.png" << false;
}

void TestPlaybackMouse::cursorImageNames()
{
    QFETCH(QString, name);
    QFETCH(bool, loaded);
    QTemporaryDir dir;
    const QString mouse = dir.filePath("Mouse");
    QVERIFY(writeMouse(mouse, {mouseEvent(0, "move", {1, 1}, "x")}, {}, {name}));
    // The crafted names point at real images outside the cursor folder.
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(mouse + "/x.png"));
    QDir(mouse + "/cursors").mkpath("sub");
    QVERIFY(image.save(mouse + "/cursors/sub/arrow.png"));
    if (name.startsWith('/'))
        QVERIFY(image.save(name));
    if (!loaded)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Failed to load cursor image:"));
    ZorPlaybackMouseTrack track(mouse);
    QCOMPARE(track.errorString().isEmpty(), loaded);
    QCOMPARE(track.cursorIds().size(), loaded ? 1 : 0);
    if (name.startsWith('/'))
        QFile::remove(name);
}

void TestPlaybackMouse::limits()
{
    QTemporaryDir dir;
    QVERIFY(writeMouse(dir.path(), {mouseEvent(0, "move", {1, 1})}, {}));
    ZorPlaybackMouseTrack track(dir.path());
    track.setEffectSpeed(5.0);
    QCOMPARE(track.effectSpeed(), 1.8);
    track.setEffectSpeed(0.0);
    QCOMPARE(track.effectSpeed(), 0.2);
    track.setCursorSize(20);
    QCOMPARE(track.cursorSize(), 50);
    track.setEffectSpeed(1.0);
    track.setFps(30);
    QCOMPARE(track.clickDuration(), 24);
}

void TestPlaybackMouse::composedFrame()
{
    QTemporaryDir dir;
    QVERIFY(ZorPlaybackSession::write(dir.path()));
    ZorPlaybackTrackManager manager(dir.path(), false);
    QVERIFY(manager.mouseTrack());
    manager.setProgressVisible(true);
    manager.setProgressStyle(0);
    manager.setProgressFontSize(12);
    manager.setProgressColor(QColor(0x33, 0x88, 0xff));
    manager.setProgressBackgroundColor(QColor(0, 0, 0, 0xb3));
    manager.setMouseEffects(1, 1);
    for (int f = 0; f <= 13; ++f)
        manager.seekToFrame(f);
    QVERIFY(manager.mouseTrack()->cursorDrawable());
    QVERIFY(!manager.mouseTrack()->activeEffects().isEmpty());
    QImage frame(160, 120, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&frame);
    manager.paintTracks(&painter);
    painter.end();
    // The cursor's tip at the recorded position of frame 13.
    const QPoint tip = QPoint(20 + 13 * 4, 30 + 13 * 2);
    QCOMPARE(frame.pixelColor(tip + QPoint(1, 4)).red() < 60, true);
    const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!artifacts.isEmpty()) {
        QDir().mkpath(artifacts);
        QVERIFY(frame.scaled(480, 360).save(artifacts + "/playback-composed-frame.png"));
    }
}

QTEST_MAIN(TestPlaybackMouse)
#include "test_playbackmouse.moc"
