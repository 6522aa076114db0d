// The animated image pin and its frame decoder on the offscreen platform:
// GIFs through Qt's reader, animated WebP (written here with libwebp's
// encoder) through libwebp's decoder, animated PNG (written here chunk by
// chunk) through libZorAVCodec's decoder, loops, slots, speed and frame
// steps, failed loads and the restore of a copy with another suffix.
#include "dynamicimagedecodethread.h"
#include "pindatabase.h"
#include "pintesthome.h"
#include "pintestnotices.h"
#include "pinwindowdynamicpicture.h"
#include "pinwindowmanager.h"
#include "zorapngwriter.h"
#include "zorfileutils.h"
#include "zorhostilegif.h"
#include "zorsettings.h"
#include "zortestmemoryceiling.h"
#include "zortesttime.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMenu>
#include <QMimeData>
#include <QSqlQuery>
#include <QtTest>

#include <webp/encode.h>
#include <webp/mux.h>

namespace {

const QString kData = QStringLiteral(ZOR_PIN_TEST_DATA);

// An animated WebP of `frames` solid frames of 16 x 12, 40 ms each.
QByteArray animatedWebp(int frames, int loopCount)
{
    WebPAnimEncoderOptions options;
    WebPAnimEncoderOptionsInit(&options);
    options.anim_params.loop_count = loopCount;
    WebPAnimEncoder *encoder = WebPAnimEncoderNew(16, 12, &options);
    WebPConfig config;
    WebPConfigInit(&config);
    config.lossless = 1;
    int timestamp = 0;
    for (int i = 0; i < frames; ++i) {
        WebPPicture picture;
        WebPPictureInit(&picture);
        picture.use_argb = 1;
        picture.width = 16;
        picture.height = 12;
        WebPPictureAlloc(&picture);
        for (int p = 0; p < 16 * 12; ++p)
            picture.argb[p] = 0xff000000u | (uint32_t(40 * i) << 16) | 0x80u;
        WebPAnimEncoderAdd(encoder, &picture, timestamp, &config);
        WebPPictureFree(&picture);
        timestamp += 40;
    }
    WebPAnimEncoderAdd(encoder, nullptr, timestamp, nullptr);
    WebPData data;
    WebPDataInit(&data);
    WebPAnimEncoderAssemble(encoder, &data);
    const QByteArray bytes(reinterpret_cast<const char *>(data.bytes), int(data.size));
    WebPDataClear(&data);
    WebPAnimEncoderDelete(encoder);
    return bytes;
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return file.fileName();
}

// The three-frame GIF copied under that name and pinned as a dropped file.
PinWindowDynamicPicture *pinGifCopy(const QTemporaryDir &dir, const QString &name)
{
    const QString path = dir.filePath(name);
    QFile::copy(kData + QStringLiteral("/three-frames.gif"), path);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    return qobject_cast<PinWindowDynamicPicture *>(PinWindowRoute::instance()->LoadPinWindowFromMimeData(&mime));
}

struct DecodeRun
{
    QList<int> frames;
    bool finished = false;
    QString failure;
};

// Runs a decoder to its end, taking every frame at once.
DecodeRun decodeAll(const QString &path, int startFrame, int totalFrames)
{
    DecodeRun run;
    DynamicImageDecodeThread decoder(path, startFrame, totalFrames, 7);
    QObject::connect(&decoder, &DynamicImageDecodeThread::sigFrameDecoded, &decoder,
                     [&](int generation, const QImage &image, int delay, int index) {
                         QCOMPARE(generation, 7);
                         QVERIFY(!image.isNull());
                         QVERIFY(delay >= 1);
                         run.frames << index;
                         decoder.releaseFrameSlot();
                     });
    QObject::connect(&decoder, &DynamicImageDecodeThread::sigDecodingFinished, &decoder,
                     [&](int) { run.finished = true; });
    QObject::connect(&decoder, &DynamicImageDecodeThread::sigDecodingFailed, &decoder,
                     [&](int, const QString &message) { run.failure = message; });
    decoder.start();
    if (!QTest::qWaitFor([&] { return run.finished || !run.failure.isEmpty(); }, zorTestCeiling(10000)))
        run.failure = QStringLiteral("the decoder did not end");
    decoder.stop();
    return run;
}

} // namespace

class TestPinKindAnimated : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void webpLoopsAsTheFileSays();
    void apngPinAnimates_data();
    void apngPinAnimates();
    void webpFailures_data();
    void webpFailures();
    void webpCanvasOverTheCapRefused();
    void gifOverTheBudgetRefused_data();
    void gifOverTheBudgetRefused();
    void gifDecodesFromAStartFrame();
    void stopWhileBlocked();
    void playsAndStopsAfterItsLoops();
    void speedLadder();
    void frameSteps();
    void menuShowsSpeedAndFrame();
    void brokenFileGoesToTheImageKind();
    void copyWithAnotherSuffixRestores();
    void gifRestores();
    void damagedCopyKeepsThePin();

private:
    QTemporaryDir m_dir;
};

void TestPinKindAnimated::initTestCase()
{
    initQVariantUtils();
}

void TestPinKindAnimated::init()
{
    gSet.pinPosition = 2;
    gSet.pinSupportedType = 31;
    gSet.pinActionOnRepeatPin = 3;
    PinWindowRoute::registerInstance(new PinWindowManager);
    // A notice of the case before is still up for a few seconds.
    closeNotices();
}

void TestPinKindAnimated::cleanup()
{
    PinWindowRoute::release();
    QFile::remove(getPinWindowDatabaseFilePath());
    QDir data(getAppDataPath(DataDir));
    for (const QString &name : data.entryList(QDir::Files))
        data.remove(name);
}

void TestPinKindAnimated::webpLoopsAsTheFileSays()
{
    const QString path = writeFile(m_dir, QStringLiteral("loop3.webp"), animatedWebp(2, 3));
    AnimatedWebpDecoder decoder(path);
    QVERIFY(decoder.isValid());
    QCOMPARE(decoder.frameCount(), 2);
    QCOMPARE(decoder.loopCount(), 2);
    const DecodeRun run = decodeAll(path, 0, 2);
    QVERIFY(run.failure.isEmpty());
    QVERIFY(run.finished);
    QCOMPARE(run.frames, (QList<int>{0, 1, 0, 1, 0, 1}));
    // From frame 1 on the first pass, from 0 after that.
    QCOMPARE(decodeAll(path, 1, 2).frames, (QList<int>{1, 0, 1, 0, 1}));
}

void TestPinKindAnimated::apngPinAnimates_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("png suffix") << "moving.png";
    QTest::newRow("apng suffix") << "moving.apng";
}

// Three solid frames of 24 x 16 (red 30 ms, green 60 ms, blue 90 ms),
// played twice as the file says.
void TestPinKindAnimated::apngPinAnimates()
{
    QFETCH(QString, name);
    const QList<QColor> colours = {Qt::red, Qt::green, Qt::blue};
    QList<QImage> frames;
    for (const QColor &colour : colours) {
        QImage frame(24, 16, QImage::Format_ARGB32);
        frame.fill(colour);
        frames << frame;
    }
    const QString path = m_dir.filePath(name);
    QVERIFY(ZorApngWriter::write(path, frames, {30, 60, 90}, 2));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    auto *pin = qobject_cast<PinWindowDynamicPicture *>(PinWindowRoute::instance()->LoadPinWindowFromMimeData(&mime));
    QVERIFY2(pin, "an animated PNG did not become an animated pin");
    QCOMPARE(pin->item()->totalFrames(), 3);
    // The same bounded worker as GIF and WebP: every frame of both passes.
    const DecodeRun run = decodeAll(path, 0, 3);
    QVERIFY2(run.failure.isEmpty(), qPrintable(run.failure));
    QVERIFY(run.finished);
    QCOMPARE(run.frames, (QList<int>{0, 1, 2, 0, 1, 2}));
    PinGraphicsDynamicItem item;
    QVERIFY(item.load(path));
    QCOMPARE(item.displaySize(), QSize(24, 16));
    QCOMPARE(item.currentImage().pixelColor(0, 0), QColor(Qt::red));
    item.start();
    QVERIFY(item.isPlaying());
    ZOR_TRY_VERIFY(!item.isPlaying());
    QVERIFY(item.decodingFinished());
    QCOMPARE(item.currentFrame(), 2);
    QCOMPARE(item.currentImage().pixelColor(0, 0), QColor(Qt::blue));
}

void TestPinKindAnimated::webpFailures_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << QByteArray() << "The WebP file is empty";
    QTest::newRow("not webp") << QByteArray("RIFF0000WEBPjunk") << "Failed to initialize animated WebP decoder";
}

void TestPinKindAnimated::webpFailures()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    const QString path = writeFile(m_dir, QStringLiteral("bad.webp"), bytes);
    QCOMPARE(decodeAll(path, 0, 2).failure, message);
}

// Two frames of 16 x 12 on a canvas of 16383 x 16383, the largest WebP
// allows: every frame would take 1 GiB. Refused from the header, and as a
// pin with a message.
void TestPinKindAnimated::webpCanvasOverTheCapRefused()
{
    QByteArray bytes = animatedWebp(2, 0);
    QCOMPARE(bytes.mid(12, 4), QByteArray("VP8X"));
    for (int field : {24, 27}) {
        bytes[field] = char(0xfe);
        bytes[field + 1] = char(0x3f);
        bytes[field + 2] = 0;
    }
    const QString path = writeFile(m_dir, QStringLiteral("huge-canvas.webp"), bytes);
    AnimatedWebpDecoder decoder(path);
    QVERIFY(!decoder.isValid());
    QVERIFY2(decoder.lastError().contains(QStringLiteral("too large")), qPrintable(decoder.lastError()));
    // Pinned, it says so and makes no pin.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    PinWindowRoute::instance()->LoadPinWindowFromMimeData(&mime);
    ZOR_TRY_VERIFY(!shownNotices().filter(QStringLiteral("too large")).isEmpty());
    QVERIFY(PinWindowManager::manager()->pinWindows().isEmpty());
}

void TestPinKindAnimated::gifOverTheBudgetRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("frames");
    QTest::newRow("a screen of 100 Mpx, first frame 1x1") << ZorHostileGif::write(QSize(10001, 10000), 2) << 2;
    QTest::newRow("200 frames of 16 Mpx") << ZorHostileGif::write(QSize(4096, 4096), 200) << 200;
    QTest::newRow("20 000 frames of 0.1 Mpx") << ZorHostileGif::write(QSize(320, 320), 20000) << 20000;
}

// Qt gives a GIF its first frame's size but draws every frame on the
// logical screen: the screen and the frames decide, as for WebP and animated
// PNG. A GIF over the budget is refused before a frame is decoded: the item,
// the frame decoder and the pin, each with a message.
void TestPinKindAnimated::gifOverTheBudgetRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, frames);
    QVERIFY(bytes.size() < 1024 * 1024);
    const QString path = writeFile(m_dir, QStringLiteral("hostile.gif"), bytes);
    zorTestResetPeakResident();
    const qint64 before = zorTestResidentKiB();
    PinGraphicsDynamicItem item;
    QVERIFY2(!item.load(path), "the item took the GIF");
    DynamicImageDecodeThread decoder(path, 0, frames, 3);
    QString failure;
    connect(&decoder, &DynamicImageDecodeThread::sigDecodingFailed, this,
            [&failure](int, const QString &message) { failure = message; });
    decoder.start();
    QVERIFY(decoder.wait(zorTestCeiling(10000)));
    ZOR_TRY_VERIFY(!failure.isEmpty());
    QVERIFY2(failure.contains(QStringLiteral("budget")), qPrintable(failure));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    PinWindowRoute::instance()->LoadPinWindowFromMimeData(&mime);
    ZOR_TRY_VERIFY(!shownNotices().filter(QStringLiteral("too large")).isEmpty());
    // Nor is its first frame pinned as a still picture: a pause, as nothing comes.
    zorTestPause(500);
    QVERIFY(PinWindowManager::manager()->pinWindows().isEmpty());
    const qint64 grownMiB = (zorTestPeakResidentKiB() - before) / 1024;
    QVERIFY2(grownMiB < 100, qPrintable(QStringLiteral("the peak grew by %1 MiB").arg(grownMiB)));
}

void TestPinKindAnimated::gifDecodesFromAStartFrame()
{
    // Qt reads the NETSCAPE count 1 as one repeat: two passes in all.
    const DecodeRun run = decodeAll(kData + QStringLiteral("/three-frames-once.gif"), 1, 3);
    QVERIFY(run.failure.isEmpty());
    QCOMPARE(run.frames, (QList<int>{1, 2, 0, 1, 2}));
}

void TestPinKindAnimated::stopWhileBlocked()
{
    DynamicImageDecodeThread decoder(kData + QStringLiteral("/three-frames.gif"), 0, 3, 1);
    int frames = 0;
    connect(&decoder, &DynamicImageDecodeThread::sigFrameDecoded, this, [&] { ++frames; });
    decoder.start();
    ZOR_TRY_COMPARE(frames, DynamicImageDecodeThread::kFrameSlots);
    // A pause: no frame comes while every slot is full.
    zorTestPause(50);
    QCOMPARE(frames, DynamicImageDecodeThread::kFrameSlots);
    QElapsedTimer clock;
    clock.start();
    decoder.stop();
    // A stop that waited on the full slots would never return.
    QVERIFY2(clock.elapsed() < zorTestCeiling(1000), qPrintable(QStringLiteral("the stop took %1 ms").arg(clock.elapsed())));
    QVERIFY(decoder.isFinished());
}

void TestPinKindAnimated::playsAndStopsAfterItsLoops()
{
    PinGraphicsDynamicItem item;
    QVERIFY(item.load(kData + QStringLiteral("/three-frames-once.gif")));
    QCOMPARE(item.totalFrames(), 3);
    QCOMPARE(item.displaySize(), QSize(32, 24));
    item.start();
    QVERIFY(item.isPlaying());
    ZOR_TRY_VERIFY(!item.isPlaying());
    QVERIFY(item.decodingFinished());
    QCOMPARE(item.currentFrame(), 2);
    QCOMPARE(item.currentImage().pixelColor(0, 0), QColor(0, 0, 255));
    // Play after the end shows nothing new until a step replaced the decoder.
    item.start();
    // A pause: no frame comes.
    zorTestPause(30);
    QCOMPARE(item.currentFrame(), 2);
}

void TestPinKindAnimated::speedLadder()
{
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(kData + QStringLiteral("/three-frames.gif"))});
    auto *pin = qobject_cast<PinWindowDynamicPicture *>(PinWindowRoute::instance()->LoadPinWindowFromMimeData(&mime));
    QVERIFY(pin);
    QList<double> up;
    for (int i = 0; i < 7; ++i) {
        pin->speedUp();
        up << pin->item()->playbackSpeed();
    }
    QCOMPARE(up, (QList<double>{1.5, 2.25, 3.375, 5.0625, 7.59375, 8.0, 8.0}));
    pin->resetSpeed();
    QCOMPARE(pin->item()->playbackSpeed(), 1.0);
    for (int i = 0; i < 8; ++i)
        pin->speedDown();
    QCOMPARE(pin->item()->playbackSpeed(), 0.1);
}

void TestPinKindAnimated::frameSteps()
{
    // An item without frames (its load failed) ignores steps instead of
    // dividing by its frame count.
    PinGraphicsDynamicItem empty;
    QVERIFY(!empty.load(m_dir.filePath(QStringLiteral("missing.gif"))));
    empty.stepNextFrame();
    empty.stepPrevFrame();
    QCOMPARE(empty.currentFrame(), 0);

    PinGraphicsDynamicItem item;
    QVERIFY(item.load(kData + QStringLiteral("/three-frames.gif")));
    QCOMPARE(item.currentFrame(), 0);
    const int generation = item.generation();
    item.stepPrevFrame();
    QCOMPARE(item.currentFrame(), 2);
    QCOMPARE(item.currentImage().pixelColor(0, 0), QColor(0, 0, 255));
    QVERIFY(item.generation() > generation);
    item.stepNextFrame();
    QCOMPARE(item.currentFrame(), 0);
    QCOMPARE(item.currentImage().pixelColor(0, 0), QColor(255, 0, 0));
    // A frame of an older generation arriving late is dropped.
    item.onFrameDecoded(generation, QImage(4, 4, QImage::Format_ARGB32), 10, 1);
    QCOMPARE(item.queuedFrames(), 0);
    QVERIFY(!item.isPlaying());
    // A frame of 0 ms is shown for 1 ms.
    QImage green(32, 24, QImage::Format_ARGB32);
    green.fill(Qt::green);
    item.onFrameDecoded(item.generation(), green, 0, 1);
    QCOMPARE(item.queuedFrames(), 1);
    item.stepNextFrame();
    QCOMPARE(item.currentFrame(), 1);
    QCOMPARE(item.currentDelay(), 1);
}

void TestPinKindAnimated::menuShowsSpeedAndFrame()
{
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(kData + QStringLiteral("/three-frames.gif"))});
    auto *pin = qobject_cast<PinWindowDynamicPicture *>(PinWindowRoute::instance()->LoadPinWindowFromMimeData(&mime));
    QVERIFY(pin);
    pin->togglePlayPause();
    pin->speedUp();
    QMenu menu;
    pin->setupPlaybackActions(&menu);
    QStringList texts;
    for (QAction *action : menu.actions())
        texts << action->text();
    QCOMPARE(texts.first(), QStringLiteral("Play"));
    QVERIFY(texts.contains(QStringLiteral("Speed: 1.5x")));
    QVERIFY(texts.contains(QStringLiteral("Frame: %1/3").arg(pin->item()->currentFrame() + 1)));
}

void TestPinKindAnimated::brokenFileGoesToTheImageKind()
{
    const QString path = writeFile(m_dir, QStringLiteral("broken.gif"), QByteArray("GIF89a not really"));
    QVERIFY(!PinWindowDynamicPicture::fromFilePath(path, nullptr));
    QDir data(getAppDataPath(DataDir));
    QCOMPARE(data.entryList(QDir::Files).filter(QStringLiteral(".gif")), QStringList());
    QSqlQuery query = PinDataQuery::query();
    query.exec(QStringLiteral("SELECT COUNT(*) FROM PinItem WHERE type = 'DynamicImage'"));
    query.next();
    QCOMPARE(query.value(0).toInt(), 0);
}

void TestPinKindAnimated::copyWithAnotherSuffixRestores()
{
    QVERIFY(PinWindowDynamicPicture::isDynamicImageFile(kData + QStringLiteral("/two-pages.tif")));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(kData + QStringLiteral("/two-pages.tif"))});
    auto *pin = qobject_cast<PinWindowDynamicPicture *>(PinWindowRoute::instance()->LoadPinWindowFromMimeData(&mime));
    QVERIFY(pin);
    QVERIFY(pin->mediaPath().endsWith(QLatin1String(".tif")));
    QCOMPARE(pin->item()->totalFrames(), 2);
    PinWindowManager *manager = restartPinManager();
    QCOMPARE(manager->pinWindows().size(), 1);
    auto *restored = qobject_cast<PinWindowDynamicPicture *>(manager->pinWindows().first());
    QVERIFY(restored);
    QVERIFY(QFileInfo::exists(restored->mediaPath()));
    QCOMPARE(restored->item()->totalFrames(), 2);
}

void TestPinKindAnimated::gifRestores()
{
    auto *pin = pinGifCopy(m_dir, QStringLiteral("UPPER.GIF"));
    QVERIFY(pin);
    QVERIFY(pin->mediaPath().endsWith(QLatin1String(".gif")));
    PinWindowManager *manager = restartPinManager();
    QCOMPARE(manager->pinWindows().size(), 1);
    auto *restored = qobject_cast<PinWindowDynamicPicture *>(manager->pinWindows().first());
    QVERIFY(restored && restored->item()->isPlaying());
}

// A copy that no longer decodes keeps the pin closed with its files.
void TestPinKindAnimated::damagedCopyKeepsThePin()
{
    auto *pin = pinGifCopy(m_dir, QStringLiteral("damaged.gif"));
    QVERIFY(pin);
    const QString copy = pin->mediaPath();
    const QString meta = pin->getSaveFilePath(QStringLiteral("meta"));
    pin->saveData();
    PinWindowRoute::release();
    QFile damaged(copy);
    QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("GIF89a no longer a picture");
    damaged.close();
    PinWindowManager *manager = restartPinManager();
    QVERIFY(manager->pinWindows().isEmpty());
    QVERIFY(QFileInfo::exists(copy));
    QVERIFY(QFileInfo::exists(meta));
    QSqlQuery query = PinDataQuery::query();
    QVERIFY(query.exec(QStringLiteral("SELECT COUNT(*) FROM PinItem WHERE pinOnScreen = 0")) && query.next());
    QCOMPARE(query.value(0).toInt(), 1);
}

PIN_TEST_MAIN(TestPinKindAnimated)
#include "test_pinkindanimated.moc"
