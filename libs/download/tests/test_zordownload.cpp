#include "zordownload.h"
#include "zordownloaditem.h"
#include "zornetwork.h"
#include "zortesthttpserver.h"
#include "zortesttime.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString md5Of(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

QByteArray patternBytes(int size, char seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 31 + seed) & 0xff);
    return bytes;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Serves one file with an ETag and honours "Range: bytes=N-" and If-Range
// the way a web server does.
struct FileServer {
    QByteArray content;
    QByteArray etag = "\"v1\"";
    qint64 cutAfter = -1;
    bool stall = false;
    bool wrongRangeStart = false;

    ZorTestHttpResponse answer(const ZorTestHttpRequest &request) const
    {
        ZorTestHttpResponse response;
        response.headers.append(qMakePair(QByteArray("ETag"), etag));
        response.cutAfterBytes = cutAfter;
        response.stallAfterCut = stall;
        const QByteArray range = request.header("range");
        const QByteArray ifRange = request.header("if-range");
        const bool rangeValid = range.startsWith("bytes=") && (ifRange.isEmpty() || ifRange == etag);
        if (!rangeValid) {
            response.body = content;
            return response;
        }
        const qint64 start = range.mid(6, range.indexOf('-') - 6).toLongLong();
        const qint64 reportedStart = wrongRangeStart ? 0 : start;
        response.status = 206;
        response.body = content.mid(start);
        response.headers.append(qMakePair(QByteArray("Content-Range"),
                                          "bytes " + QByteArray::number(reportedStart) + '-'
                                              + QByteArray::number(content.size() - 1) + '/'
                                              + QByteArray::number(content.size())));
        return response;
    }
};

struct Finish {
    explicit Finish(ZorDownloadItem *item) : spy(item, &ZorDownloadItem::sigDownloadFinished) {}
    bool wait() { return spy.count() > 0 || spy.wait(15000); }
    bool success() const { return spy.first().first().toBool(); }
    QSignalSpy spy;
};

constexpr int kMiB = 1024 * 1024;

} // namespace

class TestZorDownload : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void sanitize_data();
    void sanitize();
    void namesThatSanitiseAlikeUseDifferentFiles();
    void downloadsAndReplacesTarget();
    void resumesCutDownloadWithRange();
    void changedFileRestartsFromZero();
    void rangeNotContinuingRestarts();
    void md5MismatchFallsBackToNextMirror();
    void md5MismatchOnLastMirrorFails();
    void validTargetNeedsNoRequest();
    void emptyUrlListFails();
    void setUrlsOnCompletedTaskDownloadsAgain();
    void cancelRemovesPartialFilesWithoutSignal();
    void rememberedMirrorIsUsed();
    void managerReusesRunningTask();
    void managerReplaysCompletedTask();
    void managerReplacesChangedRequest();
    void emptyTaskNameUsesTargetName();
    void quitCancelsRunningTasks();

private:
    ZorDownloadItem *newItem(const QStringList &urls, const QString &md5, const QString &name = "task");
    // Leaves temporary and metadata files as an ended process would.
    void leavePartialFilesAfterCut(FileServer &files, const QString &md5);

    ZorTestHttpServer *m_server = nullptr;
    QTemporaryDir *m_dir = nullptr;
    QString m_target;
};

void TestZorDownload::init()
{
    m_server = new ZorTestHttpServer(this);
    QVERIFY(m_server->listen());
    m_dir = new QTemporaryDir;
    m_target = m_dir->filePath("models/model.bin");
}

void TestZorDownload::cleanup()
{
    delete m_server;
    delete m_dir;
}

ZorDownloadItem *TestZorDownload::newItem(const QStringList &urls, const QString &md5, const QString &name)
{
    auto *item = new ZorDownloadItem(ZorNetwork::instance()->networkAccessManager(), urls, m_target, md5, name);
    connect(this, &QObject::destroyed, item, &QObject::deleteLater);
    return item;
}

void TestZorDownload::sanitize_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "model.bin" << "model.bin";
    QTest::newRow("slash and colon") << "ocr/zh:det" << "ocr-zh-det";
    QTest::newRow("control character") << QString("a\tb") << "a-b";
    QTest::newRow("trailing dots and spaces") << " name.. " << "name";
    QTest::newRow("only dots and spaces") << " . . " << "download";
}

void TestZorDownload::sanitize()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(ZorDownload::sanitizeFileName(name), expected);
}

void TestZorDownload::namesThatSanitiseAlikeUseDifferentFiles()
{
    m_server->setHandler([](const ZorTestHttpRequest &) {
        ZorTestHttpResponse response;
        response.hang = true;
        return response;
    });
    std::unique_ptr<ZorDownloadItem> slash(newItem({m_server->url("/f")}, QString(), "ocr/det"));
    std::unique_ptr<ZorDownloadItem> colon(newItem({m_server->url("/f")}, QString(), "ocr:det"));
    std::unique_ptr<ZorDownloadItem> safe(newItem({m_server->url("/f")}, QString(), "ocr-det"));
    QVERIFY(slash->temporaryFilePath() != colon->temporaryFilePath());
    QCOMPARE(QFileInfo(safe->temporaryFilePath()).fileName(), QString("ocr-det.zordownload"));
    QVERIFY(QFileInfo(slash->temporaryFilePath()).fileName().startsWith("ocr-det-"));
    QCOMPARE(QFileInfo(slash->temporaryFilePath()).absolutePath(), QFileInfo(m_target).absolutePath());
    QCOMPARE(slash->metadataFilePath(), slash->temporaryFilePath() + ".meta");
}

void TestZorDownload::downloadsAndReplacesTarget()
{
    QDir().mkpath(QFileInfo(m_target).absolutePath());
    QFile old(m_target);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old contents");
    old.close();
    FileServer files{patternBytes(200000, 1)};
    m_server->setHandler([&](const ZorTestHttpRequest &r) { return files.answer(r); });
    ZorDownloadItem *item = newItem({m_server->url("/model")}, md5Of(files.content));
    Finish finish(item);
    QVERIFY(finish.wait());
    QVERIFY(finish.success());
    QCOMPARE(readFile(m_target), files.content);
    QCOMPARE(item->getProgressPercent(), 100);
    QVERIFY(!QFile::exists(item->temporaryFilePath()));
    // A write the metadata's thread had begun finishes before its removal.
    QVERIFY(ZorDownloadItem::waitForMetadataWrites(zorTestCeiling(10000)));
    QVERIFY(!QFile::exists(item->metadataFilePath()));
}

void TestZorDownload::leavePartialFilesAfterCut(FileServer &files, const QString &md5)
{
    files.cutAfter = kMiB;
    files.stall = true;
    m_server->setHandler([&](const ZorTestHttpRequest &r) { return files.answer(r); });
    ZorDownloadItem *first = newItem({m_server->url("/model")}, md5);
    const QString temp = first->temporaryFilePath();
    const QString meta = first->metadataFilePath();
    ZOR_TRY_COMPARE_WITH_TIMEOUT(QFileInfo(temp).size(), qint64(kMiB), 15000);
    ZOR_TRY_VERIFY(QJsonDocument::fromJson(readFile(meta)).object().value("downloadedBytes").toInt() == kMiB);
    const QByteArray partial = readFile(temp);
    const QByteArray metadata = readFile(meta);
    delete first; // releases its files, as a clean shutdown does
    QVERIFY(ZorDownloadItem::waitForMetadataWrites(zorTestCeiling(10000)));
    QVERIFY(!QFile::exists(temp));
    // What a process that ended mid-download leaves behind.
    QFile tempFile(temp);
    QVERIFY(tempFile.open(QIODevice::WriteOnly));
    tempFile.write(partial);
    tempFile.close();
    QFile metaFile(meta);
    QVERIFY(metaFile.open(QIODevice::WriteOnly));
    metaFile.write(metadata);
    metaFile.close();
    files.cutAfter = -1;
    files.stall = false;
    m_server->clearRequests();
}

void TestZorDownload::resumesCutDownloadWithRange()
{
    FileServer files{patternBytes(3 * kMiB, 7)};
    leavePartialFilesAfterCut(files, md5Of(files.content));
    ZorDownloadItem *item = newItem({m_server->url("/model")}, md5Of(files.content));
    Finish finish(item);
    QVERIFY(finish.wait());
    QVERIFY2(finish.success(), qPrintable(item->getError()));
    QCOMPARE(m_server->requests().size(), 1);
    QCOMPARE(m_server->requests().first().header("range"), QByteArray("bytes=1048576-"));
    QCOMPARE(m_server->requests().first().header("if-range"), files.etag);
    QCOMPARE(readFile(m_target), files.content);
}

void TestZorDownload::changedFileRestartsFromZero()
{
    FileServer files{patternBytes(3 * kMiB, 7)};
    leavePartialFilesAfterCut(files, QString());
    files.content = patternBytes(2 * kMiB, 9);
    files.etag = "\"v2\"";
    ZorDownloadItem *item = newItem({m_server->url("/model")}, QString());
    Finish finish(item);
    QVERIFY(finish.wait());
    QVERIFY(finish.success());
    QCOMPARE(m_server->requests().size(), 2);
    QCOMPARE(m_server->requests().at(1).header("range"), QByteArray());
    QCOMPARE(readFile(m_target), files.content);
}

void TestZorDownload::rangeNotContinuingRestarts()
{
    FileServer files{patternBytes(3 * kMiB, 7)};
    leavePartialFilesAfterCut(files, QString());
    files.wrongRangeStart = true;
    ZorDownloadItem *item = newItem({m_server->url("/model")}, QString());
    Finish finish(item);
    QVERIFY(finish.wait());
    QVERIFY(finish.success());
    QCOMPARE(m_server->requests().size(), 2);
    QCOMPARE(readFile(m_target), files.content);
}

void TestZorDownload::md5MismatchFallsBackToNextMirror()
{
    const QByteArray good = patternBytes(100000, 3);
    m_server->setHandler([&](const ZorTestHttpRequest &request) {
        ZorTestHttpResponse response;
        response.body = request.path() == "/mirror1" ? patternBytes(100000, 4) : good;
        return response;
    });
    ZorDownloadItem *item = newItem({m_server->url("/mirror1"), m_server->url("/mirror2")}, md5Of(good).toUpper());
    Finish finish(item);
    QVERIFY(finish.wait());
    QVERIFY(finish.success());
    QCOMPARE(m_server->requests().size(), 2);
    QCOMPARE(m_server->requests().at(1).path(), QByteArray("/mirror2"));
    QCOMPARE(readFile(m_target), good);
}

void TestZorDownload::md5MismatchOnLastMirrorFails()
{
    const QByteArray served = patternBytes(1000, 5);
    m_server->setHandler([&](const ZorTestHttpRequest &) {
        ZorTestHttpResponse response;
        response.body = served;
        return response;
    });
    const QString expected = md5Of("something else");
    ZorDownloadItem *item = newItem({m_server->url("/only")}, expected);
    Finish finish(item);
    QVERIFY(finish.wait());
    QVERIFY(!finish.success());
    QCOMPARE(item->getError(),
             QString("MD5 verification failed: expected[%1], actual[%2]").arg(expected, md5Of(served)));
    QVERIFY(!QFile::exists(item->temporaryFilePath()));
    QVERIFY(!QFile::exists(m_target));
}

void TestZorDownload::validTargetNeedsNoRequest()
{
    const QByteArray content = "ready";
    QDir().mkpath(QFileInfo(m_target).absolutePath());
    QFile target(m_target);
    QVERIFY(target.open(QIODevice::WriteOnly));
    target.write(content);
    target.close();
    ZorDownloadItem *item = newItem({m_server->url("/x")}, md5Of(content));
    Finish finish(item); // connected after construction: still delivered
    QVERIFY(finish.wait());
    QVERIFY(finish.success());
    QCOMPARE(m_server->requests().size(), 0);
}

void TestZorDownload::emptyUrlListFails()
{
    ZorDownloadItem *item = newItem({}, QString());
    Finish finish(item);
    QVERIFY(finish.wait());
    QVERIFY(!finish.success());
    QCOMPARE(item->getError(), QString("No URLs provided"));
    QVERIFY(!item->setUrls({}, QString()));
}

void TestZorDownload::setUrlsOnCompletedTaskDownloadsAgain()
{
    QByteArray content = "first";
    m_server->setHandler([&](const ZorTestHttpRequest &) {
        ZorTestHttpResponse response;
        response.body = content;
        return response;
    });
    ZorDownloadItem *item = newItem({m_server->url("/f")}, QString());
    Finish finish(item);
    QVERIFY(finish.wait());
    QCOMPARE(item->state(), ZorDownloadItem::Completed);
    int downloaded = -1;
    int total = -1;
    item->getProgress(&downloaded, &total);
    QCOMPARE(downloaded, 0);
    QCOMPARE(total, 0);

    content = "second";
    QVERIFY(item->setUrl(m_server->url("/g"), md5Of(content)));
    QCOMPARE(item->state(), ZorDownloadItem::Running);
    QCOMPARE(item->getProgressPercent(), 0);
    ZOR_TRY_COMPARE(finish.spy.count(), 2);
    QVERIFY(finish.spy.last().first().toBool());
    QCOMPARE(readFile(m_target), content);
}

void TestZorDownload::cancelRemovesPartialFilesWithoutSignal()
{
    FileServer files{patternBytes(2 * kMiB, 2)};
    files.cutAfter = kMiB / 2;
    files.stall = true;
    m_server->setHandler([&](const ZorTestHttpRequest &r) { return files.answer(r); });
    ZorDownloadItem *item = newItem({m_server->url("/model")}, QString());
    Finish finish(item);
    ZOR_TRY_VERIFY_WITH_TIMEOUT(QFileInfo(item->temporaryFilePath()).size() > 0, 15000);
    ZOR_TRY_VERIFY(QFile::exists(item->metadataFilePath()));
    item->cancel();
    QVERIFY(!QFile::exists(item->temporaryFilePath()));
    QVERIFY(ZorDownloadItem::waitForMetadataWrites(zorTestCeiling(10000)));
    QVERIFY(!QFile::exists(item->metadataFilePath()));
    // A pause: a cancelled download reports no finish.
    zorTestPause(100);
    QCOMPARE(finish.spy.count(), 0);
}

void TestZorDownload::rememberedMirrorIsUsed()
{
    m_server->setHandler([](const ZorTestHttpRequest &) { return ZorTestHttpResponse::json("{}", 404); });
    const QStringList urls{m_server->url("/a"), m_server->url("/b"), m_server->url("/c")};
    QDir().mkpath(QFileInfo(m_target).absolutePath());
    const QString meta = QFileInfo(m_target).absolutePath() + "/task.zordownload.meta";
    QJsonObject metadata{{"taskName", "task"}, {"targetPath", m_target}, {"expectedMd5", ""},
                         {"currentUrl", urls[2]}, {"currentUrlIndex", 2}, {"totalBytes", -1},
                         {"urlList", QJsonArray::fromStringList(urls)}};
    QFile file(meta);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(metadata).toJson());
    file.close();
    ZorDownloadItem *item = newItem(urls, QString());
    Finish finish(item);
    QVERIFY(finish.wait());
    QVERIFY(!finish.success());
    QCOMPARE(m_server->requests().size(), 1);
    QCOMPARE(m_server->requests().first().path(), QByteArray("/c"));
}

void TestZorDownload::managerReusesRunningTask()
{
    m_server->setHandler([](const ZorTestHttpRequest &) {
        ZorTestHttpResponse response;
        response.hang = true;
        return response;
    });
    ZorDownload manager;
    ZorDownloadItem *first = manager.download("model", m_server->url("/m"), m_target, QString());
    ZOR_TRY_COMPARE(m_server->requests().size(), 1);
    QCOMPARE(first->objectName(), QString("model"));
    QCOMPARE(manager.download("model", m_server->url("/m"), m_target, QString()), first);
    // A pause: the second ask sends no second request.
    zorTestPause(100);
    QCOMPARE(m_server->requests().size(), 1);
    QCOMPARE(manager.downloadItems().size(), 1);
}

void TestZorDownload::managerReplaysCompletedTask()
{
    const QByteArray content = patternBytes(5000, 8);
    m_server->setHandler([&](const ZorTestHttpRequest &) {
        ZorTestHttpResponse response;
        response.body = content;
        return response;
    });
    ZorDownload manager;
    ZorDownloadItem *item = manager.download("model", m_server->url("/m"), m_target, md5Of(content));
    Finish first(item);
    QVERIFY(first.wait());
    QCOMPARE(manager.download("model", m_server->url("/m"), m_target, md5Of(content)), item);
    ZOR_TRY_COMPARE(first.spy.count(), 2);
    QCOMPARE(m_server->requests().size(), 1);
}

void TestZorDownload::managerReplacesChangedRequest()
{
    m_server->setHandler([](const ZorTestHttpRequest &) {
        ZorTestHttpResponse response;
        response.hang = true;
        return response;
    });
    ZorDownload manager;
    QPointer<ZorDownloadItem> old = manager.download("model", m_server->url("/v1"), m_target, QString());
    ZorDownloadItem *replacement = manager.download("model", m_server->url("/v2"), m_target, QString());
    QVERIFY(replacement != old.data());
    QCOMPARE(manager.downloadItems(), QList<ZorDownloadItem *>{replacement});
    ZOR_TRY_VERIFY(old.isNull());
    // The replacement's files survive the old task's deletion.
    ZOR_TRY_VERIFY(QFile::exists(replacement->metadataFilePath()));
}

void TestZorDownload::emptyTaskNameUsesTargetName()
{
    m_server->setHandler([](const ZorTestHttpRequest &) {
        ZorTestHttpResponse response;
        response.hang = true;
        return response;
    });
    ZorDownload manager;
    ZorDownloadItem *item = manager.download(QString(), m_server->url("/m"), m_target, QString());
    QCOMPARE(item->objectName(), QString());
    QCOMPARE(manager.downloadItem(QString()), item);
    QCOMPARE(QFileInfo(item->temporaryFilePath()).fileName(), QString("model.bin.zordownload"));
}

void TestZorDownload::quitCancelsRunningTasks()
{
    FileServer files{patternBytes(2 * kMiB, 2)};
    files.cutAfter = kMiB / 2;
    files.stall = true;
    m_server->setHandler([&](const ZorTestHttpRequest &r) { return files.answer(r); });
    ZorDownload manager;
    QPointer<ZorDownloadItem> item = manager.download("model", m_server->url("/m"), m_target, QString());
    const QString temp = item->temporaryFilePath();
    ZOR_TRY_VERIFY_WITH_TIMEOUT(QFileInfo(temp).size() > 0, 15000);
    QVERIFY(QMetaObject::invokeMethod(qApp, "aboutToQuit"));
    QVERIFY(manager.downloadItems().isEmpty());
    QVERIFY(!QFile::exists(temp));
    ZOR_TRY_VERIFY(item.isNull());
}

QTEST_GUILESS_MAIN(TestZorDownload)
#include "test_zordownload.moc"
