// Recovery of recordings cut off by the end of the program: which working
// folders are archived and where and which are offered, pruning of old
// archives, the WAV repair on cut and consistent files, and refused session
// descriptions.

#include "recordingrecoverymanager.h"
#include "zorplaybacksession.h"
#include "zorrecordfolder.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian<quint32>(v, b.data());
    return b;
}

QByteArray fmtChunk(int size = 16)
{
    QByteArray fmt(size, '\0');
    qToLittleEndian<quint16>(1, fmt.data());
    qToLittleEndian<quint16>(2, fmt.data() + 2);
    qToLittleEndian<quint32>(48000, fmt.data() + 4);
    if (size >= 14)
        qToLittleEndian<quint16>(4, fmt.data() + 12);
    return "fmt " + le32(quint32(size)) + fmt;
}

// RIFF header, chunks, and `data` bytes with the given stored sizes.
QByteArray wav(quint32 riffSize, const QByteArray &chunks, quint32 dataSize, int dataBytes)
{
    return "RIFF" + le32(riffSize) + "WAVE" + chunks + "data" + le32(dataSize) + QByteArray(dataBytes, '\x11');
}

void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
}

} // namespace

class TestRecordingRecovery : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void archives_data();
    void archives();
    void sameStampGetsSuffix();
    void pruning();
    void pruningRemovesLinksNotTheirTargets();
    void repairWav_data();
    void repairWav();
    void refusedDescriptions_data();
    void refusedDescriptions();
};

void TestRecordingRecovery::archives_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("pending");
    QTest::newRow("nothing") << QStringList() << QStringList();
    QTest::newRow(".DS_Store only") << QStringList{"RecordTempFile/a/.DS_Store", "RecordTempFile/a/b/.DS_Store"}
                                    << QStringList();
    QTest::newRow("a multi-track session") << QStringList{"RecordTempFile/s1/Screen/screen_record.mkv"}
                                           << QStringList{"RecordTempFile/s1"};
    QTest::newRow("both kinds, newest first")
        << QStringList{"RecordTempFile/s1/x", "RecordTempFile/s2/.hidden", "QuickRecordTempFile/q/x"}
        << QStringList{"RecordTempFile/s2", "RecordTempFile/s1", "QuickRecordTempFile/q"};
    // Saved to a file of the user's: archived with the others, not offered.
    QTest::newRow("an exported session")
        << QStringList{"RecordTempFile/s1/x", QStringLiteral("RecordTempFile/s1") + ZorRecordFolder::kExportedFile,
                       "RecordTempFile/s2/x", QStringLiteral("QuickRecordTempFile/q") + ZorRecordFolder::kExportedFile}
        << QStringList{"RecordTempFile/s2"};
}

void TestRecordingRecovery::archives()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, pending);
    QTemporaryDir temp;
    for (const QString &file : files)
        touch(temp.filePath(file));
    RecordingRecoveryManager manager(temp.path());
    const QDateTime now(QDate(2026, 12, 18), QTime(1, 2, 3, 45));
    manager.prepare(now);
    QStringList expected;
    for (const QString &session : pending)
        expected << temp.filePath("RecordingRecovery/20261218_010203_045/" + session);
    QCOMPARE(manager.pendingFolders(), expected);
    if (!pending.isEmpty()) {
        QVERIFY(!QFileInfo::exists(temp.filePath("RecordTempFile/" + QFileInfo(pending.first()).fileName())));
        QVERIFY(QFileInfo::exists(expected.first()));
    } else {
        QVERIFY(!QFileInfo::exists(temp.filePath("RecordingRecovery/20261218_010203_045")));
    }
}

void TestRecordingRecovery::sameStampGetsSuffix()
{
    QTemporaryDir temp;
    const QDateTime now(QDate(2026, 12, 18), QTime(1, 2, 3, 45));
    QDir().mkpath(temp.filePath("RecordingRecovery/20261218_010203_045"));
    touch(temp.filePath("RecordTempFile/s/x"));
    RecordingRecoveryManager manager(temp.path());
    manager.prepare(now);
    QCOMPARE(manager.pendingFolders(), QStringList{temp.filePath("RecordingRecovery/20261218_010203_045_1/RecordTempFile/s")});
}

void TestRecordingRecovery::pruning()
{
    QTemporaryDir temp;
    const QDateTime now(QDate(2026, 12, 18), QTime(12, 0));
    const QString root = temp.filePath("RecordingRecovery");
    QStringList made;
    // Seven fresh archives and two older than 30 days.
    for (int day = 1; day <= 7; ++day)
        made << now.addDays(-day).toString("yyyyMMdd_HHmmss_zzz");
    made << now.addDays(-40).toString("yyyyMMdd_HHmmss_zzz") << now.addDays(-41).toString("yyyyMMdd_HHmmss_zzz");
    for (const QString &name : made)
        touch(root + "/" + name + "/RecordTempFile/s/x");
    touch(root + "/notes/keep.txt");
    const QStringList removed = RecordingRecoveryManager::pruneArchives(root, now, QString());
    QCOMPARE(removed.size(), 4);
    QStringList left = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed);
    QCOMPARE(left, (QStringList{"notes"} + made.mid(0, 5)));
}

// An archive name that is a link (to the Data folder, say) goes as a link:
// what it points at keeps every file.
void TestRecordingRecovery::pruningRemovesLinksNotTheirTargets()
{
    QTemporaryDir temp;
    const QDateTime now(QDate(2026, 12, 18), QTime(12, 0));
    const QString root = temp.filePath("RecordingRecovery");
    touch(temp.filePath("Data/pins/pin.png"));
    touch(temp.filePath("Data/pins.db"));
    touch(temp.filePath("Outside/keep.txt"));
    const QString old = now.addDays(-40).toString("yyyyMMdd_HHmmss_zzz");
    const QString older = now.addDays(-41).toString("yyyyMMdd_HHmmss_zzz");
    QVERIFY(QDir().mkpath(root));
    QVERIFY(QFile::link(temp.filePath("Data"), root + "/" + old));
    // A real archive holding a link of its own.
    touch(root + "/" + older + "/RecordTempFile/s/x");
    QVERIFY(QFile::link(temp.filePath("Outside"), root + "/" + older + "/RecordTempFile/s/linked"));
    const QStringList removed = RecordingRecoveryManager::pruneArchives(root, now, QString());
    QCOMPARE(removed, (QStringList{old, older}));
    QVERIFY(!QFileInfo(root + "/" + old).isSymLink());
    QVERIFY(!QFileInfo::exists(root + "/" + older));
    QVERIFY(QFileInfo::exists(temp.filePath("Data/pins/pin.png")));
    QVERIFY(QFileInfo::exists(temp.filePath("Data/pins.db")));
    QVERIFY(QFileInfo::exists(temp.filePath("Outside/keep.txt")));
}

void TestRecordingRecovery::repairWav_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("repaired");
    QTest::addColumn<QString>("error");
    QTest::addColumn<qint64>("dataSize");
    QTest::addColumn<qint64>("riffSize");
    QTest::addColumn<qint64>("trimmed");
    QTest::newRow("never finalised, 44+4000+3") << wav(0, fmtChunk(), 0, 4003) << true << "" << qint64(4000)
                                                << qint64(4036) << qint64(3);
    QTest::newRow("consistent") << wav(4036, fmtChunk(), 4000, 4000) << false << "" << qint64(-1) << qint64(-1)
                                << qint64(0);
    QTest::newRow("odd chunk before data")
        << wav(0, fmtChunk() + "LIST" + le32(3) + QByteArray("abc") + '\0', 0, 400) << true << "" << qint64(400)
        << qint64(448) << qint64(0);
    QTest::newRow("fmt of 14") << wav(0, fmtChunk(14), 0, 40) << false << "Invalid WAV format chunk" << qint64(-1)
                               << qint64(-1) << qint64(0);
    QTest::newRow("not a wave") << QByteArray("RIFX0000WAVEfmt ") << false << "Invalid RIFF/WAVE header"
                                << qint64(-1) << qint64(-1) << qint64(0);
    QTest::newRow("no data chunk") << ("RIFF" + le32(0) + "WAVE" + fmtChunk()) << false
                                   << "Missing WAV format or data chunk" << qint64(-1) << qint64(-1) << qint64(0);
}

void TestRecordingRecovery::repairWav()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, repaired);
    QFETCH(QString, error);
    QFETCH(qint64, dataSize);
    QFETCH(qint64, riffSize);
    QFETCH(qint64, trimmed);
    QTemporaryDir dir;
    const QString input = dir.filePath("system_audio.wav");
    const QString output = dir.filePath("system_audio_recovered.wav");
    {
        QFile file(input);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    const WavRepairResult result = RecordingRecoveryManager::repairWavFile(input, output);
    QCOMPARE(result.repaired, repaired);
    QCOMPARE(result.error, error);
    QCOMPARE(result.trimmedBytes, trimmed);
    QCOMPARE(QFileInfo::exists(output), repaired);
    QFile original(input);
    QVERIFY(original.open(QIODevice::ReadOnly));
    QCOMPARE(original.readAll(), bytes);
    if (!repaired)
        return;
    QFile fixed(output);
    QVERIFY(fixed.open(QIODevice::ReadOnly));
    const QByteArray out = fixed.readAll();
    QCOMPARE(qint64(qFromLittleEndian<quint32>(out.constData() + 4)), riffSize);
    QCOMPARE(out.size(), riffSize + 8);
    QCOMPARE(qint64(qFromLittleEndian<quint32>(out.constData() + out.size() - dataSize - 4)), dataSize);
}

void TestRecordingRecovery::refusedDescriptions_data()
{
    QTest::addColumn<QJsonObject>("overrides");
    QTest::addColumn<QString>("warning");
    QTest::newRow("width 0") << QJsonObject{{"recordArea", QJsonObject{{"x", 0}, {"y", 0}, {"width", 0}, {"height", 50}}}}
                             << "Invalid recording area";
}

void TestRecordingRecovery::refusedDescriptions()
{
    QFETCH(QJsonObject, overrides);
    QFETCH(QString, warning);
    QTemporaryDir dir;
    ZorPlaybackSession::Layout layout;
    layout.metaOverrides = overrides;
    layout.voice = false;
    QVERIFY(ZorPlaybackSession::write(dir.path(), layout));
    RecordingRecoveryManager manager(dir.path());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
    QVERIFY(!manager.recoverFolder(dir.path()));
    QFile::remove(dir.path() + "/TrackManager.meta");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Failed to open recording metadata"));
    QVERIFY(!manager.recoverFolder(dir.path()));
}

QTEST_MAIN(TestRecordingRecovery)
#include "test_recordingrecovery.moc"
