// Joining microphone segments and finding voice files: sizes of the joined
// file, and damaged or unwritable cases that must keep every segment.

#include "zorrecordvoicetrack.h"
#include "zortesttone.h"
#include "zorwavfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

class TestVoiceMerge : public QObject
{
    Q_OBJECT

private:
    QString segment(const QTemporaryDir &dir, int index, double seconds)
    {
        const QString path = ZorRecordVoiceTrack::segmentPath(dir.filePath("microphone_20260101_120000.wav"), index);
        ZorTestTone::writeToneWav(path, 440, seconds, 44100, 2);
        return path;
    }

private Q_SLOTS:
    void segmentNames()
    {
        QCOMPARE(ZorRecordVoiceTrack::segmentPath("/v/microphone_1.wav", 0), QString("/v/microphone_1_part0.wav"));
        QCOMPARE(ZorRecordVoiceTrack::segmentPath("/v/microphone_1.wav", 12), QString("/v/microphone_1_part12.wav"));
    }

    void oneSegmentIsRenamed()
    {
        QTemporaryDir dir;
        const QString part = segment(dir, 0, 0.1);
        const QByteArray bytes = [&] { QFile f(part); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        const QString out = dir.filePath("microphone_20260101_120000.wav");
        QVERIFY(ZorRecordVoiceTrack::mergeMicrophoneSegments({part}, out));
        QVERIFY(!QFile::exists(part));
        QFile merged(out);
        QVERIFY(merged.open(QIODevice::ReadOnly));
        QCOMPARE(merged.readAll(), bytes);
    }

    void threeSegmentsAreJoined()
    {
        QTemporaryDir dir;
        const QStringList parts{segment(dir, 0, 0.1), segment(dir, 1, 0.25), segment(dir, 2, 0.05)};
        qint64 payload = 0;
        QByteArray expectedData;
        for (const QString &p : parts) {
            QFile f(p);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray all = f.readAll();
            payload += all.size() - 44;
            expectedData += all.mid(44);
        }
        const QString out = dir.filePath("microphone_20260101_120000.wav");
        QVERIFY(ZorRecordVoiceTrack::mergeMicrophoneSegments(parts, out));
        QFile merged(out);
        QVERIFY(merged.open(QIODevice::ReadOnly));
        const QByteArray bytes = merged.readAll();
        QCOMPARE(qint64(qFromLittleEndian<quint32>(bytes.constData() + 4)), qint64(bytes.size() - 8));
        QCOMPARE(qint64(qFromLittleEndian<quint32>(bytes.constData() + 40)), payload);
        QCOMPARE(bytes.mid(44), expectedData);
        for (const QString &p : parts)
            QVERIFY(!QFile::exists(p));
    }

    // Damaged input or an output that cannot be written: every segment that
    // was not joined stays on disk.
    void damagedCases_data()
    {
        QTest::addColumn<int>("damaged");       // segment replaced by a few bytes, -1 none
        QTest::addColumn<bool>("blockedOutput"); // output's parent is a regular file
        QTest::addColumn<bool>("merged");
        QTest::newRow("bad first segment") << 0 << false << false;
        QTest::newRow("bad middle segment") << 1 << false << true;
        QTest::newRow("output cannot be written") << -1 << true << false;
    }
    void damagedCases()
    {
        QFETCH(int, damaged);
        QFETCH(bool, blockedOutput);
        QFETCH(bool, merged);
        QTemporaryDir dir;
        const QStringList parts{segment(dir, 0, 0.1), segment(dir, 1, 0.1), segment(dir, 2, 0.1)};
        if (damaged >= 0) {
            QFile f(parts[damaged]);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("RIFF12");
        }
        QString out = dir.filePath("microphone_20260101_120000.wav");
        if (blockedOutput) {
            QFile blocker(dir.filePath("file"));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            out = dir.filePath("file/microphone.wav");
        }
        QCOMPARE(ZorRecordVoiceTrack::mergeMicrophoneSegments(parts, out), merged);
        QCOMPARE(QFile::exists(out), merged);
        for (int i = 0; i < parts.size(); ++i)
            QCOMPARE(QFile::exists(parts[i]), !merged || i == damaged);
        if (merged) {
            ZorWavInfo info;
            QString error;
            QVERIFY(ZorReadWavInfo(out, &info, &error));
            QCOMPARE(info.dataSize, qint64(2 * 4410 * 4));
        }
    }

    void findVoiceFile_data()
    {
        QTest::addColumn<QStringList>("files"); // in order of age, oldest first
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("found");
        QTest::newRow("recovered wins") << QStringList{"microphone_1_recovered.wav", "microphone_1.wav"} << "microphone"
                                        << "microphone_1_recovered.wav";
        QTest::newRow("recovered alone") << QStringList{"microphone_1_recovered.wav"} << "microphone"
                                         << "microphone_1_recovered.wav";
        QTest::newRow("newest plain") << QStringList{"system_audio_1.wav", "system_audio_2.wav", "microphone_3.wav"}
                                      << "system_audio" << "system_audio_2.wav";
        QTest::newRow("none") << QStringList{"microphone_1.wav"} << "system_audio" << "";
    }
    void findVoiceFile()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, prefix);
        QFETCH(QString, found);
        QTemporaryDir dir;
        QDateTime time = QDateTime::currentDateTime().addSecs(-100);
        for (const QString &name : files) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
            f.flush(); // the write would otherwise stamp the file again at close
            time = time.addSecs(10);
            QVERIFY(f.setFileTime(time, QFileDevice::FileModificationTime));
        }
        const QString result = findVoiceTrackFile(dir.path(), prefix);
        QCOMPARE(result, found.isEmpty() ? QString() : QFileInfo(dir.filePath(found)).absoluteFilePath());
    }
};

QTEST_MAIN(TestVoiceMerge)
#include "test_voicemerge.moc"
