// The Baidu and YouDao engines against a local server that decodes each form
// and checks the signature itself: requests as sent, replies to signals, and
// nothing private in the log.

#include "zortranslateblock.h"
#include "zortranslateenginebaidu.h"
#include "zortranslateengineyoudao.h"

#include "translatetestsupport.h"
#include "zorlogcapture.h"
#include "zortesthttpserver.h"

#include <zorservicesettings.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

#include <memory>

namespace {

const QString kAppId = QStringLiteral("id-7f3a9");
const QString kSecret = QStringLiteral("sec-51c2e");
const QString kUuid = QStringLiteral("0f8e4c1a-2b3d-4e5f-8a9b-0c1d2e3f4a5b");
constexpr qint64 kTime = 1700000000;

using Form = QList<QPair<QString, QString>>;

// As a form-reading server does: "+" is a space, then percent-decoding.
Form decodeForm(const QByteArray &encoded)
{
    Form form;
    for (QByteArray item : encoded.split('&')) {
        item.replace('+', ' ');
        const int eq = item.indexOf('=');
        form << qMakePair(QString::fromUtf8(QByteArray::fromPercentEncoding(item.left(eq))),
                          QString::fromUtf8(QByteArray::fromPercentEncoding(item.mid(eq + 1))));
    }
    return form;
}

QString field(const Form &form, const QString &name)
{
    for (const auto &item : form) {
        if (item.first == name)
            return item.second;
    }
    return QString();
}

QStringList names(const Form &form)
{
    QStringList list;
    for (const auto &item : form)
        list << item.first;
    return list;
}

QString hexHash(const QByteArray &bytes, QCryptographicHash::Algorithm algorithm)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, algorithm).toHex());
}

QString youDaoSignInput(const QString &q)
{
    return q.size() <= 20 ? q : q.left(10) + QString::number(q.size()) + q.right(10);
}

// The JPEG part of a Baidu picture post.
QByteArray multipartFile(const ZorTestHttpRequest &request, QByteArray *disposition)
{
    const int headerEnd = request.body.indexOf("\r\n\r\n");
    const QByteArray headers = request.body.left(headerEnd);
    const int at = headers.indexOf("Content-Disposition: ");
    *disposition = headers.mid(at + 21, headers.indexOf("\r\n", at) < 0 ? -1 : headers.indexOf("\r\n", at) - at - 21);
    const QByteArray rest = request.body.mid(headerEnd + 4);
    return rest.left(rest.lastIndexOf("\r\n--"));
}

QPixmap picture()
{
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(QColor(40, 90, 160));
    return QPixmap::fromImage(image);
}

} // namespace

class TestTranslateOutside : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void languageTables_data();
    void languageTables();
    void signInput_data();
    void signInput();
    void textArrivesAsTyped_data();
    void textArrivesAsTyped();
    void requestFixtures();
    void baiduPicture();
    void youDaoPicture();
    void replies_data();
    void replies();
    void replyBeforeRequestIgnored();
    void plainHttpElsewhereRefused();
    void defaultSalt();

private:
    std::unique_ptr<TranslateEngine> makeEngine(const QString &kind);

    ZorTestHttpServer m_server;
    ZorTestHttpResponse m_response;
    std::unique_ptr<ZorLogCapture> m_log;
    QStringList m_private; // what no log line may hold
};

void TestTranslateOutside::initTestCase()
{
    QVERIFY(m_server.listen());
    m_server.setHandler([this](const ZorTestHttpRequest &) { return m_response; });
    qputenv("ZORBEL_BAIDU_TRANSLATE_URL", m_server.url().toUtf8());
    qputenv("ZORBEL_YOUDAO_TRANSLATE_URL", m_server.url().toUtf8());
}

void TestTranslateOutside::init()
{
    m_server.clearRequests();
    m_response = ZorTestHttpResponse::json("{}");
    m_private = QStringList{kAppId, kSecret};
    m_log = std::make_unique<ZorLogCapture>();
}

void TestTranslateOutside::cleanup()
{
    for (const ZorTestHttpRequest &request : m_server.requests()) {
        const Form form = decodeForm(request.body.contains("q=") ? request.body : request.target.mid(request.target.indexOf('?') + 1));
        for (const QString &name : {QStringLiteral("q"), QStringLiteral("sign"), QStringLiteral("salt")}) {
            if (!field(form, name).isEmpty() && field(form, name).size() > 3)
                m_private << field(form, name);
        }
    }
    const QStringList lines = m_log->lines();
    m_log.reset();
    for (const QString &line : lines) {
        for (const QString &secret : qAsConst(m_private))
            QVERIFY2(!line.contains(secret), qPrintable(QStringLiteral("logged: ") + line));
    }
}

std::unique_ptr<TranslateEngine> TestTranslateOutside::makeEngine(const QString &kind)
{
    if (kind == QLatin1String("baidu")) {
        auto engine = std::make_unique<TranslateEngineBaidu>();
        engine->setApiKey(kAppId, kSecret);
        engine->saltSource = [] { return 40000u; };
        return engine;
    }
    auto engine = std::make_unique<TranslateEngineYouDao>();
    engine->setApiKey(kAppId, kSecret);
    engine->uuidSource = [] { return kUuid; };
    engine->clockSource = [] { return kTime; };
    return engine;
}

void TestTranslateOutside::languageTables_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("baidu");
    QTest::addColumn<QString>("youdao");

    const char *rows[][3] = {
        {"zh-cn", "zh", "zh-CHS"}, {"zh-cht", "zh", "zh-CHT"}, {"en-us", "en", "en"}, {"en-gb", "en", "en"},
        {"fr-fr", "fra", "fr"},    {"es-es", "spa", "es"},     {"de-de", "de", "de"}, {"ja-jp", "jp", "ja"},
        {"ko-kr", "kor", "ko"},    {"ru-ru", "ru", "ru"},      {"pt-br", "pt", "pt"}, {"it-it", "it", "it"},
        {"ar-eg", "ara", "ar"},    {"hi-in", "hi", "hi"},      {"ms-my", "ms-my", "ms"}, {"th-th", "th-th", "th"},
        {"vi-vn", "vi-vn", "vi"},  {"id-id", "id-id", "id"},   {"nl-nl", "nl", "nl"}, {"tr-tr", "tr", "tr"},
        {"pl-pl", "pl", "pl"},     {"pt-pt", "pt", "pt"},      {"sv-se", "swe", "sv"}, {"auto", "auto", "auto"},
        {"ZH-CN", "ZH-CN", "ZH-CN"}, {"follow_software", "follow_software", "follow_software"}};
    for (const auto &row : rows)
        QTest::newRow(row[0]) << row[0] << row[1] << row[2];
}

void TestTranslateOutside::languageTables()
{
    QFETCH(QString, code);
    QFETCH(QString, baidu);
    QFETCH(QString, youdao);
    QCOMPARE(TranslateEngineBaidu::mapLanguage(code), baidu);
    QCOMPARE(TranslateEngineYouDao::mapLanguage(code), youdao);
}

void TestTranslateOutside::signInput_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("input");

    QTest::newRow("empty") << "" << "";
    QTest::newRow("20 units") << "abcdefghijklmnopqrst" << "abcdefghijklmnopqrst";
    QTest::newRow("21 units") << "abcdefghijklmnopqrstu" << "abcdefghij21lmnopqrstu";
    QTest::newRow("25 units") << "abcdefghijklmnopqrstuvwxy" << "abcdefghij25pqrstuvwxy";
}

void TestTranslateOutside::signInput()
{
    QFETCH(QString, text);
    QFETCH(QString, input);
    QCOMPARE(TranslateEngineYouDao::signInput(text), input);
}

void TestTranslateOutside::textArrivesAsTyped_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("text");

    for (const char *engine : {"baidu", "youdao"}) {
        for (const char *text : {"a+b", "x & y=z", "100%41", "中文 #1", "😀", "", "a long text of more than twenty units"})
            QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(engine, QString::fromUtf8(text))))
                << engine << QString::fromUtf8(text);
    }
}

void TestTranslateOutside::textArrivesAsTyped()
{
    QFETCH(QString, engine);
    QFETCH(QString, text);
    m_response = ZorTestHttpResponse::json(engine == "baidu" ? R"({"trans_result": [{"dst": "ok"}]})"
                                                             : R"({"translation": ["ok"]})");
    auto translator = makeEngine(engine);
    EngineAnswers answers(translator.get());
    translator->translateText(text, QStringLiteral("en-us"), QStringLiteral("de-de"));
    QVERIFY(answers.wait());
    QCOMPARE(answers.text.count(), 1);

    const ZorTestHttpRequest &request = m_server.requests().first();
    QCOMPARE(request.header("content-type"), QByteArray("application/x-www-form-urlencoded"));
    // Only the HTTP stack's generic agent, never the program's identity.
    QVERIFY(!request.header("user-agent").startsWith("Zorbel"));
    QVERIFY(!request.headers.contains("x-hash"));
    QVERIFY(!request.headers.contains("authorization"));
    QVERIFY(!request.body.contains(kSecret.toUtf8()));
    const Form form = decodeForm(request.body);
    QCOMPARE(field(form, "q"), text);
    QCOMPARE(field(form, "from"), QStringLiteral("auto"));
    QCOMPARE(field(form, "to"), QStringLiteral("en"));
    if (engine == "baidu") {
        QCOMPARE(request.path(), QByteArray("/api/trans/vip/translate"));
        QCOMPARE(names(form), QStringList({"appid", "q", "from", "to", "salt", "sign"}));
        QCOMPARE(field(form, "sign"), hexHash((field(form, "appid") + field(form, "q") + field(form, "salt") + kSecret).toUtf8(),
                                              QCryptographicHash::Md5));
    } else {
        QCOMPARE(request.path(), QByteArray("/api"));
        QCOMPARE(names(form), QStringList({"from", "to", "signType", "q", "curtime", "appKey", "salt", "sign"}));
        const QString input = youDaoSignInput(field(form, "q")) + field(form, "salt") + field(form, "curtime");
        QCOMPARE(field(form, "sign"), hexHash((field(form, "appKey") + input + kSecret).toUtf8(), QCryptographicHash::Sha256));
    }
}

void TestTranslateOutside::requestFixtures()
{
    auto shown = [](const ZorTestHttpRequest &request) {
        return request.method + ' ' + request.target + "\ncontent-type: " + request.header("content-type") + "\n\n"
            + request.body;
    };
    m_response = ZorTestHttpResponse::json(R"({"trans_result": []})");
    auto baidu = makeEngine(QStringLiteral("baidu"));
    EngineAnswers baiduAnswers(baidu.get());
    baidu->translateText(QStringLiteral("a+b"), QStringLiteral("de-de"), QStringLiteral("auto"));
    QVERIFY(baiduAnswers.wait());
    QCOMPARE(shown(m_server.requests().last()), testFixture(QStringLiteral("baidu_text_request.txt")));

    m_response = ZorTestHttpResponse::json(R"({"translation": []})");
    auto youdao = makeEngine(QStringLiteral("youdao"));
    EngineAnswers youdaoAnswers(youdao.get());
    youdao->translateText(QStringLiteral("中文 #1"), QStringLiteral("zh-cn"), QStringLiteral("auto"));
    QVERIFY(youdaoAnswers.wait());
    QCOMPARE(shown(m_server.requests().last()), testFixture(QStringLiteral("youdao_text_request.txt")));
}

void TestTranslateOutside::baiduPicture()
{
    m_response = ZorTestHttpResponse::json(R"({"data": {"pasteImg": "", "content": []}})");
    auto engine = makeEngine(QStringLiteral("baidu"));
    EngineAnswers answers(engine.get());
    const QPixmap sent = picture();
    engine->translateImage(sent, QStringLiteral("ko-kr"), QStringLiteral("en-us"));
    QVERIFY(answers.wait());
    QCOMPARE(answers.image.count(), 1);

    const ZorTestHttpRequest &request = m_server.requests().first();
    QByteArray disposition;
    const QByteArray jpeg = multipartFile(request, &disposition);
    QCOMPARE(disposition, QByteArray("form-data; name=\"image\"; filename=\"image.jpg\""));
    QVERIFY(jpeg.startsWith("\xFF\xD8"));
    QCOMPARE(QImage::fromData(jpeg).size(), sent.size());
    const Form query = decodeForm(request.target.mid(request.target.indexOf('?') + 1));
    const QString sign = hexHash((kAppId + hexHash(jpeg, QCryptographicHash::Md5) + "40000" + "APICUID" + "mac" + kSecret).toUtf8(),
                                 QCryptographicHash::Md5);
    QCOMPARE(field(query, "sign"), sign);
    QByteArray expected = testFixture(QStringLiteral("baidu_picture_request.txt"));
    expected.replace("%SIGN%", sign.toLatin1());
    const QByteArray contentType = request.header("content-type");
    QCOMPARE(request.method + ' ' + request.target + "\ncontent-type: " + contentType.left(contentType.indexOf(';'))
                 + "\n\n",
             expected);
    QVERIFY(!request.header("user-agent").startsWith("Zorbel"));
    QVERIFY(!request.headers.contains("x-hash"));
}

void TestTranslateOutside::youDaoPicture()
{
    m_response = ZorTestHttpResponse::json(R"({"render_image": "", "resRegions": []})");
    auto engine = makeEngine(QStringLiteral("youdao"));
    EngineAnswers answers(engine.get());
    engine->translateImage(picture(), QStringLiteral("th-th"), QStringLiteral("en-us"));
    QVERIFY(answers.wait());
    QCOMPARE(answers.image.count(), 1);

    const ZorTestHttpRequest &request = m_server.requests().first();
    QCOMPARE(request.path(), QByteArray("/ocrtransapi"));
    const Form form = decodeForm(request.body);
    QCOMPARE(names(form), QStringList({"from", "to", "signType", "q", "curtime", "appKey", "salt", "sign", "render", "type"}));
    QCOMPARE(field(form, "to"), QStringLiteral("th"));
    QCOMPARE(field(form, "render"), QStringLiteral("1"));
    QCOMPARE(field(form, "type"), QStringLiteral("1"));
    QCOMPARE(field(form, "curtime"), QString::number(kTime));
    QCOMPARE(field(form, "salt"), kUuid);
    const QByteArray jpeg = QByteArray::fromBase64(field(form, "q").toLatin1());
    QCOMPARE(QImage::fromData(jpeg, "JPG").size(), QSize(24, 16));
    const QString input = youDaoSignInput(field(form, "q")) + kUuid + QString::number(kTime);
    QCOMPARE(field(form, "sign"), hexHash((kAppId + input + kSecret).toUtf8(), QCryptographicHash::Sha256));
}

void TestTranslateOutside::replies_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<bool>("image");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("blocks");

    const QByteArray png = smallPng(Qt::yellow).toBase64();
    QTest::newRow("baidu: three lines") << "baidu" << false
        << QByteArray(R"({"trans_result": [{"dst": "a"}, {"dst": "b"}, {"dst": "c"}]})") << "a\nb\nc" << "" << 0;
    QTest::newRow("baidu: no dst, not an object") << "baidu" << false
        << QByteArray(R"({"trans_result": [{"dst": "a"}, 5, {"src": "x"}]})") << "a\n\n" << "" << 0;
    QTest::newRow("baidu: no trans_result") << "baidu" << false << QByteArray("{}") << "" << "" << 0;
    QTest::newRow("baidu: error code 0") << "baidu" << false
        << QByteArray(R"({"error_code": "0", "trans_result": [{"dst": "ok"}]})") << "ok" << "" << 0;
    QTest::newRow("baidu: numeric error code") << "baidu" << false
        << QByteArray(R"({"error_code": 54001, "error_msg": "x"})") << "" << "" << 0;
    QTest::newRow("baidu: error") << "baidu" << false
        << QByteArray(R"({"error_code": "54001", "error_msg": "Invalid Sign"})") << "" << "[54001] Invalid Sign" << 0;
    QTest::newRow("baidu: not JSON") << "baidu" << false << QByteArray("<html>") << "" << "Parse json failed." << 0;
    QTest::newRow("baidu: array") << "baidu" << false << QByteArray("[]") << "" << "Json is not object." << 0;
    QTest::newRow("baidu picture: regions") << "baidu" << true
        << QByteArray(R"({"data": {"pasteImg": ")" + png + R"(", "content": [
               {"src": "Hallo", "dst": "Hello", "rect": "10 20 30 40"}, {"src": "a", "dst": "b", "rect": "10  20 30 40"},
               {"src": "a", "dst": "b"}, {"dst": "b", "rect": "1 2 3 4"}, 7, {"src": "c", "dst": "d", "rect": "x 2 3 4"}]}})")
        << "" << "" << 2;
    QTest::newRow("baidu picture: no pasteImg") << "baidu" << true << QByteArray(R"({"data": {"content": []}})") << ""
        << "Json object does not contain pasteImg." << 0;
    QTest::newRow("baidu picture: no content") << "baidu" << true << QByteArray(R"({"data": {"pasteImg": ""}})") << ""
        << "Json object does not contain content." << 0;
    QTest::newRow("baidu picture: content not an array") << "baidu" << true
        << QByteArray(R"({"data": {"pasteImg": "", "content": {}}})") << "" << "Json object does not contain content." << 0;
    QTest::newRow("baidu picture: empty content") << "baidu" << true
        << QByteArray(R"({"data": {"pasteImg": ")" + png + R"(", "content": []}})") << "" << "" << 0;
    QTest::newRow("baidu picture: error") << "baidu" << true
        << QByteArray(R"({"error_code": "69001", "error_msg": "bad"})") << "" << "[69001] bad" << 0;
    QTest::newRow("baidu picture: not JSON") << "baidu" << true << QByteArray("x") << "" << "Parse json failed." << 0;

    QTest::newRow("youdao: two lines") << "youdao" << false << QByteArray(R"({"translation": ["a", "b"]})") << "a\nb"
                                       << "" << 0;
    QTest::newRow("youdao: not a string") << "youdao" << false << QByteArray(R"({"translation": [1, "b"]})") << "\nb"
                                          << "" << 0;
    QTest::newRow("youdao: no translation") << "youdao" << false << QByteArray(R"({"errorCode": "0"})") << "" << "" << 0;
    QTest::newRow("youdao: 202") << "youdao" << false << QByteArray(R"({"errorCode": "202", "msg": "m"})") << ""
                                 << "[202] Auth failed. " << 0;
    QTest::newRow("youdao: other error") << "youdao" << false << QByteArray(R"({"errorCode": "108", "msg": "m"})") << ""
                                         << "[108] m" << 0;
    QTest::newRow("youdao: numeric error code") << "youdao" << false
        << QByteArray(R"({"errorCode": 108, "translation": ["ok"]})") << "ok" << "" << 0;
    QTest::newRow("youdao: not JSON") << "youdao" << false << QByteArray("") << "" << "Parse json failed." << 0;
    QTest::newRow("youdao: array") << "youdao" << false << QByteArray("[1]") << "" << "Json is not object." << 0;
    QTest::newRow("youdao picture: regions") << "youdao" << true
        << QByteArray(R"({"render_image": ")" + png + R"(", "resRegions": [
               {"context": "Hallo", "tranContent": "Hello", "boundingBox": "10,20,30,40"},
               {"context": "a", "tranContent": "b", "boundingBox": "1,2,3,4,"}, {"context": "a", "tranContent": "b"},
               {"tranContent": "b", "boundingBox": "1,2,3,4"}, "x"]})")
        << "" << "" << 1;
    QTest::newRow("youdao picture: 202") << "youdao" << true << QByteArray(R"({"errorCode": "202", "msg": "m"})") << ""
                                         << "[202] m" << 0;
    QTest::newRow("youdao picture: no render_image") << "youdao" << true << QByteArray(R"({"resRegions": []})") << ""
                                                     << "Json object does not contain render_image." << 0;
    QTest::newRow("youdao picture: no resRegions") << "youdao" << true << QByteArray(R"({"render_image": ""})") << ""
                                                   << "Json object does not contain resRegions." << 0;
    QTest::newRow("youdao picture: null resRegions") << "youdao" << true
        << QByteArray(R"({"render_image": "", "resRegions": null})") << "" << "Json object does not contain resRegions." << 0;
    QTest::newRow("youdao picture: resRegions object") << "youdao" << true
        << QByteArray(R"({"render_image": ")" + png + R"(", "resRegions": {}})") << "" << "" << 0;
}

void TestTranslateOutside::replies()
{
    QFETCH(QString, engine);
    QFETCH(bool, image);
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    QFETCH(QString, error);
    QFETCH(int, blocks);

    m_response = ZorTestHttpResponse::json(body);
    auto translator = makeEngine(engine);
    EngineAnswers answers(translator.get());
    if (image)
        translator->translateImage(picture(), QStringLiteral("en-us"), QStringLiteral("auto"));
    else
        translator->translateText(QStringLiteral("private words"), QStringLiteral("en-us"), QStringLiteral("auto"));
    m_private << QStringLiteral("private words");
    QVERIFY(answers.wait());
    // A pause: no second answer follows.
    zorTestPause(20);
    QCOMPARE(answers.count(), 1);
    QCOMPARE(answers.errorText(), error);
    if (!error.isEmpty())
        return;
    if (!image) {
        QCOMPARE(answers.text.first().first().toString(), text);
        return;
    }
    const QByteArray pictureBytes = answers.image.first().at(0).toByteArray();
    QVERIFY(pictureBytes.isEmpty() || pictureBytes == smallPng(Qt::yellow));
    const TranslateBlockList list = TranslateBlockList::fromJson(answers.image.first().at(1).value<QJsonDocument>());
    QCOMPARE(list.blocks.size(), blocks);
    QVERIFY(!list.isLogical);
    QVERIFY(list.lang.isEmpty());
    if (blocks == 0)
        return;
    const TranslateBlock &first = list.blocks.first();
    QCOMPARE(first.text, QStringLiteral("Hello"));
    QCOMPARE(first.srcText, QStringLiteral("Hallo"));
    QCOMPARE(QVector<QPoint>(first.points.begin(), first.points.end()),
             QVector<QPoint>({{10, 20}, {39, 20}, {39, 59}, {10, 59}}));
}

void TestTranslateOutside::replyBeforeRequestIgnored()
{
    for (const QString &kind : {QStringLiteral("baidu"), QStringLiteral("youdao")}) {
        auto engine = makeEngine(kind);
        EngineAnswers answers(engine.get());
        engine->handleReply(R"({"trans_result": [{"dst": "a"}], "translation": ["a"]})");
        QCOMPARE(answers.count(), 0);
    }
}

void TestTranslateOutside::plainHttpElsewhereRefused()
{
    qputenv("ZORBEL_BAIDU_TRANSLATE_URL", "http://example.com");
    qputenv("ZORBEL_YOUDAO_TRANSLATE_URL", "http://example.com");
    for (const QString &kind : {QStringLiteral("baidu"), QStringLiteral("youdao")}) {
        auto engine = makeEngine(kind);
        EngineAnswers answers(engine.get());
        engine->translateText(QStringLiteral("x"), QStringLiteral("en-us"), QStringLiteral("auto"));
        QCOMPARE(answers.errorText(), QStringLiteral("Failed to create network request"));
        engine->translateImage(picture(), QStringLiteral("en-us"), QStringLiteral("auto"));
        QCOMPARE(answers.error.count(), 2);
    }
    qputenv("ZORBEL_BAIDU_TRANSLATE_URL", m_server.url().toUtf8());
    qputenv("ZORBEL_YOUDAO_TRANSLATE_URL", m_server.url().toUtf8());
    QVERIFY(m_server.requests().isEmpty());
}

void TestTranslateOutside::defaultSalt()
{
    TranslateEngineBaidu engine;
    for (int i = 0; i < 200; ++i) {
        const quint32 salt = engine.saltSource();
        QVERIFY(salt >= 32768 && salt <= 65535);
    }
    TranslateEngineYouDao youdao;
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"))
                .match(youdao.uuidSource())
                .hasMatch());
    QVERIFY(std::abs(youdao.clockSource() - QDateTime::currentSecsSinceEpoch()) < 5);
}

QTEST_MAIN(TestTranslateOutside)
#include "test_translate_outside.moc"
