// The "Translate service" row: the stored key round trip, malformed values,
// when verification is possible, the scope tip, verification against stub
// engines, and that neither the id nor the secret reaches the log.

#include "confwidgettranslatekey.h"
#include "settingspagestestsupport.h"
#include "zorcombobox.h"
#include "zorlogcapture.h"
#include "zormetadataclass.h"
#include "zortesthttpserver.h"
#include "zortranslate.h"
#include "zortesttime.h"

#include <QBuffer>
#include <QCheckBox>
#include <QLineEdit>

using namespace SettingsPagesTest;
using KvConf::ConfWidgetTranslateKey;

namespace {

const QString kKey = QStringLiteral("System.Translate.TranslateKey");
const QString kId = QStringLiteral("app-id-4711");
const QString kSecret = QStringLiteral("secret-0815");

QByteArray pngBase64()
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::yellow);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toBase64();
}

} // namespace

class TestSettingsPagesTranslateKey : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void freshRowIsEmptyAndOff();
    void roundTrip();
    void malformedValues_data();
    void malformedValues();
    void verifyNeedsBothFields();
    void scopeTipOnce();
    void verification_data();
    void verification();
    void docLink();

private:
    ConfWidgetTranslateKey *openRow();

    QTemporaryDir m_dir;
    ZorTestHttpServer m_server;
    ZorTestHttpResponse m_response;
    std::unique_ptr<ZorLogCapture> m_log;
};

void TestSettingsPagesTranslateKey::initTestCase()
{
    QVERIFY(m_server.listen());
    qputenv("ZORBEL_BAIDU_TRANSLATE_URL", m_server.url().toUtf8());
    qputenv("ZORBEL_YOUDAO_TRANSLATE_URL", m_server.url().toUtf8());
    m_server.setHandler([this](const ZorTestHttpRequest &) { return m_response; });
    m_log = std::make_unique<ZorLogCapture>();
    declareSettings(m_dir.filePath(QStringLiteral("LocalStorage.data")));
}

void TestSettingsPagesTranslateKey::init()
{
    ConfStorage::instance()->setToDefault(kKey, true);
    LocalStorage.set(QStringLiteral("Translate.CustomApiKeyScopeTip.DontAskAgain"), true);
}

ConfWidgetTranslateKey *TestSettingsPagesTranslateKey::openRow()
{
    KvConf::ConfigurationWindow *window = openPage(QStringLiteral("System"));
    return window ? rowFor<ConfWidgetTranslateKey>(window, kKey) : nullptr;
}

void TestSettingsPagesTranslateKey::freshRowIsEmptyAndOff()
{
    ConfWidgetTranslateKey *row = openRow();
    QVERIFY(row);
    QCOMPARE(row->serviceBox()->currentData().toString(), QString("youdao"));
    QVERIFY(row->idEdit()->text().isEmpty() && row->keyEdit()->text().isEmpty());
    QVERIFY(!row->useCheckBox()->isChecked());
    QVERIFY(!row->serviceBox()->isEnabled() && !row->idEdit()->isEnabled() && !row->keyEdit()->isEnabled());
    QVERIFY(!row->verifyButton()->isEnabled());
    QCOMPARE(row->keyEdit()->echoMode(), QLineEdit::PasswordEchoOnEdit);
}

void TestSettingsPagesTranslateKey::roundTrip()
{
    ConfWidgetTranslateKey *row = openRow();
    QVERIFY(row);
    row->useCheckBox()->click();
    row->serviceBox()->setCurrentIndex(1);
    row->idEdit()->setText(kId);
    row->keyEdit()->setText(kSecret);
    const QString stored = ConfStorage::instance()->get<QString>(kKey);
    QCOMPARE(stored.split('|').size(), 4);
    QVERIFY(!stored.contains(kId) && !stored.contains(kSecret));
    const ZorTranslate::TranslateApiKey key = ZorTranslate::DecodeTranslateApiKey(stored);
    QCOMPARE(key.engineName, QString("baidu"));
    QCOMPARE(key.appId, kId);
    QCOMPARE(key.appSecret, kSecret);
    QCOMPARE(key.selected, qint64(1));
    // Unchecking keeps the fields and stores the switch off.
    row->useCheckBox()->click();
    QVERIFY(!row->idEdit()->isEnabled());
    QCOMPARE(row->idEdit()->text(), kId);
    QVERIFY(ConfStorage::instance()->get<QString>(kKey).endsWith(QStringLiteral("|0")));
    ConfWidgetTranslateKey *again = openRow();
    QCOMPARE(again->serviceBox()->currentData().toString(), QString("baidu"));
    QCOMPARE(again->keyEdit()->text(), kSecret);
    QVERIFY(!again->useCheckBox()->isChecked());
    QCOMPARE(m_log->count(kId) + m_log->count(kSecret) + m_log->count(stored), 0);
}

void TestSettingsPagesTranslateKey::malformedValues_data()
{
    QTest::addColumn<QString>("stored");
    QTest::newRow("three parts") << "a|b|1";
    QTest::newRow("five parts") << "a|b|c|1|x";
    QTest::newRow("empty") << "";
}

void TestSettingsPagesTranslateKey::malformedValues()
{
    QFETCH(QString, stored);
    ConfStorage::instance()->set<QString>(kKey, stored);
    ConfWidgetTranslateKey *row = openRow();
    QVERIFY(row);
    QCOMPARE(row->serviceBox()->currentIndex(), 0);
    QVERIFY(row->idEdit()->text().isEmpty() && row->keyEdit()->text().isEmpty());
    QVERIFY(!row->useCheckBox()->isChecked());
    // Loading wrote nothing back.
    QCOMPARE(ConfStorage::instance()->get<QString>(kKey), stored);
}

void TestSettingsPagesTranslateKey::verifyNeedsBothFields()
{
    ConfWidgetTranslateKey *row = openRow();
    QCOMPARE(row->verifyButton()->text(), QString("Verify")); // the same word before and after
    row->useCheckBox()->click();
    row->idEdit()->setText(kId);
    QVERIFY(!row->verifyButton()->isEnabled());
    row->keyEdit()->setText(kSecret);
    QVERIFY(row->verifyButton()->isEnabled());
    row->idEdit()->clear();
    QVERIFY(!row->verifyButton()->isEnabled());
}

void TestSettingsPagesTranslateKey::scopeTipOnce()
{
    LocalStorage.remove(QStringLiteral("Translate.CustomApiKeyScopeTip.DontAskAgain"));
    ConfWidgetTranslateKey *row = openRow();
    const QString text = answerTickingDontAskAgainDuring([row] { row->useCheckBox()->click(); }).join(QString());
    QVERIFY(text.contains(QStringLiteral("Only image-to-image translation uses the custom API key.")));
    QVERIFY(LocalStorage.get(QStringLiteral("Translate.CustomApiKeyScopeTip.DontAskAgain")).toBool());
    row->useCheckBox()->click();
    QCOMPARE(answerDialogsDuring([](QDialog *dialog) { dialog->reject(); }, [row] { row->useCheckBox()->click(); }), 0);
}

void TestSettingsPagesTranslateKey::verification_data()
{
    QTest::addColumn<int>("service");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("message");
    QTest::newRow("baidu success") << 1 << QByteArray(R"({"data": {"pasteImg": ")" + pngBase64() + R"(", "content": []}})")
                                   << "Verify success!";
    QTest::newRow("baidu wrong secret") << 1 << QByteArray(R"({"error_code": "54001", "error_msg": "Invalid Sign"})")
                                        << "Verify failed: \n[54001] Invalid Sign";
    QTest::newRow("youdao success") << 0 << QByteArray(R"({"render_image": ")" + pngBase64() + R"(", "resRegions": []})")
                                    << "Verify success!";
    QTest::newRow("youdao wrong secret") << 0 << QByteArray(R"({"errorCode": "202", "msg": "m"})")
                                         << "Verify failed: \n[202] m";
}

void TestSettingsPagesTranslateKey::verification()
{
    QFETCH(int, service);
    QFETCH(QByteArray, reply);
    QFETCH(QString, message);
    m_response = ZorTestHttpResponse::json(reply);
    m_server.clearRequests();
    m_log->clear();
    ConfWidgetTranslateKey *row = openRow();
    row->useCheckBox()->click();
    row->serviceBox()->setCurrentIndex(service);
    row->idEdit()->setText(kId);
    row->keyEdit()->setText(kSecret);
    QString shown;
    acceptNextDialog(&shown, 15000);
    row->verifyButton()->click();
    QCOMPARE(row->verifyButton()->text(), QString("Verifying..."));
    QVERIFY(!row->verifyButton()->isEnabled());
    ZOR_TRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), 15000);
    QVERIFY2(shown.contains(message), qPrintable(shown));
    QCOMPARE(row->verifyButton()->text(), QString("Verify"));
    QVERIFY(row->verifyButton()->isEnabled());
    QCOMPARE(m_server.requests().size(), 1);
    QCOMPARE(m_log->count(kId) + m_log->count(kSecret), 0);
}

void TestSettingsPagesTranslateKey::docLink()
{
    ConfWidgetTranslateKey *row = openRow();
    QVERIFY(row->docLabel()->text().contains(QStringLiteral("href=\"https://%1/docs/configuration/translate-key.html\"")
                                                 .arg(ZorMetaDataClass::instance()->website)));
}

ZOR_SETTINGS_PAGES_TEST_MAIN(TestSettingsPagesTranslateKey)

#include "test_settingspages_translatekey.moc"
