// The description written as a recording starts: on a thread of its own,
// so a disk slow to sync holds no caller; a wait ends with the file there,
// the last start's description winning; a failed write is logged. Runs with
// the syscall shim preloaded, which holds every sync while a marker file is
// there.

#include "zorrecordfolder.h"
#include "zortesttime.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

ZorRecordMeta metaOf(int fps, bool microphone)
{
    ZorRecordMeta meta;
    meta.version = QStringLiteral("1.0");
    meta.recordArea = QRect(10, 20, 320, 240);
    meta.fps = fps;
    meta.systemAudio = true;
    meta.microphoneAudio = microphone;
    return meta;
}

bool shimLoaded()
{
    return qgetenv("LD_PRELOAD").contains("ZorSyscallShim");
}

} // namespace

class TestRecordMetaWriter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void writtenBesideTheCaller_data();
    void writtenBesideTheCaller();
    void failedWriteIsLogged();
};

void TestRecordMetaWriter::writtenBesideTheCaller_data()
{
    QTest::addColumn<bool>("quickRecorder");
    QTest::addColumn<bool>("stalledDisk");
    QTest::addColumn<int>("starts");
    QTest::addColumn<bool>("waitByDestructor");
    for (const bool quick : {false, true}) {
        const char *kind = quick ? "quick" : "multi-track";
        QTest::addRow("%s, stalled disk", kind) << quick << true << 1 << false;
        QTest::addRow("%s, two starts", kind) << quick << false << 2 << false;
        QTest::addRow("%s, waited for by its end", kind) << quick << false << 1 << true;
    }
}

void TestRecordMetaWriter::writtenBesideTheCaller()
{
    QFETCH(bool, quickRecorder);
    QFETCH(bool, stalledDisk);
    QFETCH(int, starts);
    QFETCH(bool, waitByDestructor);
    if (stalledDisk && !shimLoaded())
        QSKIP("needs the syscall shim preloaded (run through CTest)");
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString marker = folder.filePath(QStringLiteral("disk-stalled"));
    const QString file = folder.path() + QLatin1String(ZorRecordFolder::kMetaFile);
    {
        ZorRecordMetaWriter writer;
        if (stalledDisk) {
            QVERIFY(QFile(marker).open(QIODevice::WriteOnly));
            qputenv("ZOR_SHIM_SYNC_STALL_WHILE", QFile::encodeName(marker));
        }
        for (int start = 0; start < starts; ++start)
            writer.start(metaOf(20 + start, start % 2 == 1), folder.path(), quickRecorder);
        if (stalledDisk) {
            // The start returned with its write still held at the sync: the
            // description is not in place yet.
            zorTestPause(200);
            QVERIFY(!QFileInfo::exists(file));
            QVERIFY(QFile::remove(marker));
        }
        if (!waitByDestructor)
            writer.wait();
    }
    qunsetenv("ZOR_SHIM_SYNC_STALL_WHILE");
    ZorRecordMeta read;
    QString error;
    QVERIFY2(ZorRecordMeta::read(folder.path(), &read, &error), qPrintable(error));
    const ZorRecordMeta last = metaOf(20 + starts - 1, starts == 2);
    QCOMPARE(read.fps, last.fps);
    QCOMPARE(read.recordArea, last.recordArea);
    QCOMPARE(read.microphoneAudio, last.microphoneAudio);
    QCOMPARE(read.toJson(quickRecorder), last.toJson(quickRecorder));
}

void TestRecordMetaWriter::failedWriteIsLogged()
{
    QTemporaryDir parent;
    const QString missing = parent.filePath(QStringLiteral("gone"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[ZorRecordMetaWriter\\] The recording's "
                                                                         "description is not written: .+")));
    ZorRecordMetaWriter writer;
    writer.start(metaOf(25, false), missing, false);
    writer.wait();
    QVERIFY(!QFileInfo::exists(missing));
}

QTEST_GUILESS_MAIN(TestRecordMetaWriter)
#include "test_recordmetawriter.moc"
