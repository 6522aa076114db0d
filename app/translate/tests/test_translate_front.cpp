// The translation front object: engine choice from the stored key and the
// settings, the one-request life, image results fitted to the source, and
// the stored key's form.

#include "zortranslate.h"
#include "zortranslateengine.h"
#include "zortranslateenginebaidu.h"
#include "zortranslateengineyoudao.h"
#include "zortranslateenginezor.h"

#include "translatetestsupport.h"
#include "zorlogcapture.h"
#include "zorsettings.h"
#include "zorsolidpng.h"
#include "zortesthttpserver.h"
#include "zortesttime.h"

#include <zorcipher.h>
#include <zornetwork.h>
#include <zornetworkinterfacefetchjwt.h>

#include <QBuffer>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

namespace {

QString keyText(const QString &engine, const QString &id, const QString &secret, const QString &selected)
{
    return QStringList{LocalEncrypt(engine), LocalEncrypt(id), LocalEncrypt(secret), selected}.join(QLatin1Char('|'));
}

QString engineKind(const TranslateEngine *engine)
{
    if (qobject_cast<const TranslateEngineBaidu *>(engine))
        return QStringLiteral("baidu");
    if (qobject_cast<const TranslateEngineYouDao *>(engine))
        return QStringLiteral("youdao");
    return dynamic_cast<const TranslateEngineZor *>(engine) ? QStringLiteral("own") : QStringLiteral("none");
}

} // namespace

class TestTranslateFront : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void engineChoice_data();
    void engineChoice();
    void followSoftwareTarget();
    void secondRequestRefused();
    void imageResult_data();
    void imageResult();
    void imageReplyNotAnImage();
    void imageReplyOverTheCap();
    void engineError();
    void storedKey_data();
    void storedKey();
    void keyRoundTrip();
    void helloImageShipped();

private:
    ZorTestHttpServer m_server;
    ZorTestHttpResponse m_response;
};

void TestTranslateFront::initTestCase()
{
    QVERIFY(m_server.listen());
    m_server.setHandler([this](const ZorTestHttpRequest &) { return m_response; });
    ZorNetwork *network = ZorNetwork::instance();
    network->registerFetchJWTInterface([](QObject *parent) { return new TestTokenProvider(parent); });
    network->registerEndpoint(QStringLiteral("TranslateText"),
                              {m_server.url(QStringLiteral("/api2/tr/translate/text")), true, {}, {}});
    network->registerEndpoint(QStringLiteral("TranslateImage"),
                              {m_server.url(QStringLiteral("/api2/tr/translate/image")), true, {}, {}});
}

void TestTranslateFront::init()
{
    gSet.systemTranslateKey.clear();
    gSet.systemTranslationMode = 1;
    m_server.clearRequests();
}

void TestTranslateFront::engineChoice_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("custom");
    QTest::addColumn<QString>("engine");

    const QString baidu = keyText("baidu", "id", "secret", "1");
    const QString youdao = keyText("youdao", "id", "secret", "3");
    const QString partial = keyText("baidu", "id", "", "1");
    const QString unselected = keyText("baidu", "id", "secret", "2");
    QTest::newRow("no key") << "" << 2 << false << "own";
    QTest::newRow("complete, selected, mode 2") << baidu << 2 << false << "baidu";
    QTest::newRow("odd selected value, bit 0 counts") << youdao << 2 << false << "youdao";
    QTest::newRow("complete, selected, mode 1") << baidu << 1 << false << "own";
    QTest::newRow("complete, bit 0 clear") << unselected << 2 << false << "own";
    QTest::newRow("partial, selected") << partial << 2 << false << "own";
    QTest::newRow("engine name in capitals") << keyText("Baidu", "id", "secret", "1") << 2 << false << "youdao";
    QTest::newRow("own key forced, mode 1") << baidu << 1 << true << "baidu";
    QTest::newRow("own key forced, bit 0 clear") << unselected << 1 << true << "baidu";
    QTest::newRow("own key forced, no key") << "" << 1 << true << "youdao";
}

void TestTranslateFront::engineChoice()
{
    QFETCH(QString, key);
    QFETCH(int, mode);
    QFETCH(bool, custom);
    QFETCH(QString, engine);
    gSet.systemTranslateKey = key;
    gSet.systemTranslationMode = mode;
    ZorTranslate translate(nullptr, custom);
    QCOMPARE(engineKind(translate.initTranslateEngine()), engine);
    QCOMPARE(translate.engine->parent(), &translate);
    // A second choice replaces the first engine.
    QPointer<TranslateEngine> first = translate.engine;
    translate.initTranslateEngine();
    QVERIFY(first.isNull());
}

void TestTranslateFront::followSoftwareTarget()
{
    qApp->setProperty("AppLanguage", QStringLiteral("en-us"));
    m_response = ZorTestHttpResponse::json(R"({"translateText": "Hello"})");
    ZorTranslate translate(nullptr, false);
    QSignalSpy finished(&translate, &ZorTranslate::sigTranslateFinished);
    translate.translate(QStringLiteral("<b>Hallo</b>"), QStringLiteral("Hallo"), QStringLiteral("follow_software"),
                        QStringLiteral("auto"));
    QCOMPARE(translate.state, ZorTranslate::Translating);
    QVERIFY(finished.wait(zorTestCeiling(15000)));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(translate.state, ZorTranslate::Finished);
    QCOMPARE(translate.targetLanguage, QStringLiteral("en-us"));
    QCOMPARE(translate.translatedText, QStringLiteral("Hello"));
    QCOMPARE(translate.errorMsg, QString());
    const QJsonObject body = QJsonDocument::fromJson(m_server.requests().first().body).object();
    QCOMPARE(body.value(QStringLiteral("to")).toString(), QStringLiteral("en-us"));
    // Without HTML support the plain text goes.
    QCOMPARE(body.value(QStringLiteral("content")).toString(), QStringLiteral("Hallo"));
}

void TestTranslateFront::secondRequestRefused()
{
    m_response = ZorTestHttpResponse();
    m_response.hang = true;
    ZorTranslate translate(nullptr, false);
    QSignalSpy finished(&translate, &ZorTranslate::sigTranslateFinished);
    translate.translate(QString(), QStringLiteral("a"), QStringLiteral("de-de"), QStringLiteral("auto"));
    QPointer<TranslateEngine> engine = translate.engine;
    ZorLogCapture log;
    translate.translate(QPixmap(10, 10), QStringLiteral("fr-fr"), QStringLiteral("auto"));
    translate.translate(QString(), QStringLiteral("b"), QStringLiteral("fr-fr"), QStringLiteral("auto"));
    QCOMPARE(log.count(QStringLiteral("ZorTranslate is translating, please wait.")), 2);
    QCOMPARE(translate.targetLanguage, QStringLiteral("de-de"));
    QCOMPARE(translate.sourceSize, QSize(-1, -1));
    QCOMPARE(translate.state, ZorTranslate::Translating);
    QCOMPARE(translate.engine, engine.data());
    QCOMPARE(finished.count(), 0);
}

void TestTranslateFront::imageResult_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QSize>("replySize");
    QTest::addColumn<QPoint>("corner");
    QTest::addColumn<bool>("sameBytes");

    QTest::newRow("ratio 2, smaller reply") << qreal(2) << QSize(400, 300) << QPoint(200, 150) << false;
    QTest::newRow("ratio 2, other aspect") << qreal(2) << QSize(400, 400) << QPoint(200, 150) << false;
    QTest::newRow("ratio 1, same size") << qreal(1) << QSize(800, 600) << QPoint(400, 300) << true;
}

void TestTranslateFront::imageResult()
{
    QFETCH(qreal, ratio);
    QFETCH(QSize, replySize);
    QFETCH(QPoint, corner);
    QFETCH(bool, sameBytes);

    QImage reply(replySize, QImage::Format_RGB32);
    reply.fill(Qt::darkGreen);
    const QByteArray replyBytes = encodedImage(reply, "PNG");
    const QJsonObject region{{"pos", "400,300;410,300;410,310;400,310"}, {"source", "Hallo"}, {"target", "Hello"}};
    m_response = ZorTestHttpResponse::json(
        QJsonDocument(QJsonObject{{"renderImage", QString::fromLatin1(replyBytes.toBase64())},
                                  {"translateTexts", QJsonArray{region}}})
            .toJson());
    QPixmap source(800, 600);
    source.fill(Qt::white);
    source.setDevicePixelRatio(ratio);

    ZorTranslate translate(nullptr, false);
    QSignalSpy finished(&translate, &ZorTranslate::sigTranslateFinished);
    translate.translate(source, QStringLiteral("en-us"), QStringLiteral("auto"));
    QCOMPARE(translate.sourceSize, QSize(800, 600));
    QCOMPARE(translate.pixelRatio, double(ratio));
    QVERIFY(finished.wait(zorTestCeiling(15000)));
    QCOMPARE(translate.state, ZorTranslate::Finished);

    QBuffer stored(&translate.renderImage);
    stored.open(QIODevice::ReadOnly);
    QImageReader reader(&stored);
    QCOMPARE(reader.format(), sameBytes ? QByteArray("png") : QByteArray("jpeg"));
    const QImage result = reader.read();
    QVERIFY(result.width() <= 800 && result.height() <= 600);
    QVERIFY(result.width() == 800 || result.height() == 600);
    QCOMPARE(translate.renderImage == replyBytes, sameBytes);

    QCOMPARE(translate.translateResults.blocks.size(), 1);
    QCOMPARE(translate.translateResults.blocks.first().points[0], corner);
    QVERIFY(translate.translateResults.isLogical);
    QCOMPARE(translate.translateResults.lang, QStringLiteral("en-us"));
}

void TestTranslateFront::imageReplyNotAnImage()
{
    m_response = ZorTestHttpResponse::json(R"({"renderImage": "bm90IGFuIGltYWdl", "translateTexts": []})");
    ZorTranslate translate(nullptr, false);
    QSignalSpy finished(&translate, &ZorTranslate::sigTranslateFinished);
    translate.translate(QPixmap(20, 10), QStringLiteral("en-us"), QStringLiteral("auto"));
    QVERIFY(finished.wait(zorTestCeiling(15000)));
    QCOMPARE(translate.state, ZorTranslate::Failed);
    QCOMPARE(translate.errorMsg, QStringLiteral("Translate error."));
    QVERIFY(translate.renderImage.isEmpty());
    QVERIFY(translate.translateResults.blocks.isEmpty());
}

// 20000 x 20000 pixels in about 1.2 MB: refused from the header, not decoded.
void TestTranslateFront::imageReplyOverTheCap()
{
    const QByteArray huge = zorSolidPng(QSize(20000, 20000), qRgb(10, 90, 30));
    m_response = ZorTestHttpResponse::json(
        QJsonDocument(QJsonObject{{"renderImage", QString::fromLatin1(huge.toBase64())}, {"translateTexts", QJsonArray()}})
            .toJson());
    ZorTranslate translate(nullptr, false);
    QSignalSpy finished(&translate, &ZorTranslate::sigTranslateFinished);
    translate.translate(QPixmap(20, 10), QStringLiteral("en-us"), QStringLiteral("auto"));
    QVERIFY(finished.wait(zorTestCeiling(15000)));
    QCOMPARE(translate.state, ZorTranslate::Failed);
    QVERIFY2(translate.errorMsg.contains(QStringLiteral("too large")), qPrintable(translate.errorMsg));
    QVERIFY(translate.renderImage.isEmpty());
}

void TestTranslateFront::engineError()
{
    m_response = ZorTestHttpResponse::json(R"({"error": "quota"})");
    ZorTranslate translate(nullptr, false);
    QSignalSpy finished(&translate, &ZorTranslate::sigTranslateFinished);
    translate.translate(QString(), QStringLiteral("a"), QStringLiteral("de-de"), QStringLiteral("auto"));
    QVERIFY(finished.wait(zorTestCeiling(15000)));
    // A pause: no second finish follows.
    zorTestPause(50);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(translate.state, ZorTranslate::Failed);
    QCOMPARE(translate.errorMsg, QStringLiteral("quota"));
}

void TestTranslateFront::storedKey_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("engine");
    QTest::addColumn<qint64>("selected");
    QTest::addColumn<bool>("complete");

    QTest::newRow("four parts") << keyText("youdao", "id", "secret", "1") << "youdao" << qint64(1) << true;
    QTest::newRow("three parts") << QStringList{LocalEncrypt(QStringLiteral("baidu")), "a", "b"}.join('|') << ""
                                 << qint64(0) << false;
    QTest::newRow("five parts") << keyText("baidu", "id", "secret", "1") + "|x" << "" << qint64(0) << false;
    QTest::newRow("fourth not a number") << keyText("baidu", "id", "secret", "yes") << "baidu" << qint64(0) << true;
    QTest::newRow("damaged Base64") << QStringLiteral("%%%|!!|##|1") << "" << qint64(1) << true;
    QTest::newRow("empty secret") << keyText("baidu", "id", "", "1") << "baidu" << qint64(1) << false;
    QTest::newRow("empty") << "" << "" << qint64(0) << false;
}

void TestTranslateFront::storedKey()
{
    QFETCH(QString, stored);
    QFETCH(QString, engine);
    QFETCH(qint64, selected);
    QFETCH(bool, complete);
    const ZorTranslate::TranslateApiKey key = ZorTranslate::DecodeTranslateApiKey(stored);
    QCOMPARE(key.engineName, engine);
    QCOMPARE(key.selected, selected);
    gSet.systemTranslateKey = stored;
    QCOMPARE(ZorTranslate::hasCustomApiKey(), complete);
    QCOMPARE(ZorTranslate::isCustomApiKeySelected(), (selected & 1) != 0);
}

void TestTranslateFront::keyRoundTrip()
{
    const ZorTranslate::TranslateApiKey key{QStringLiteral("baidu"), QStringLiteral("app|id"),
                                            QStringLiteral("s3cret"), 1};
    const QString stored = ZorTranslate::EncodeTranslateApiKey(key);
    QCOMPARE(stored.split('|').size(), 4);
    QVERIFY(!stored.contains(QStringLiteral("s3cret")));
    QCOMPARE(stored.split('|').at(3), QStringLiteral("1"));
    const ZorTranslate::TranslateApiKey back = ZorTranslate::DecodeTranslateApiKey(stored);
    QCOMPARE(back.engineName, key.engineName);
    QCOMPARE(back.appId, key.appId);
    QCOMPARE(back.appSecret, key.appSecret);
    QCOMPARE(back.selected, key.selected);
    QCOMPARE(ZorTranslate::EncodeTranslateApiKey({}), QStringLiteral("|||0"));
}

void TestTranslateFront::helloImageShipped()
{
    ZorTranslate translate(nullptr, true);
    const QImage hello(QStringLiteral(":/testdata/helloImage"));
    QVERIFY(!hello.isNull());
    QVERIFY(hello.width() > hello.height());
}

QTEST_MAIN(TestTranslateFront)
#include "test_translate_front.moc"
