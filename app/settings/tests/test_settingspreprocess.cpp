// Rewriting of older keys in the settings file object: JSON in, JSON out.

#include "confpreprocess.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

class TestSettingsPreprocess : public QObject
{
    Q_OBJECT

private slots:
    void rewrites_data();
    void rewrites();
};

void TestSettingsPreprocess::rewrites_data()
{
    QTest::addColumn<QByteArray>("in");
    QTest::addColumn<QByteArray>("out");

    QTest::newRow("simple hotkey switch removed")
        << QByteArray(R"({"System.AllowSimpleHotkey":{"v":true,"t":5},"Pin.staysOnTop":{"v":false,"t":5}})")
        << QByteArray(R"({"Pin.staysOnTop":{"v":false,"t":5}})");

    QTest::newRow("pin close by key off")
        << QByteArray(R"({"Pin.ConfirmOnCloseByKey":{"v":false,"t":1700000000}})")
        << QByteArray(R"({"Pin.ConfirmationFlags":{"v":14,"t":1700000000}})");
    QTest::newRow("pin flags present: kept, older keys gone")
        << QByteArray(R"({"Pin.ConfirmationFlags":{"v":3,"t":9},"Pin.ConfirmOnCloseByKey":{"v":false,"t":10},)"
                      R"("Pin.ConfirmOnDestroyByMouse":{"v":true}})")
        << QByteArray(R"({"Pin.ConfirmationFlags":{"v":3,"t":9}})");
    QTest::newRow("pin keys without time")
        << QByteArray(R"({"Pin.ConfirmOnDestroyByKey":{"v":false},"Pin.ConfirmOnCloseByDoubleClick":{"v":true}})")
        << QByteArray(R"({"Pin.ConfirmationFlags":{"v":13}})");
    QTest::newRow("pin destroy by click on, by mouse off")
        << QByteArray(R"({"Pin.ConfirmOnDestroyByClick":{"v":true,"t":20},"Pin.ConfirmOnDestroyByMouse":{"v":false,"t":30}})")
        << QByteArray(R"({"Pin.ConfirmationFlags":{"v":7,"t":30}})");
    QTest::newRow("pin key without value keeps its bit")
        << QByteArray(R"({"Pin.ConfirmOnCloseByKey":{"t":40}})")
        << QByteArray(R"({"Pin.ConfirmationFlags":{"v":15,"t":40}})");

    QTest::newRow("mode switch action becomes a built-in shortcut")
        << QByteArray(R"({"Action.Switch screenshot mode":{"v":{"shortCut":"Tab"},"t":50}})")
        << QByteArray(R"({"BIShortcut.zorbel.96":{"v":"Tab","t":50},"BIShortcut.zorbel.97":{"v":"Shift+Tab","t":50}})");
    QTest::newRow("Tab gains Shift+Tab")
        << QByteArray(R"({"BIShortcut.zorbel.96":{"v":"Tab","t":7}})")
        << QByteArray(R"({"BIShortcut.zorbel.96":{"v":"Tab","t":7},"BIShortcut.zorbel.97":{"v":"Shift+Tab","t":7}})");
    QTest::newRow("Shift+Tab leaves the reverse empty")
        << QByteArray(R"({"BIShortcut.zorbel.96":{"v":"Shift+Tab","t":7}})")
        << QByteArray(R"({"BIShortcut.zorbel.96":{"v":"Shift+Tab","t":7},"BIShortcut.zorbel.97":{"v":"","t":7}})");
    QTest::newRow("existing reverse untouched")
        << QByteArray(R"({"BIShortcut.zorbel.96":{"v":"Tab","t":7},"BIShortcut.zorbel.97":{"v":"F2","t":3}})")
        << QByteArray(R"({"BIShortcut.zorbel.96":{"v":"Tab","t":7},"BIShortcut.zorbel.97":{"v":"F2","t":3}})");
    QTest::newRow("action with only a removal marker is dropped")
        << QByteArray(R"({"Action.Switch screenshot mode":{"d":60}})") << QByteArray(R"({})");
    QTest::newRow("action removed when the shortcut exists")
        << QByteArray(R"({"Action.Switch screenshot mode":{"v":{"shortCut":"F3"},"t":50},)"
                      R"("BIShortcut.zorbel.96":{"v":"F4","t":8},"BIShortcut.zorbel.97":{"v":"","t":8}})")
        << QByteArray(R"({"BIShortcut.zorbel.96":{"v":"F4","t":8},"BIShortcut.zorbel.97":{"v":"","t":8}})");

    QTest::newRow("fallback keys move")
        << QByteArray(R"({"System.Translate.FallbackLanguage/enableFallbackLanguage":{"v":false,"t":1},)"
                      R"("System.Translate.FallbackLanguage/fallbackLanguage":{"v":"de","t":2},)"
                      R"("System.Translate.FallbackLanguage.fallbackLanguage":{"v":"fr","t":3}})")
        << QByteArray(R"({"System.Translate.FallbackLanguage.enableFallbackLanguage":{"v":false,"t":1},)"
                      R"("System.Translate.FallbackLanguage.fallbackLanguage":{"v":"fr","t":3}})");

    QTest::newRow("beta switch on becomes the beta channel")
        << QByteArray(R"({"System.Update.AutoCheckUpdate.checkBeta":{"v":true,"t":70},)"
                      R"("System.Update.UpgradeMode.UpgradeType#s.linux":{"v":0,"t":60}})")
        << QByteArray(R"({"System.Update.UpgradeMode.UpgradeType":{"v":1,"t":70}})");
    QTest::newRow("beta switch off without time")
        << QByteArray(R"({"System.Update.AutoCheckUpdate.checkBeta":{"v":false}})")
        << QByteArray(R"({"System.Update.UpgradeMode.UpgradeType":{"v":0}})");
    QTest::newRow("beta switch without value only removed")
        << QByteArray(R"({"System.Update.AutoCheckUpdate.checkBeta":{"t":70}})") << QByteArray(R"({})");
}

void TestSettingsPreprocess::rewrites()
{
    QFETCH(QByteArray, in);
    QFETCH(QByteArray, out);
    QJsonObject object = QJsonDocument::fromJson(in).object();
    QVERIFY(!object.isEmpty());
    preprocessConfig(&object);
    QCOMPARE(QJsonDocument(object).toJson(QJsonDocument::Compact),
             QJsonDocument(QJsonDocument::fromJson(out).object()).toJson(QJsonDocument::Compact));
}

QTEST_GUILESS_MAIN(TestSettingsPreprocess)
#include "test_settingspreprocess.moc"
