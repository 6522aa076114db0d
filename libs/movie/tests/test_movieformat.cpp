// The recording folder's files: defaults of the description, golden bytes
// of the binary files, and hostile or cut files refused without damage.

#include "zormovieconfig.h"
#include "zorrecordfolder.h"
#include "zorrecordsession.h"
#include "zorwavfile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <sys/stat.h>

namespace {

QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

QByteArray riff(const QByteArray &chunks)
{
    QByteArray bytes("RIFF");
    QByteArray size(4, '\0');
    qToLittleEndian<quint32>(quint32(4 + chunks.size()), size.data());
    return bytes + size + "WAVE" + chunks;
}

QByteArray chunk(const char *id, const QByteArray &payload, bool pad = true)
{
    QByteArray size(4, '\0');
    qToLittleEndian<quint32>(quint32(payload.size()), size.data());
    QByteArray out = QByteArray(id, 4) + size + payload;
    if (pad && (payload.size() & 1))
        out += '\0';
    return out;
}

QByteArray fmtPayload(int tag, int channels, int rate, int bits, int size = 16)
{
    QByteArray fmt(size, '\0');
    qToLittleEndian<quint16>(quint16(tag), fmt.data());
    qToLittleEndian<quint16>(quint16(channels), fmt.data() + 2);
    qToLittleEndian<quint32>(quint32(rate), fmt.data() + 4);
    if (size >= 16)
        qToLittleEndian<quint16>(quint16(bits), fmt.data() + 14);
    return fmt;
}

// Records every declaration, in order.
class RecordingIO final : public ZorConfigIO
{
public:
    QStringList keys;
    void addInt(const QString &key, int *) override { keys << key; }
    void setInt(const QString &, int) override {}
    void addBool(const QString &key, bool *) override { keys << key; }
    void setBool(const QString &, bool) override {}
    void addColor(const QString &key, QColor *) override { keys << key; }
    void setColor(const QString &, const QColor &) override {}
    void addDouble(const QString &key, double *) override { keys << key; }
    void setDouble(const QString &, double) override {}
    void addFont(const QString &key, QFont *) override { keys << key; }
    void setFont(const QString &, const QFont &) override {}
};

} // namespace

class TestMovieFormat : public QObject
{
    Q_OBJECT

private slots:
    void metaDefaults_data();
    void metaDefaults();
    void quickRecorderMetaRoundTrip();
    void frameIndexGoldenBytes();
    void hostileFrameIndexes_data();
    void hostileFrameIndexes();
    void keyMetaGoldenBytes();
    void hostileKeyMeta_data();
    void hostileKeyMeta();
    void mouseFilesRoundTrip();
    void openFilesReadToTheirLastChunk_data();
    void openFilesReadToTheirLastChunk();
    void oversizedJsonRefused();
    void wavChunks_data();
    void wavChunks();
    void wavWriterFixesSizesAtClose();
    void sessionFoldersBelongToTheirOwner();
    void configDeclaresUniqueKeys();

private:
    QTemporaryDir mDir;
};

void TestMovieFormat::metaDefaults_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("fps");
    QTest::addColumn<bool>("mouse");
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<bool>("durationMissing");
    QTest::newRow("empty object") << QByteArray("{}") << 25 << true << qint64(0) << true;
    QTest::newRow("fps as text, no mouseTrack") << QByteArray(R"({"fps":"30","duration":5,"tracks":{"keyboardTrack":true}})")
                                                << 25 << true << qint64(5) << false;
    QTest::newRow("recordingDuration alone") << QByteArray(R"({"recordingDuration":1234})") << 25 << true << qint64(1234) << false;
    QTest::newRow("duration wins") << QByteArray(R"({"duration":99,"recordingDuration":1234})") << 25 << true << qint64(99) << false;
    QTest::newRow("duration as numeric text") << QByteArray(R"({"duration":"4321","fps":60})") << 60 << true << qint64(4321) << false;
    QTest::newRow("mouse off") << QByteArray(R"({"duration":0,"tracks":{"mouseTrack":false}})") << 25 << false << qint64(0) << false;
}

void TestMovieFormat::metaDefaults()
{
    QFETCH(QByteArray, text);
    QFETCH(int, fps);
    QFETCH(bool, mouse);
    QFETCH(qint64, duration);
    QFETCH(bool, durationMissing);
    const ZorRecordMeta meta = ZorRecordMeta::fromJson(json(text.constData()));
    QCOMPARE(meta.fps, fps);
    QCOMPARE(meta.mouseTrack, mouse);
    QCOMPARE(meta.durationMs, duration);
    QCOMPARE(meta.durationMissing, durationMissing);
    QCOMPARE(meta.screenTrack, true);
    QCOMPARE(meta.pixelRatio, 1.0);
    QCOMPARE(meta.devicePixelRatio, 1.0);
}

void TestMovieFormat::quickRecorderMetaRoundTrip()
{
    ZorRecordMeta meta;
    meta.recordArea = QRect(10, 20, 300, 200);
    meta.fps = 24;
    meta.durationMs = 5000;
    meta.totalFrames = 120;
    meta.pixelRatio = 1.25;
    meta.devicePixelRatio = 2.0;
    meta.systemAudio = true;
    QString error;
    QVERIFY2(meta.write(mDir.path(), true, &error), qPrintable(error));
    const QJsonObject written = QJsonDocument::fromJson([&] {
        QFile f(mDir.filePath(QStringLiteral("TrackManager.meta")));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }()).object();
    QCOMPARE(written.value(QStringLiteral("version")).toString(), QStringLiteral("1.0"));
    QCOMPARE(written.value(QStringLiteral("duration")).toInt(), 0);
    QVERIFY(!written.contains(QStringLiteral("totalFrames")));
    QVERIFY(!written.contains(QStringLiteral("actualRecordedFrames")));
    ZorRecordMeta back;
    QVERIFY(ZorRecordMeta::read(mDir.path(), &back, &error));
    QCOMPARE(back.recordArea, meta.recordArea);
    QCOMPARE(back.fps, 24);
    QCOMPARE(back.durationMs, qint64(0));
    QVERIFY(!back.durationMissing);
    QVERIFY(back.screenTrack);
    QVERIFY(!back.mouseTrack);
    QVERIFY(!back.keyboardTrack);
    QVERIFY(back.systemAudio);
    QVERIFY(!back.microphoneAudio);
    QCOMPARE(back.pixelRatio, 1.25);

    QVERIFY(meta.write(mDir.path(), false, &error));
    QVERIFY(ZorRecordMeta::read(mDir.path(), &back, &error));
    QCOMPARE(back.durationMs, qint64(5000));
    QCOMPARE(back.totalFrames, 120);
    QVERIFY(back.mouseTrack);
}

void TestMovieFormat::frameIndexGoldenBytes()
{
    const QByteArray golden = QByteArray::fromHex("00000001" "00000003" "00000000" "00000000" "00000002");
    QCOMPARE(ZorFrameIndexes::encode({0, 0, 2}), golden);
    QVector<int> indexes;
    QString error;
    QVERIFY(ZorFrameIndexes::decode(golden, &indexes, &error));
    QCOMPARE(indexes, QVector<int>({0, 0, 2}));
    const QString path = mDir.filePath(QStringLiteral("frame_indexes.dat"));
    QVERIFY(ZorFrameIndexes::write(path, {5, 6}, &error));
    QVERIFY(ZorFrameIndexes::read(path, &indexes, &error));
    QCOMPARE(indexes, QVector<int>({5, 6}));
}

void TestMovieFormat::hostileFrameIndexes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("version 2") << QByteArray::fromHex("00000002" "00000001" "00000000");
    QTest::newRow("count 0") << QByteArray::fromHex("00000001" "00000000");
    QTest::newRow("count 1000001") << QByteArray::fromHex("00000001" "000F4241") + QByteArray(4000004, '\0');
    QTest::newRow("count beyond the bytes") << QByteArray::fromHex("00000001" "000F4240" "00000000");
    QTest::newRow("negative count") << QByteArray::fromHex("00000001" "80000000");
    QTest::newRow("truncated entry") << QByteArray::fromHex("00000001" "00000002" "00000000" "0000");
    QTest::newRow("header cut") << QByteArray::fromHex("000000");
}

void TestMovieFormat::hostileFrameIndexes()
{
    QFETCH(QByteArray, bytes);
    QVector<int> indexes{7};
    QString error;
    QVERIFY(!ZorFrameIndexes::decode(bytes, &indexes, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(indexes, QVector<int>({7}));
}

void TestMovieFormat::keyMetaGoldenBytes()
{
    ZorKeyMeta meta;
    meta.fps = 30;
    meta.areaWidth = 800;
    meta.areaHeight = 600;
    meta.records = {{Qt::Key_A, true, 3}, {Qt::Key_A, false, 5}};
    const QByteArray golden = QByteArray("ZORK") + QByteArray::fromHex("02000000" "1e000000" "00000000" "0000000000000000"
                                                                       "20030000" "58020000"
                                                                       "41000000" "01000000" "03000000"
                                                                       "41000000" "00000000" "05000000");
    QCOMPARE(meta.encode(), golden);
    ZorKeyMeta back;
    QString error;
    QVERIFY(ZorKeyMeta::decode(golden, &back, &error));
    QCOMPARE(back.fps, 30);
    QCOMPARE(back.areaWidth, 800);
    QCOMPARE(back.records.size(), 2);
    QCOMPARE(back.records[1].frame, 5);
    QVERIFY(back.records[0].pressed);
    QVERIFY(!back.records[1].pressed);
}

void TestMovieFormat::hostileKeyMeta_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QByteArray header = QByteArray("ZORK") + QByteArray(28, '\0');
    QByteArray huge = header;
    qToLittleEndian<qint32>(0x7fffffff, huge.data() + 4);
    QByteArray negative = header;
    qToLittleEndian<qint32>(-1, negative.data() + 4);
    QByteArray wraps = header + QByteArray(12, '\0');
    // 32 + 12 x 0x40000001 is 44 in 32 bits: the size of this file.
    qToLittleEndian<qint32>(0x40000001, wraps.data() + 4);
    QByteArray cut = header;
    qToLittleEndian<qint32>(2, cut.data() + 4);
    cut += QByteArray(20, '\0');
    QTest::newRow("N = 0x7fffffff") << huge;
    QTest::newRow("negative N") << negative;
    QTest::newRow("size wraps in 32 bits") << wraps;
    QTest::newRow("truncated record") << cut;
    QTest::newRow("truncated header") << QByteArray("ZORK");
}

void TestMovieFormat::hostileKeyMeta()
{
    QFETCH(QByteArray, bytes);
    ZorKeyMeta meta;
    meta.fps = 99;
    QString error;
    QVERIFY(!ZorKeyMeta::decode(bytes, &meta, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(meta.fps, 99);
}

void TestMovieFormat::mouseFilesRoundTrip()
{
    MouseTrackEvent move;
    move.frame = 4;
    move.pos = QPoint(-1, -1);
    move.action = QStringLiteral("hide");
    move.cursor = QStringLiteral("arrow");
    MouseTrackEvent wheel;
    wheel.frame = 6;
    wheel.action = QStringLiteral("wheel");
    wheel.delta = -120;
    wheel.horizontal = true;
    wheel.timestamp = 1LL << 40;
    const QString moves = mDir.filePath(QStringLiteral("mousemoves-0.json"));
    const QString clicks = mDir.filePath(QStringLiteral("mouseclicks-0.json"));
    QString error;
    QVERIFY(ZorMouseFiles::writeEvents(moves, true, {move}, &error));
    QVERIFY(ZorMouseFiles::writeEvents(clicks, false, {wheel}, &error));
    QVector<MouseTrackEvent> events;
    QVERIFY(ZorMouseFiles::readEvents(moves, true, &events, &error));
    QCOMPARE(events.size(), 1);
    QCOMPARE(events[0].action, QStringLiteral("hide"));
    QCOMPARE(events[0].pos, QPoint(-1, -1));
    QVERIFY(ZorMouseFiles::readEvents(clicks, false, &events, &error));
    QCOMPARE(events[0].delta, -120);
    QVERIFY(events[0].horizontal);
    QCOMPARE(events[0].timestamp, 1LL << 40);
    // A move without "action" is a move.
    QCOMPARE(MouseTrackEvent::fromJson(json(R"({"frame":2})"), true).action, QStringLiteral("move"));

    const QString cursors = mDir.filePath(QStringLiteral("cursor.json"));
    QVERIFY(ZorMouseFiles::writeCursors(cursors, {{QStringLiteral("arrow"), QStringLiteral("a.png"), 2.0, QPoint(3, 4)}}, &error));
    QVector<ZorCursorDescription> read;
    QVERIFY(ZorMouseFiles::readCursors(cursors, &read, &error));
    QCOMPARE(read.size(), 1);
    QCOMPARE(read[0].devicePixelRatio, 2.0);
    QCOMPARE(read[0].hotspot, QPoint(3, 4));

    QFile broken(mDir.filePath(QStringLiteral("broken.json")));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("[{\"frame\": 1},");
    broken.close();
    events = {move};
    QVERIFY(!ZorMouseFiles::readEvents(broken.fileName(), true, &events, &error));
    QCOMPARE(events.size(), 1);
    QVERIFY(!ZorMouseFiles::readCursors(moves, &read, &error));
}

// Track files as the recorder leaves them when it is cut off: the head,
// whole chunks and maybe a torn piece of the next one.
void TestMovieFormat::openFilesReadToTheirLastChunk_data()
{
    QTest::addColumn<int>("chunks");
    QTest::addColumn<int>("tornBytes");
    QTest::newRow("head only") << 0 << 0;
    QTest::newRow("head, torn chunk") << 0 << 5;
    QTest::newRow("two chunks") << 2 << 0;
    QTest::newRow("two chunks, torn third") << 2 << 7;
}

void TestMovieFormat::openFilesReadToTheirLastChunk()
{
    QFETCH(int, chunks);
    QFETCH(int, tornBytes);
    QString error;
    const auto fileOf = [this](const QString &name, const QByteArray &bytes) {
        const QString path = mDir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return QString();
        return path;
    };
    const auto torn = [tornBytes](const QByteArray &next) { return next.left(tornBytes); };

    QByteArray moves = ZorMouseFiles::kEventsHead;
    QVector<MouseTrackEvent> written;
    for (int c = 0; c <= chunks; ++c) {
        QVector<MouseTrackEvent> chunk;
        for (int i = 0; i < 3; ++i) {
            MouseTrackEvent move;
            move.frame = c * 3 + i;
            move.pos = QPoint(c, i);
            move.action = QStringLiteral("move");
            chunk << move;
        }
        const QByteArray bytes = ZorMouseFiles::encodeEventChunk(true, chunk, c == 0);
        if (c == chunks) {
            moves += torn(bytes);
        } else {
            moves += bytes;
            written += chunk;
        }
    }
    QVector<MouseTrackEvent> events;
    QVERIFY2(ZorMouseFiles::readEvents(fileOf("open-moves.json", moves), true, &events, &error), qPrintable(error));
    QCOMPARE(events.size(), written.size());
    for (int i = 0; i < events.size(); ++i)
        QCOMPARE(events[i].pos, written[i].pos);
    // Closed, the same file is plain JSON.
    if (tornBytes == 0)
        QVERIFY(!QJsonDocument::fromJson(moves + ZorMouseFiles::kEventsTail).isNull());

    ZorKeyMeta header;
    header.fps = 20;
    header.areaWidth = 64;
    header.areaHeight = 48;
    QByteArray keys = header.encodeHeader(true, 0);
    QVector<ZorKeyRecord> records;
    for (int c = 0; c < chunks; ++c) {
        const QVector<ZorKeyRecord> chunk{{Qt::Key_A + c, true, c}, {Qt::Key_A + c, false, c + 1}};
        keys += ZorKeyMeta::encodeRecords(chunk);
        records += chunk;
    }
    keys += torn(ZorKeyMeta::encodeRecords({{Qt::Key_Z, true, 9}}));
    ZorKeyMeta meta;
    QVERIFY2(ZorKeyMeta::read(fileOf("open.keymeta", keys), &meta, &error), qPrintable(error));
    QCOMPARE(meta.fps, 20);
    QCOMPARE(meta.areaWidth, 64);
    QCOMPARE(meta.records.size(), records.size());
    for (int i = 0; i < records.size(); ++i)
        QCOMPARE(meta.records[i].key, records[i].key);
    // Finished, the header holds the count and the file the format of old.
    QByteArray finished = keys.left(32 + 12 * records.size());
    finished.replace(0, 32, header.encodeHeader(false, records.size()));
    header.records = records;
    QCOMPARE(finished, header.encode());

    QByteArray map = ZorFrameIndexes::encodeHeader(ZorFrameIndexes::kOpenCount);
    QVector<int> indexes;
    for (int c = 0; c < chunks; ++c) {
        const QVector<int> chunk{c, c, c + 1};
        map += ZorFrameIndexes::encodeEntries(chunk);
        indexes += chunk;
    }
    map += ZorFrameIndexes::encodeEntries({99}).left(qMin(tornBytes, 3));
    QVector<int> read{-5};
    const bool mapRead = ZorFrameIndexes::read(fileOf("open-map.dat", map), &read, &error);
    // A map needs one entry at least.
    QCOMPARE(mapRead, !indexes.isEmpty());
    if (mapRead)
        QCOMPARE(read, indexes);
}

void TestMovieFormat::oversizedJsonRefused()
{
    const QString path = mDir.filePath(QStringLiteral("huge.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(ZorRecordFolder::kMaxJsonBytes + 1));
    file.close();
    QJsonDocument document;
    QString error;
    QVERIFY(!ZorReadJsonFile(path, &document, &error));
    QVERIFY(error.contains(QLatin1String("larger than")));
    QFile::remove(path);
}

void TestMovieFormat::wavChunks_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("bits");
    QTest::addColumn<qint64>("dataSize");
    const QByteArray fmt = chunk("fmt ", fmtPayload(1, 2, 44100, 16));
    const QByteArray data = chunk("data", QByteArray(44100 * 4, '\0'));
    QTest::newRow("canonical") << riff(fmt + data) << QString() << 16 << qint64(44100 * 4);
    QTest::newRow("LIST first") << riff(chunk("LIST", QByteArray(26, 'x')) + fmt + data) << QString() << 16 << qint64(44100 * 4);
    QTest::newRow("odd chunk, padded") << riff(chunk("junk", QByteArray(3, 'x')) + fmt + chunk("data", QByteArray(8, 1)))
                                       << QString() << 16 << qint64(8);
    QTest::newRow("24-bit parses") << riff(chunk("fmt ", fmtPayload(1, 2, 44100, 24)) + data) << QString() << 24 << qint64(44100 * 4);
    QTest::newRow("fmt 14") << riff(chunk("fmt ", fmtPayload(1, 2, 44100, 16, 14)) + data)
                            << "Invalid WAV file: fmt chunk too small" << 0 << qint64(0);
    QTest::newRow("no data") << riff(fmt) << "Invalid WAV file: missing fmt or data chunk" << 0 << qint64(0);
    QTest::newRow("not RIFF") << QByteArray("RIFX\0\0\0\0WAVE", 12) << "Invalid WAV file: RIFF header not found" << 0 << qint64(0);
    QTest::newRow("data cut short") << riff(fmt + chunk("data", QByteArray(100, 0))).left(44 + 60) << QString() << 16 << qint64(60);
}

void TestMovieFormat::wavChunks()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    QFETCH(int, bits);
    QFETCH(qint64, dataSize);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    ZorWavInfo info;
    QString got;
    QCOMPARE(ZorReadWavInfo(&buffer, &info, &got), error.isEmpty());
    QCOMPARE(got, error);
    if (error.isEmpty()) {
        QCOMPARE(info.bitsPerSample, bits);
        QCOMPARE(info.dataSize, dataSize);
        QCOMPARE(bytes.mid(int(info.dataOffset - 8), 4), QByteArray("data"));
    }
}

void TestMovieFormat::wavWriterFixesSizesAtClose()
{
    const QString path = mDir.filePath(QStringLiteral("out.wav"));
    ZorWavWriter writer;
    QVERIFY(writer.open(path, 48000, 2, 16));
    QVERIFY(writer.write(QByteArray(48000 * 4, '\x01')));
    QVERIFY(writer.close());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QCOMPARE(bytes.size(), 44 + 48000 * 4);
    QCOMPARE(bytes.left(44), ZorWavWriter::header(48000, 2, 16, false, 48000 * 4));
    QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 4), quint32(36 + 48000 * 4));
    ZorWavInfo info;
    QString error;
    QVERIFY(ZorReadWavInfo(path, &info, &error));
    QCOMPARE(info.durationMs(), qint64(1000));
    QCOMPARE(info.dataOffset, qint64(44));

    // An odd payload gets its pad byte, and the walker still finds the end.
    ZorWavWriter odd;
    QVERIFY(odd.open(path, 8000, 1, 8));
    QVERIFY(odd.write(QByteArray(3, 'x')));
    QVERIFY(odd.close());
    QCOMPARE(QFileInfo(path).size(), qint64(48));
    QVERIFY(ZorReadWavInfo(path, &info, &error));
    QCOMPARE(info.dataSize, qint64(3));
}

void TestMovieFormat::sessionFoldersBelongToTheirOwner()
{
    QString firstPath;
    {
        ZorRecordSession first(mDir.path(), ZorRecordSession::MultiTrack);
        ZorRecordSession second(mDir.path(), ZorRecordSession::MultiTrack);
        QVERIFY(first.isValid() && second.isValid());
        QVERIFY(first.path() != second.path());
        QCOMPARE(QFileInfo(first.path()).dir().dirName(), QStringLiteral("RecordTempFile"));
        QVERIFY(QFileInfo(first.path()).fileName().contains(QRegularExpression(QStringLiteral("^\\d{8}_\\d{6}_\\d{3}"))));
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(first.path()).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0700);
        firstPath = first.path();
        QVERIFY(second.remove());
        QVERIFY(QFileInfo::exists(first.path()));
        first.release();
    }
    QVERIFY(QFileInfo::exists(firstPath));
    ZorRecordSession quick(mDir.path(), ZorRecordSession::Quick);
    QCOMPARE(QFileInfo(quick.path()).dir().dirName(), QStringLiteral("QuickRecordTempFile"));

    // A Temp path whose parent is a file: a clear error, no folder.
    QFile blocker(mDir.filePath(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ZorRecordSession refused(blocker.fileName(), ZorRecordSession::Quick);
    QVERIFY(!refused.isValid());
    QVERIFY(!refused.errorString().isEmpty());
}

void TestMovieFormat::configDeclaresUniqueKeys()
{
    RecordingIO io;
    ZorMovieConfigInit(&io);
    QCOMPARE(gZorMovieConfigIO, &io);
    QCOMPARE(QSet<QString>(io.keys.begin(), io.keys.end()).size(), io.keys.size());
    for (const char *key : {"ZorMovie.encode.exitRecordAfterEncode", "ZorMovie.record.dontShowRecordingWarning",
                            "EnableHardwareAcceleration", "ZorMovie.playback.mouse.smoothTrack",
                            "ZorMovie.record.recordToolbarDisplayType", "ZorMovie.playback.keyboard.maxHistoryCount",
                            "ZorMovie.playback.keyboard.keepTime", "ZorMovie.playback.keyboard.maxContinueChar",
                            "ZorMovie.playback.mouse.simplifyAnimation", "ZorMovie.record.camera.size",
                            "ZorMovie.record.camera.size2"})
        QVERIFY2(io.keys.contains(QLatin1String(key)), key);
    gZorMovieConfig.encodeFormat = 1;
    QCOMPARE(ZorMovieFormatSuffix(), QStringLiteral("gif"));
    gZorMovieConfig.encodeFormat = 3;
    QCOMPARE(ZorMovieFormatSuffix(), QStringLiteral("webp"));
    gZorMovieConfig.encodeFormat = 7;
    QCOMPARE(ZorMovieFormatSuffix(), QStringLiteral("mp4"));
    ZorMovieConfigInit(nullptr);
}

QTEST_GUILESS_MAIN(TestMovieFormat)
#include "test_movieformat.moc"
