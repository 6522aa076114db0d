// The engine base's POST plumbing and the own service's engine, against a
// local HTTP server: requests as sent, replies to signals, failures.

#include "zortranslateengine.h"
#include "zortranslateenginezor.h"

#include "translatetestsupport.h"
#include "zorlogcapture.h"
#include "zortesthttpserver.h"

#include <zornetwork.h>
#include <zornetworkinterfacefetchjwt.h>
#include <zornetworkreply.h>

#include <QBuffer>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QNetworkRequest>
#include <QtTest>

namespace {

// Exposes the base's protected posts and records when replies arrive.
class PlainEngine : public TranslateEngine
{
public:
    using TranslateEngine::TranslateEngine;
    using TranslateEngine::currentReply;
    using TranslateEngine::postMultipartRequest;
    using TranslateEngine::postRequest;

    void translateText(const QString &, const QString &, const QString &) override {}
    void translateImage(const QPixmap &, const QString &, const QString &) override {}
    void handleReply(const QByteArray &replyData) override
    {
        handled << replyData;
        replyWasCurrent = !currentReply.isNull();
    }

    QList<QByteArray> handled;
    bool replyWasCurrent = false;
};

// The request as the fixtures hold it: request line without the query,
// content type, authorization, a blank line and the body.
QByteArray shown(const ZorTestHttpRequest &request)
{
    return request.method + ' ' + request.path() + "\ncontent-type: " + request.header("content-type")
        + "\nauthorization: " + request.header("authorization") + "\n\n" + request.body;
}

} // namespace

class TestTranslateEngine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void unregisteredEndpointFailsAtOnce();
    void registerEndpoints();
    void textRequest();
    void textReplies_data();
    void textReplies();
    void imageRequestAndReply();
    void posRows_data();
    void posRows();
    void baseFinishAndFailureOrder();
    void baseRefusedPostsAnswerAtOnce();
    void engineDeletedMidRequestStaysSilent();

private:
    ZorTestHttpServer m_server;
    ZorTestHttpResponse m_response;
};

void TestTranslateEngine::unregisteredEndpointFailsAtOnce()
{
    TranslateEngineZor engine;
    EngineAnswers answers(&engine);
    engine.translateText(QStringLiteral("x"), QStringLiteral("en-us"), QStringLiteral("auto"));
    QCOMPARE(answers.count(), 1);
    QCOMPARE(answers.errorText(), QStringLiteral("Failed to send translation request"));
}

void TestTranslateEngine::initTestCase()
{
    QVERIFY(m_server.listen());
    m_server.setHandler([this](const ZorTestHttpRequest &) { return m_response; });
    ZorNetwork *network = ZorNetwork::instance();
    network->registerFetchJWTInterface([](QObject *parent) { return new TestTokenProvider(parent); });
}

// The shell registers the endpoints at start-up; before that there are none.
void TestTranslateEngine::registerEndpoints()
{
    ZorNetwork *network = ZorNetwork::instance();
    network->registerEndpoint(QStringLiteral("TranslateText"),
                              {m_server.url(QStringLiteral("/api2/tr/translate/text")), true, {}, {}});
    network->registerEndpoint(QStringLiteral("TranslateImage"),
                              {m_server.url(QStringLiteral("/api2/tr/translate/image")), true, {}, {}});
    QVERIFY(network->hasEndpoint(QStringLiteral("TranslateText")));
}

void TestTranslateEngine::textRequest()
{
    m_server.clearRequests();
    m_response = ZorTestHttpResponse::json(R"({"translateText": "Hallo"})");
    TranslateEngineZor engine;
    EngineAnswers answers(&engine);
    engine.translateText(QStringLiteral("a+b & \"c\"\n中文 😀"), QStringLiteral("de-de"), QStringLiteral("auto"));
    QCOMPARE(answers.count(), 0);
    QVERIFY(answers.wait());
    QCOMPARE(answers.text.count(), 1);
    QCOMPARE(answers.text.first().first().toString(), QStringLiteral("Hallo"));
    QCOMPARE(m_server.requests().size(), 1);
    QCOMPARE(shown(m_server.requests().first()), testFixture(QStringLiteral("zor_text_request.txt")));
}

void TestTranslateEngine::textReplies_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");

    QTest::newRow("text") << QByteArray(R"({"translateText": "ok"})") << "ok" << "";
    QTest::newRow("both keys count as an image") << QByteArray(R"({"translateText": "ok", "renderImage": ""})") << ""
                                                 << "Text translation failed!";
    QTest::newRow("no text") << QByteArray(R"({"other": 1})") << "" << "Text translation failed!";
    QTest::newRow("array body") << QByteArray(R"(["ok"])") << "" << "Text translation failed!";
    QTest::newRow("plain body") << QByteArray("ok") << "" << "Text translation failed!";
    QTest::newRow("service error") << QByteArray(R"({"error": "quota"})") << "" << "quota";
}

void TestTranslateEngine::textReplies()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    QFETCH(QString, error);
    m_response = ZorTestHttpResponse::json(body);
    TranslateEngineZor engine;
    EngineAnswers answers(&engine);
    engine.translateText(QStringLiteral("x"), QStringLiteral("en-us"), QStringLiteral("auto"));
    QVERIFY(answers.wait());
    // A pause: no second answer follows.
    zorTestPause(50);
    QCOMPARE(answers.count(), 1);
    QCOMPARE(answers.text.isEmpty() ? QString() : answers.text.first().first().toString(), text);
    QCOMPARE(answers.errorText(), error);
}

void TestTranslateEngine::imageRequestAndReply()
{
    m_server.clearRequests();
    QJsonArray regions{QJsonObject{{"pos", "1.9,2.9;-1.5,3;;7,8"}, {"source", "Hello"}, {"target", "Hallo"}},
                       QStringLiteral("not a region"), 5, QJsonObject{{"target", "bare"}}};
    m_response = ZorTestHttpResponse::json(
        QJsonDocument(QJsonObject{{"renderImage", QString::fromLatin1(smallPng(Qt::red).toBase64())},
                                  {"translateTexts", regions}})
            .toJson());
    QImage image(6, 5, QImage::Format_RGB32);
    image.fill(Qt::blue);
    TranslateEngineZor engine;
    EngineAnswers answers(&engine);
    engine.translateImage(QPixmap::fromImage(image), QStringLiteral("de-de"), QStringLiteral("en-us"));
    QVERIFY(answers.wait());
    QCOMPARE(answers.image.count(), 1);
    QCOMPARE(answers.image.first().at(0).toByteArray(), smallPng(Qt::red));
    const QJsonDocument blocksJson = answers.image.first().at(1).value<QJsonDocument>();
    QVERIFY(!blocksJson.object().contains(QStringLiteral("coordinateSpace")));
    const TranslateBlockList blocks = TranslateBlockList::fromJson(blocksJson);
    QCOMPARE(blocks.blocks.size(), 2);
    QCOMPARE(blocks.blocks.at(0).points[1], QPoint(-1, 3));
    QCOMPARE(blocks.blocks.at(0).srcText, QStringLiteral("Hello"));
    QCOMPARE(blocks.blocks.at(1).text, QStringLiteral("bare"));

    const ZorTestHttpRequest &request = m_server.requests().first();
    QCOMPARE(request.path(), QByteArray("/api2/tr/translate/image"));
    QCOMPARE(request.header("authorization"), QByteArray("Bearer test-token"));
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    QCOMPARE(body.value(QStringLiteral("content")).toString(), ZorNetwork::imageToBase64(image));
    QCOMPARE(body.value(QStringLiteral("from")).toString(), QStringLiteral("en-us"));
    QCOMPARE(body.value(QStringLiteral("to")).toString(), QStringLiteral("de-de"));
    QCOMPARE(body.value(QStringLiteral("app_id")).toString(), QStringLiteral("zorbel"));

    m_response = ZorTestHttpResponse::json(R"({"translateTexts": []})");
    EngineAnswers failed(&engine);
    engine.translateImage(QPixmap::fromImage(image), QStringLiteral("de-de"), QStringLiteral("auto"));
    QVERIFY(failed.wait());
    QCOMPARE(failed.errorText(), QStringLiteral("Image translation failed!"));
}

void TestTranslateEngine::posRows_data()
{
    QTest::addColumn<QString>("pos");
    QTest::addColumn<QVector<QPoint>>("corners");

    QTest::newRow("fractions, an empty pair")
        << "1.9,2.9;-1.5,3;;7,8" << QVector<QPoint>{{1, 2}, {-1, 3}, {0, 0}, {7, 8}};
    QTest::newRow("two pairs") << "1,2;3,4" << QVector<QPoint>{{1, 2}, {3, 4}, {0, 0}, {0, 0}};
    QTest::newRow("six pairs, the first four count")
        << "1,1;2,2;3,3;4,4;5,5;6,6" << QVector<QPoint>{{1, 1}, {2, 2}, {3, 3}, {4, 4}};
    QTest::newRow("not numbers, three numbers") << "a,b;1,2,3;5,6;7,8"
                                                << QVector<QPoint>{{0, 0}, {0, 0}, {5, 6}, {7, 8}};
    QTest::newRow("no pos") << QString() << QVector<QPoint>(4);
}

void TestTranslateEngine::posRows()
{
    QFETCH(QString, pos);
    QFETCH(QVector<QPoint>, corners);
    QJsonObject region{{"source", "s"}};
    if (!pos.isNull())
        region.insert(QStringLiteral("pos"), pos);
    const TranslateEngineZor::ServiceReply reply = TranslateEngineZor::parseReply(
        QJsonDocument(QJsonObject{{"renderImage", ""}, {"translateTexts", QJsonArray{region}}}));
    QCOMPARE(reply.kind, 2);
    QCOMPARE(reply.blocks.blocks.size(), 1);
    const auto &points = reply.blocks.blocks.first().points;
    QCOMPARE(QVector<QPoint>(points.begin(), points.end()), corners);
}

void TestTranslateEngine::baseFinishAndFailureOrder()
{
    m_server.clearRequests();
    m_response = ZorTestHttpResponse::json(R"({"error": "not read by the base"})");
    PlainEngine engine;
    EngineAnswers answers(&engine);
    engine.postRequest(m_server.url(QStringLiteral("/form")), "a=1", QString());
    QVERIFY(engine.currentReply);
    QVERIFY(zorWaitFor([&] { return !engine.handled.isEmpty(); }, 15000, QStringLiteral("the engine to handle the answer")));
    QVERIFY(engine.replyWasCurrent);
    QVERIFY(!engine.currentReply);
    QCOMPARE(engine.handled.first(), QByteArray(R"({"error": "not read by the base"})"));
    QCOMPARE(m_server.requests().first().header("content-type"), QByteArray("application/json"));
    QCOMPARE(m_server.requests().first().header("authorization"), QByteArray());

    m_response = ZorTestHttpResponse::json("{}", 500);
    engine.postRequest(m_server.url(QStringLiteral("/form")), "a=1",
                       QStringLiteral("application/x-www-form-urlencoded"));
    QVERIFY(answers.wait());
    QVERIFY(!engine.currentReply);
    QCOMPARE(engine.handled.size(), 1);
    QCOMPARE(m_server.requests().last().header("content-type"), QByteArray("application/x-www-form-urlencoded"));
}

void TestTranslateEngine::baseRefusedPostsAnswerAtOnce()
{
    PlainEngine engine;
    EngineAnswers answers(&engine);
    engine.postRequest(QStringLiteral("no address"), "a=1", QString());
    QCOMPARE(answers.errorText(), QStringLiteral("Failed to create network request"));

    QPointer<QHttpMultiPart> multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    engine.postMultipartRequest(QNetworkRequest(QUrl(QStringLiteral("no address"))), multipart);
    QCOMPARE(answers.error.count(), 2);
    QVERIFY(zorWaitFor([&] { return multipart.isNull(); }, 5000, QStringLiteral("the multipart body to go")));
}

void TestTranslateEngine::engineDeletedMidRequestStaysSilent()
{
    m_server.clearRequests();
    m_response = ZorTestHttpResponse();
    m_response.hang = true;
    auto *engine = new PlainEngine;
    EngineAnswers answers(engine);
    engine->postRequest(m_server.url(QStringLiteral("/slow")), "a=1", QString());
    QVERIFY(zorWaitFor([&] { return !m_server.requests().isEmpty(); }, 15000, QStringLiteral("the request to reach the server")));
    QPointer<ZorNetworkReply> reply = engine->currentReply.data();
    delete engine;
    // A pause: the deleted engine tells nothing.
    zorTestPause(200);
    QCOMPARE(answers.count(), 0);
    QVERIFY(reply.isNull());
}

QTEST_MAIN(TestTranslateEngine)
#include "test_translate_engine.moc"
