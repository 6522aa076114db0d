#include "zorauth.h"
#include "zorauthtestenv.h"
#include "zorauthtoken.h"
#include "zorfileutils.h"
#include "zorlogcapture.h"
#include "zormetadataclass.h"
#include "zorsecurestorage.h"
#include "zorstorage.h"

#include <QtTest>

using ZorAuth::Token;

namespace {
qint64 inSeconds(qint64 seconds)
{
    return QDateTime::currentMSecsSinceEpoch() + seconds * 1000;
}
} // namespace

class TestZorAuthStore : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void tokenExpiry_data();
    void tokenExpiry();
    void tokenValidity_data();
    void tokenValidity();
    void tokenFromValue();
    void tokenJson();
    void userInfoLoad();
    void userInfoDebugTextIsRedacted();

    void configFollowsRegion();
    void emptyLoginDataDirUsesAppDataFolder();
    void freshInstall();
    void accessTokenMargin_data();
    void accessTokenMargin();
    void refreshTokenHasNoMargin();
    void expiriesAreStoredInUtc();
    void zoneLessExpiriesReadAsLocal();
    void completeInfoNeedsAttributes();
    void refreshedTokensKeepRefreshWhenNotRotated();
    void userObjectReadsBothForms();
    void loginSurvivesNewStore();
    void regionSwitchAndBack();
    void clearAllOnEmptyStore();

private:
    QTemporaryDir m_dir;
};

void TestZorAuthStore::initTestCase()
{
    zorAuthIsolateFromDesktop();
    QVERIFY(m_dir.isValid());
    zorAuthInitLocalStorage(m_dir);
    ZorAuth::AuthConfig cn;
    cn.loginDataDir = m_dir.path();
    ZorAuth::AuthConfig intl = cn;
    intl.loginDataName = QStringLiteral("LoginDataG");
    intl.loginMethods = 0x1A;
    ZorAuth::init({}, cn, intl);
    ZorMetaDataClass::instance()->applyRegion(ZorMetaDataClass::International);
}

void TestZorAuthStore::init()
{
    ZorMetaDataClass::instance()->applyRegion(ZorMetaDataClass::International);
    ZorStorage::instance()->clearAll();
}

void TestZorAuthStore::tokenExpiry_data()
{
    QTest::addColumn<qint64>("margin");
    QTest::addColumn<bool>("expired");
    QTest::newRow("no margin") << qint64(0) << false;
    QTest::newRow("600 s") << qint64(600) << true;
    QTest::newRow("negative counts as 0") << qint64(-600) << false;
    QTest::newRow("just inside") << qint64(499) << false;
}

void TestZorAuthStore::tokenExpiry()
{
    QFETCH(qint64, margin);
    QFETCH(bool, expired);
    QCOMPARE(Token("t", inSeconds(500)).isExpired(margin), expired);
}

void TestZorAuthStore::tokenValidity_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<qint64>("expiresAt");
    QTest::addColumn<bool>("valid");
    QTest::newRow("good") << "t" << inSeconds(60) << true;
    QTest::newRow("no expiry") << "t" << qint64(0) << false;
    QTest::newRow("no value") << "" << inSeconds(60) << false;
}

void TestZorAuthStore::tokenValidity()
{
    QFETCH(QString, value);
    QFETCH(qint64, expiresAt);
    QFETCH(bool, valid);
    const Token token(value, expiresAt);
    QCOMPARE(token.isValid(), valid);
    QCOMPARE(token.isExpired(0), !valid);
    Token cleared = token;
    cleared.clear();
    QVERIFY(!cleared.isValid());
}

void TestZorAuthStore::tokenFromValue()
{
    QCOMPARE(Token::fromValue("t", "2030-01-02T03:04:05.678Z").expiresAt(),
             QDateTime(QDate(2030, 1, 2), QTime(3, 4, 5, 678), Qt::UTC).toMSecsSinceEpoch());
    QCOMPARE(Token::fromValue("t", "2030-01-02T05:04:05.678+02:00").expiresAt(),
             QDateTime(QDate(2030, 1, 2), QTime(3, 4, 5, 678), Qt::UTC).toMSecsSinceEpoch());
    const Token bad = Token::fromValue("t", "tomorrow");
    QVERIFY(bad.isExpired(0));
    QVERIFY(!bad.isValid());
}

void TestZorAuthStore::tokenJson()
{
    const Token token("abc", (qint64(1) << 52) + 7);
    QCOMPARE(Token::fromJson(token.toJson()).expiresAt(), token.expiresAt());
    QCOMPARE(Token::fromJson(token.toJson()).value(), QString("abc"));
    QCOMPARE(token.toJson().keys(), (QStringList{"expiresAt", "value"}));
    const Token odd = Token::fromJson(QJsonObject{{"value", 5}, {"expiresAt", "12345"}});
    QVERIFY(odd.value().isEmpty());
    QCOMPARE(odd.expiresAt(), qint64(0));
}

void TestZorAuthStore::userInfoLoad()
{
    ZorAuth::UserInfo info;
    info.loadFromJson({{"userId", "u1"}, {"nickName", "Nick"}, {"config_hash", "h1"}, {"email", "a@b.c"}});
    QVERIFY(info.isValid());
    QCOMPARE(info.nickname(), QString("Nick"));
    QCOMPARE(info.configHash(), QString("h1"));
    info.loadFromJson({{"userId", 42}, {"phone", "123"}});
    QVERIFY(!info.isValid());
    QVERIFY(info.configHash().isEmpty());
    QCOMPARE(info.phone(), QString("123"));
}

void TestZorAuthStore::userInfoDebugTextIsRedacted()
{
    ZorAuth::UserInfo info;
    info.loadFromJson({{"userId", "user-4711"}, {"phone", "+8613800000000"}, {"email", "someone@example.com"},
                       {"nickName", "Nick"}});
    QString text;
    QDebug(&text) << info;
    QVERIFY(text.contains("userId="));
    QVERIFY(text.contains("identity={"));
    QVERIFY(text.contains("phone="));
    for (const char *secret : {"user-4711", "+8613800000000", "someone@example.com"})
        QVERIFY2(!text.contains(secret), qPrintable(text));
    QString empty;
    QDebug(&empty) << ZorAuth::UserInfo();
    QCOMPARE(empty.trimmed(), QString("UserInfo( \n)"));
}

void TestZorAuthStore::configFollowsRegion()
{
    ZorMetaDataClass::instance()->region = QStringLiteral("CN");
    QCOMPARE(ZorAuth::config().loginDataName, QString("LoginDataG"));
    ZorMetaDataClass::instance()->region = QStringLiteral("cn");
    QCOMPARE(ZorAuth::config().loginDataName, QString("LoginData"));
}

void TestZorAuthStore::emptyLoginDataDirUsesAppDataFolder()
{
    // A second init only re-registers endpoints, which the client refuses.
    ZorLogCapture log;
    ZorAuth::AuthConfig cn;
    cn.loginDataDir = m_dir.path();
    ZorAuth::AuthConfig intl;
    intl.loginDataName = QStringLiteral("LoginDataG");
    ZorAuth::init({}, cn, intl);
    QCOMPARE(ZorAuth::config().loginDataDir, getAppRootPath());
    QVERIFY(!ZorAuth::config().loginDataDir.isEmpty());
    QCOMPARE(log.count("loginDataDir is empty"), 1);
    ZorMetaDataClass::instance()->applyRegion(ZorMetaDataClass::MainlandChina);
    QCOMPARE(ZorAuth::config().loginDataDir, m_dir.path());
    intl.loginDataDir = m_dir.path();
    ZorAuth::init({}, cn, intl);
}

void TestZorAuthStore::freshInstall()
{
    ZorStorage *store = ZorStorage::instance();
    QVERIFY(!store->hasAccessToken());
    QVERIFY(store->isAccessTokenExpired());
    QVERIFY(store->isRefreshTokenExpired());
    QVERIFY(store->userInfoObject().isEmpty());
    QVERIFY(!store->hasCompleteInfo());
    QVERIFY(!store->accessTokenExpiresAt().isValid());
}

void TestZorAuthStore::accessTokenMargin_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<bool>("expired");
    QTest::newRow("120 s") << 120 << true;
    QTest::newRow("240 s") << 240 << false;
}

void TestZorAuthStore::accessTokenMargin()
{
    QFETCH(int, seconds);
    QFETCH(bool, expired);
    ZorStorage::instance()->setAccessToken(Token("a", inSeconds(seconds)));
    QCOMPARE(ZorStorage::instance()->isAccessTokenExpired(), expired);
    QCOMPARE(ZorStorage::instance()->accessTokenValue(), QString("a"));
}

void TestZorAuthStore::refreshTokenHasNoMargin()
{
    ZorStorage::instance()->setRefreshToken(Token("r", inSeconds(-1)));
    QVERIFY(ZorStorage::instance()->isRefreshTokenExpired());
    ZorStorage::instance()->setRefreshToken(Token("r", inSeconds(2)));
    QVERIFY(!ZorStorage::instance()->isRefreshTokenExpired());
}

void TestZorAuthStore::expiriesAreStoredInUtc()
{
    const QDateTime expiry(QDate(2031, 7, 1), QTime(12, 0, 0, 750), Qt::LocalTime);
    const QString text = ZorStorage::expiryText(expiry);
    QVERIFY2(text.endsWith('Z'), qPrintable(text));
    const QDateTime back = ZorStorage::parseExpiry(text);
    QCOMPARE(back.toMSecsSinceEpoch(), expiry.toMSecsSinceEpoch() - 750);
    ZorStorage::instance()->setAccessToken(Token("a", expiry.toMSecsSinceEpoch()));
    QCOMPARE(ZorStorage::instance()->accessTokenExpiresAt().toMSecsSinceEpoch(), expiry.toMSecsSinceEpoch() - 750);
}

void TestZorAuthStore::zoneLessExpiriesReadAsLocal()
{
    const QDateTime local(QDate(2031, 1, 15), QTime(8, 30, 0), Qt::LocalTime);
    QCOMPARE(ZorStorage::parseExpiry("2031-01-15T08:30:00").toMSecsSinceEpoch(), local.toMSecsSinceEpoch());
    QCOMPARE(ZorStorage::parseExpiry("2031-01-15T08:30:00Z").toMSecsSinceEpoch(),
             QDateTime(QDate(2031, 1, 15), QTime(8, 30, 0), Qt::UTC).toMSecsSinceEpoch());
}

void TestZorAuthStore::completeInfoNeedsAttributes()
{
    ZorStorage *store = ZorStorage::instance();
    QVERIFY(store->saveLoginInfo(Token("a", inSeconds(3600)), Token("r", inSeconds(86400)), {{"userId", "u"}}));
    QVERIFY(!store->hasCompleteInfo());
    store->setUserAttributes(QStringLiteral("attributes"));
    QVERIFY(store->hasCompleteInfo());
    QCOMPARE(store->getUserAttributes(), QString("attributes"));
    store->clearAccessToken();
    QVERIFY(!store->hasAccessToken());
    QVERIFY(store->hasRefreshToken());
}

void TestZorAuthStore::refreshedTokensKeepRefreshWhenNotRotated()
{
    ZorStorage *store = ZorStorage::instance();
    QVERIFY(store->saveLoginInfo(Token("a", inSeconds(100)), Token("r", inSeconds(86400)), {{"userId", "u"}}));
    const QDateTime refreshExpiry = store->refreshTokenExpiresAt();
    QVERIFY(store->saveRefreshedTokens(Token("a2", inSeconds(3600)), nullptr));
    QCOMPARE(store->accessTokenValue(), QString("a2"));
    QCOMPARE(store->refreshTokenValue(), QString("r"));
    QCOMPARE(store->refreshTokenExpiresAt(), refreshExpiry);
    const Token rotated("r2", inSeconds(90000));
    QVERIFY(store->saveRefreshedTokens(Token("a3", inSeconds(3600)), &rotated));
    QCOMPARE(store->refreshTokenValue(), QString("r2"));
}

void TestZorAuthStore::userObjectReadsBothForms()
{
    const QJsonObject user{{"userId", "u"}, {"nickName", QString::fromUtf8("名前")}};
    ZorStorage *store = ZorStorage::instance();
    QVERIFY(store->saveLoginInfo(Token("a", inSeconds(3600)), Token("r", inSeconds(86400)), user));
    QCOMPARE(store->userInfoObject(), user);
    store->setUserInfoObject(user);
    QCOMPARE(store->userInfoObject(), user);
}

void TestZorAuthStore::loginSurvivesNewStore()
{
    QVERIFY(ZorStorage::instance()->saveLoginInfo(Token("access-xyz", inSeconds(3600)), Token("r", inSeconds(86400)),
                                                  {{"userId", "u"}}));
    ZorStorage again(ZorStorage::instance()->filePath());
    QCOMPARE(again.accessTokenValue(), QString("access-xyz"));
    QVERIFY(again.isReady());
    // Without a Secret Service the key sits in an owner-only file beside the data.
    const QString keyFile = m_dir.filePath(".ZorbelSecureStorageKey.bin");
    QVERIFY(QFileInfo::exists(keyFile));
    QCOMPARE(QFile::permissions(keyFile), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
}

void TestZorAuthStore::regionSwitchAndBack()
{
    ZorMetaDataClass::instance()->applyRegion(ZorMetaDataClass::MainlandChina);
    ZorStorage::instance()->setUserAttributes(QStringLiteral("cn data"));
    const QString cnPath = ZorStorage::instance()->filePath();
    QVERIFY(cnPath.endsWith("/LoginData"));
    ZorLogCapture log;
    ZorMetaDataClass::instance()->applyRegion(ZorMetaDataClass::International);
    QVERIFY(ZorStorage::instance()->filePath().endsWith("/LoginDataG"));
    QCOMPARE(log.count("[ZorStorage::instance] Storage path changed; recreating instance"), 1);
    QVERIFY(!ZorStorage::instance()->hasUserAttributes());
    ZorMetaDataClass::instance()->applyRegion(ZorMetaDataClass::MainlandChina);
    QCOMPARE(ZorStorage::instance()->getUserAttributes(), QString("cn data"));
    QVERIFY(QFileInfo::exists(cnPath + ".bin2"));
    ZorStorage::instance()->clearAll();
}

void TestZorAuthStore::clearAllOnEmptyStore()
{
    ZorLogCapture log;
    ZorStorage::instance()->clearAll();
    ZorStorage::instance()->clearAll();
    QVERIFY(!ZorStorage::instance()->hasAccessToken());
    for (const QString &line : log.lines())
        QVERIFY2(!line.contains("Cannot") && !line.contains("failed"), qPrintable(line));
}

QTEST_GUILESS_MAIN(TestZorAuthStore)
#include "test_zorauthstore.moc"
