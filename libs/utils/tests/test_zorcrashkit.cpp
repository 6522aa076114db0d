#include "zorcrashkit_p.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

class TestZorCrashKit : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void curlWaitsForTheFirstEvent();
    void envelopeItemHeadersAreJson_data();
    void envelopeItemHeadersAreJson();
};

// The transfer library (and the many libraries it brings) loads when an
// event is first sent, not with every program that links this library nor
// when the kit starts.
void TestZorCrashKit::curlWaitsForTheFirstEvent()
{
    ZorCrashKit::instance();
    QFile maps(QStringLiteral("/proc/self/maps"));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    QVERIFY2(!maps.readAll().contains("/libcurl"), "libcurl is mapped before any event was sent");
}

void TestZorCrashKit::cleanup()
{
    ZorCrashKit::instance().close();
}

void TestZorCrashKit::envelopeItemHeadersAreJson_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::newRow("plain") << "zorbel.log";
    QTest::newRow("quote") << "we\"ird.log";
    QTest::newRow("backslash") << "back\\slash.log";
    QTest::newRow("line break") << "line\nbreak.log";
    QTest::newRow("forged item") << "x\",\"type\":\"event\",\"length\":1}\n{.log";
    QTest::newRow("not ascii") << QString::fromUtf8("日志.log");
}

void TestZorCrashKit::envelopeItemHeadersAreJson()
{
    QFETCH(QString, fileName);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile handler(dir.filePath("crashpad_handler"));
    QVERIFY(handler.open(QIODevice::WriteOnly));
    handler.close();
    QFile log(dir.filePath(fileName));
    QVERIFY(log.open(QIODevice::WriteOnly));
    log.write("[info] started");
    log.close();

    ZorCrashKit::Options options;
    options.handlerPath = handler.fileName().toLocal8Bit();
    options.databasePath = dir.filePath("db").toLocal8Bit();
    options.attachmentPath = log.fileName().toLocal8Bit();
    QCOMPARE(ZorCrashKit::instance().init(options), 0);

    // Envelope header, event header, event, attachment header, attachment.
    const QList<QByteArray> lines = ZorCrashKit::instance().buildEnvelope("Error", "disk full").split('\n');
    QCOMPARE(lines.size(), 6);
    QCOMPARE(lines.last(), QByteArray());
    for (int i : {0, 1, 3}) {
        QJsonParseError error;
        QJsonDocument::fromJson(lines.at(i), &error);
        QVERIFY2(error.error == QJsonParseError::NoError, lines.at(i).constData());
    }
    const QJsonObject attachment = QJsonDocument::fromJson(lines.at(3)).object();
    QCOMPARE(attachment.value("type").toString(), QString("attachment"));
    QCOMPARE(attachment.value("filename").toString(), fileName);
    QCOMPARE(attachment.value("length").toInt(), 14);
    QCOMPARE(lines.at(4), QByteArray("[info] started"));
}

QTEST_GUILESS_MAIN(TestZorCrashKit)
#include "test_zorcrashkit.moc"
