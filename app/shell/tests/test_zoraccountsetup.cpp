// The account library as the program sets it up: the regional records and
// the hooks that open the account page and show the library's notices.

#include "zoraccountsetup.h"

#include "zorfileutils.h"
#include "zormetadataclass.h"
#include "zornotification.h"

#include <QStandardPaths>
#include <QtTest>

class TestZorAccountSetup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void regionalRecords()
    {
        const ZorAuth::AuthConfig cn = accountConfigMainland();
        const ZorAuth::AuthConfig intl = accountConfigInternational();
        QVERIFY(cn.privacyPolicyUrl.startsWith(QLatin1String("https://")));
        QVERIFY(cn.privacyPolicyUrl.endsWith(QLatin1String("/docs/policy/privacy_zh_CN.html")));
        QVERIFY(cn.termsOfServiceUrl.endsWith(QLatin1String("/docs/policy/tos_zh_CN.html")));
        QVERIFY(intl.privacyPolicyUrl.endsWith(QLatin1String("/privacy-policy/")));
        QVERIFY(intl.termsOfServiceUrl.endsWith(QLatin1String("/terms-of-service/")));
        QCOMPARE(cn.loginMethods, 38);
        QCOMPARE(intl.loginMethods, 26);
        QVERIFY(cn.phoneBindingRequired);
        QVERIFY(!intl.phoneBindingRequired);
        QCOMPARE(cn.loginDataName, QStringLiteral("LoginData"));
        QCOMPARE(intl.loginDataName, QStringLiteral("LoginDataG"));
        QCOMPARE(cn.loginDataDir, getAppDataPath(AppDataDir));
        QCOMPARE(intl.loginDataDir, getAppDataPath(AppDataDir));
    }

    void hooks()
    {
        QStringList pages;
        InitAccountLibrary([&](const QString &page) { pages << page; });
        const bool mainland = ZorMetaDataClass::instance()->region == QLatin1String("cn");
        QCOMPARE(ZorAuth::config().loginDataName, mainland ? QStringLiteral("LoginData") : QStringLiteral("LoginDataG"));
        ZorAuth::callback().showAccountPage();
        QCOMPARE(pages, QStringList{QStringLiteral("Account")});

        bool clicked = false;
        ZorAuth::SessionNotice notice;
        notice.title = QStringLiteral("Signed out");
        notice.message = QStringLiteral("Your session has ended.");
        notice.actionText = QStringLiteral("Sign in");
        notice.action = [&] { clicked = true; };
        QVERIFY(!ZorNotificationExists());
        ZorAuth::callback().showNotice(notice);
        QVERIFY(ZorNotificationExists());
        ZorNotificationClear();
        QVERIFY(!clicked);
    }
};

QTEST_MAIN(TestZorAccountSetup)
#include "test_zoraccountsetup.moc"
