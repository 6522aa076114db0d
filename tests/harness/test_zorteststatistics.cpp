// The tests' statistics service (tests/support/zorteststatistics.h): a case
// reads what was sent in it, however late a record of an earlier case
// arrives.

#include "zorfileutils.h"
#include "zorlocalstorage.h"
#include "zormetadataclass.h"
#include "zortesttime.h"
#include "zorteststatistics.h"
#include "zortrack.h"

#include <QJsonDocument>
#include <QTcpSocket>
#include <QUrl>
#include <QtTest>

namespace {

// A record as the client sends it, by a connection of the test's own, so
// that it can stay half sent for as long as the test likes.
class RecordOnItsWay
{
public:
    // Sends all of the record but its last bytes to the address the
    // statistics go to now.
    bool start(const QByteArray &name)
    {
        const QUrl address(QString::fromUtf8(qgetenv("ZORBEL_STAT_INTL_URL")));
        const QJsonObject payload{{QStringLiteral("name"), QString::fromUtf8(name)}};
        const QJsonObject record{{QStringLiteral("type"), QStringLiteral("track")},
                                 {QStringLiteral("payload"), payload}};
        const QByteArray body = QJsonDocument(record).toJson(QJsonDocument::Compact);
        m_rest = body.right(4);
        m_socket.connectToHost(address.host(), quint16(address.port()));
        if (!m_socket.waitForConnected(zorTestCeiling(5000)))
            return false;
        m_socket.write("POST /api/track HTTP/1.1\r\nHost: " + address.authority().toUtf8() + "\r\nContent-Length: "
                       + QByteArray::number(body.size()) + "\r\n\r\n" + body.chopped(4));
        return m_socket.waitForBytesWritten(zorTestCeiling(5000));
    }

    // Sends the rest; true once the server answered it.
    bool finish()
    {
        m_socket.write(m_rest);
        return zorWaitFor([this] { return m_answer.append(m_socket.readAll()).startsWith("HTTP/1.1 200"); }, 5000,
                          QStringLiteral("the server's answer to the late record"));
    }

private:
    QTcpSocket m_socket;
    QByteArray m_rest;
    QByteArray m_answer;
};

} // namespace

class TestZorTestStatistics : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void aCaseReadsWhatWasSentInIt_data();
    void aCaseReadsWhatWasSentInIt();

private:
    // Both outlive the replies to every record sent.
    ZorTestStatistics m_statistics;
    ZorTrack m_track;
    bool m_switch = true;
};

void TestZorTestStatistics::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    LocalStorage.init(getAppRootPath("LocalStorage.data"));
    ZorMetaDataClass::instance()->applyRegion(ZorMetaDataClass::International);
    QVERIFY(m_statistics.listen());
    m_track.init({&m_switch});
}

void TestZorTestStatistics::aCaseReadsWhatWasSentInIt_data()
{
    QTest::addColumn<bool>("lateRecordOfTheCaseBefore");
    QTest::addColumn<QStringList>("sentInTheCase"); // "identify" or an event's name
    QTest::addColumn<QStringList>("events"); // the case's events named "Probe", by their property "n"
    QTest::newRow("nothing") << false << QStringList() << QStringList();
    QTest::newRow("an event") << false << QStringList{"Probe"} << QStringList{"1"};
    QTest::newRow("events of two names") << false << QStringList{"Probe", "Other", "Probe"} << QStringList{"1", "3"};
    QTest::newRow("an identify record is no event") << false << QStringList{"identify"} << QStringList();
    QTest::newRow("the case before's record arrives late") << true << QStringList() << QStringList();
    QTest::newRow("a late record beside the case's own") << true << QStringList{"Probe"} << QStringList{"1"};
}

void TestZorTestStatistics::aCaseReadsWhatWasSentInIt()
{
    QFETCH(bool, lateRecordOfTheCaseBefore);
    QFETCH(QStringList, sentInTheCase);
    QFETCH(QStringList, events);
    ZorTestStatistics &statistics = m_statistics;
    ZorTrack &track = m_track;
    // The case before.
    QVERIFY(statistics.beginCase());
    RecordOnItsWay late;
    if (lateRecordOfTheCaseBefore)
        QVERIFY(late.start("Probe"));

    QVERIFY(statistics.beginCase());
    for (int n = 1; n <= sentInTheCase.size(); ++n) {
        if (sentInTheCase.at(n - 1) == QLatin1String("identify"))
            track.identifier(QJsonObject{{QStringLiteral("n"), QString::number(n)}});
        else
            track.trackEvent(sentInTheCase.at(n - 1), QJsonObject{{QStringLiteral("n"), QString::number(n)}});
    }
    ZOR_TRY_COMPARE(statistics.requests().size(), sentInTheCase.size());
    if (lateRecordOfTheCaseBefore)
        QVERIFY(late.finish());

    QCOMPARE(statistics.requests().size(), sentInTheCase.size());
    QStringList found;
    for (const QJsonObject &properties : statistics.events(QStringLiteral("Probe")))
        found << properties.value(QStringLiteral("n")).toString();
    found.sort(); // records overtake each other
    QCOMPARE(found, events);
}

QTEST_GUILESS_MAIN(TestZorTestStatistics)
#include "test_zorteststatistics.moc"
