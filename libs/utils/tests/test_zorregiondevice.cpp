#include "zordeviceinfo.h"
#include "zorfileutils.h"
#include "zorlocalstorage.h"
#include "zormetadataclass.h"

#include <QtTest>

class TestZorRegionDevice : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void loginFiles_data();
    void loginFiles();
    void detection_data();
    void detection();
    void setRegionPersistsAcrossRuns();
    void applyRegionSetsFieldsAndProperty();
    void machineIds_data();
    void machineIds();
    void generatedIdIsStoredAndReused();
    void version3Part_data();
    void version3Part();
    void platformFacts();

private:
    void writeLogin(const QString &name, qint64 ageSecs);
    QString m_root;
};

void TestZorRegionDevice::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setApplicationVersion("3.4");
}

void TestZorRegionDevice::init()
{
    LocalStorage.save();   // nothing pending may be written into the next case's folder
    m_root = getAppRootPath();
    QDir(m_root).removeRecursively();
    m_root = getAppRootPath();
    LocalStorage.init(getAppRootPath("LocalStorage.data"));
}

void TestZorRegionDevice::writeLogin(const QString &name, qint64 ageSecs)
{
    QFile file(m_root + "/" + name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.flush();
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSecs), QFileDevice::FileModificationTime));
}

// Each file is "name:age in seconds".
void TestZorRegionDevice::loginFiles_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("winner");
    QTest::addColumn<QString>("extension");
    QTest::newRow("none") << QStringList() << 0 << "";
    QTest::newRow("cn only") << QStringList{"LoginData.bin2:10"} << 1 << ".bin2";
    QTest::newRow("intl only") << QStringList{"LoginDataG.bin2:10"} << 2 << ".bin2";
    QTest::newRow("equal age goes intl") << QStringList{"LoginData.bin2:10", "LoginDataG.bin2:10"} << 2 << ".bin2";
    QTest::newRow("cn newer") << QStringList{"LoginData.bin2:5", "LoginDataG.bin2:100"} << 1 << ".bin2";
    QTest::newRow("intl newer") << QStringList{"LoginData.bin2:100", "LoginDataG.bin2:5"} << 2 << ".bin2";
    QTest::newRow("bin2 hides newer bin") << QStringList{"LoginDataG.bin2:1000", "LoginData.bin:1"} << 2 << ".bin2";
    QTest::newRow("older form only") << QStringList{"LoginData.bin:1"} << 1 << ".bin";
}

void TestZorRegionDevice::loginFiles()
{
    QFETCH(QStringList, files);
    QFETCH(int, winner);
    QFETCH(QString, extension);
    for (const QString &entry : files)
        writeLogin(entry.section(':', 0, 0), entry.section(':', 1).toLongLong());
    const ZorLoginDataRegion result = DetectLoginDataRegion(m_root + "/LoginData", m_root + "/LoginDataG");
    QCOMPARE(result.winner, winner);
    QCOMPARE(result.extension, extension);
}

void TestZorRegionDevice::detection_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("loginFile");
    QTest::addColumn<int>("country");
    QTest::addColumn<QString>("region");
    QTest::addColumn<QString>("source");
    QTest::newRow("stored intl beats newer cn login") << "International" << "LoginData.bin2" << int(QLocale::China) << "intl" << "local-storage";
    QTest::newRow("stored cn") << "MainlandChina" << "" << int(QLocale::France) << "cn" << "local-storage";
    QTest::newRow("wrong case falls through") << "mainlandchina" << "LoginDataG.bin2" << int(QLocale::China) << "intl" << "login-data";
    QTest::newRow("login file cn") << "" << "LoginData.bin" << int(QLocale::France) << "cn" << "login-data";
    QTest::newRow("locale china") << "" << "" << int(QLocale::China) << "cn" << "system-locale";
    QTest::newRow("locale taiwan") << "" << "" << int(QLocale::Taiwan) << "intl" << "system-locale";
    QTest::newRow("locale hong kong") << "" << "" << int(QLocale::HongKong) << "intl" << "system-locale";
}

void TestZorRegionDevice::detection()
{
    QFETCH(QString, stored);
    QFETCH(QString, loginFile);
    QFETCH(int, country);
    QFETCH(QString, region);
    QFETCH(QString, source);
    if (!stored.isEmpty())
        LocalStorage.set("OperatingRegion", stored);
    if (!loginFile.isEmpty())
        writeLogin(loginFile, 1);
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression("Region detected source=" + source + " region=" + region));
    ZorMetaDataClass meta{QLocale::Country(country)};
    QCOMPARE(meta.region, region);
    QCOMPARE(qApp->property("AppDistRegion").toString(), region);
    QCOMPARE(LocalStorage.get("OperatingRegion", QString()).toString(), stored);   // detection stores nothing
}

void TestZorRegionDevice::setRegionPersistsAcrossRuns()
{
    {
        ZorMetaDataClass meta{QLocale::China};
        QCOMPARE(meta.region, QString("cn"));
        QTest::ignoreMessage(QtInfoMsg, "[ZorMetaDataClass::persistRegion] Region persisted source=user-selection region=intl");
        meta.setRegion(ZorMetaDataClass::International);
    }
    LocalStorage.init(getAppRootPath("LocalStorage.data"));   // a new run reads the file
    QTest::ignoreMessage(QtInfoMsg, "[ZorMetaDataClass::ZorMetaDataClass] Region detected source=local-storage region=intl storageSuffix=none");
    ZorMetaDataClass next{QLocale::China};
    QCOMPARE(next.region, QString("intl"));
}

void TestZorRegionDevice::applyRegionSetsFieldsAndProperty()
{
    ZorMetaDataClass meta{QLocale::France};
    meta.applyRegion(ZorMetaDataClass::RegionType(7));   // anything but 0 is international
    QCOMPARE(meta.region, QString("intl"));
    meta.applyRegion(ZorMetaDataClass::MainlandChina);
    QCOMPARE(meta.region, QString("cn"));
    QCOMPARE(qApp->property("AppDistRegion").toString(), QString("cn"));
    QVERIFY(meta.legalNotice.contains(QString::number(QDate::currentDate().year())));
    for (const QString &field : {meta.website, meta.feedbackEmail, meta.termsOfServiceUrl, meta.privacyPolicyUrl})
        QVERIFY(!field.isEmpty());
}

void TestZorRegionDevice::machineIds_data()
{
    QTest::addColumn<QString>("machineId");
    QTest::addColumn<bool>("used");
    QTest::newRow("36 characters") << "AbCdEf01-2345-6789-abcd-ef0123456789" << true;
    QTest::newRow("35 characters") << "abcdef01-2345-6789-abcd-ef012345678" << false;
    QTest::newRow("linux machine-id") << "0123456789abcdef0123456789abcdef" << false;
    QTest::newRow("all zeros") << "00000000-0000-0000-0000-000000000000" << false;
    QTest::newRow("empty") << "" << false;
}

void TestZorRegionDevice::machineIds()
{
    QFETCH(QString, machineId);
    QFETCH(bool, used);
    const ZorDeviceInfo info(machineId);
    if (used) {
        QCOMPARE(info.devID(), machineId);
        QVERIFY(!LocalStorage.contains("devID"));
    } else {
        QVERIFY(QUuid::fromString(info.devID()) != QUuid());
        QCOMPARE(info.devID().size(), 38);
        QCOMPARE(LocalStorage.get("devID").toString(), info.devID());
    }
}

void TestZorRegionDevice::generatedIdIsStoredAndReused()
{
    QString first;
    {
        const ZorDeviceInfo info(QString("0123456789abcdef0123456789abcdef"));
        first = info.devID();
        LocalStorage.save();
    }
    LocalStorage.init(getAppRootPath("LocalStorage.data"));
    const ZorDeviceInfo again(QString("00000000-0000-0000-0000-000000000000"));
    QCOMPARE(again.devID(), first);
}

void TestZorRegionDevice::version3Part_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("expected");
    QTest::newRow("two parts") << "1.2" << "1.2.0";
    QTest::newRow("one part") << "7" << "7.0.0";
    QTest::newRow("four parts") << "1.2.3.4" << "1.2.3";
    QTest::newRow("empty middle kept") << "1..3" << "1..3";
    QTest::newRow("empty gives app version") << "" << "3.4.0";
}

void TestZorRegionDevice::version3Part()
{
    QFETCH(QString, version);
    QFETCH(QString, expected);
    QCOMPARE(ZorVersion3Part(version), expected);
}

void TestZorRegionDevice::platformFacts()
{
    const ZorDeviceInfo info("AbCdEf01-2345-6789-abcd-ef0123456789");
    QCOMPARE(info.system(), QString("linux"));
    QCOMPARE(info.packageSuffix(), QString("_linux_x64.zip"));
    QCOMPARE(info.packageType(), 4);
    QCOMPARE(ZorVersion(), QString("3.4"));
}

QTEST_GUILESS_MAIN(TestZorRegionDevice)
#include "test_zorregiondevice.moc"
