// Capture presets as stored: the JSON form and its normalisation, the list
// in the settings store, the one-time import of the older window's presets,
// and fitting rectangles onto the screens.

#include "confstorage.h"
#include "customscreenshotsettings.h"
#include "customshotrectutils.h"
#include "presetshotrects.h"
#include "zormetadataclass.h"
#include "zortestscreens.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QJsonObject jsonObject(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

QString describe(const QList<PresetShotRect> &rects)
{
    QStringList parts;
    for (const PresetShotRect &rect : rects)
        parts << QStringLiteral("%1|%2|%3|%4|%5").arg(rect.name, DescribeScreenshotParameters(rect))
                     .arg(rect.isFixedRatio).arg(rect.delayMs).arg(rect.isBuiltIn);
    return parts.join(QLatin1Char(';'));
}

} // namespace

class TestPresetShotRects : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void readsStoredForm_data();
    void readsStoredForm();
    void storeSkipsWhatItCannotUse();
    void writesNormalisedPresets();
    void builtInsFollowTheRegion_data();
    void builtInsFollowTheRegion();
    void importsLegacyPresets_data();
    void importsLegacyPresets();
    void legacyImportRunsOnce();
    void windowSettingsAreNormalised_data();
    void windowSettingsAreNormalised();
    void windowSettingsRoundTrip();
    void fitsToScreens_data();
    void fitsToScreens();
    void fitsToTheManagersScreens();

private:
    void writeLegacy(const QString &presetArea);

    QTemporaryDir m_home;
    PresetShotRects m_store;
};

void TestPresetShotRects::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
    ConfStorage::instance()->mLocalSaveFile = m_home.filePath(QStringLiteral("ZorbelConfig.json"));
    PresetShotRects::initialize();
}

void TestPresetShotRects::init()
{
    m_store.restoreDefaults();
    QFile::remove(CustomScreenshotSettings::filePath());
}

void TestPresetShotRects::writeLegacy(const QString &presetArea)
{
    QSettings settings(CustomScreenshotSettings::filePath(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("PresetArea"), presetArea);
}

void TestPresetShotRects::readsStoredForm_data()
{
    // name|description|fixed ratio|delay|built in; an empty result: dropped.
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("read");
    QTest::newRow("size text and older pos") << QByteArray(R"({"size":"300x200","pos":{"x":10,"y":20}})")
                                             << QStringLiteral("10,20 300x200|10, 20 - 300 x 200|0|0|0");
    QTest::newRow("position wins over pos") << QByteArray(R"({"position":"1 x 2","pos":{"x":10,"y":20}})")
                                            << QStringLiteral("1,2|1, 2|0|0|0");
    QTest::newRow("zero width without position") << QByteArray(R"({"size":{"width":0,"height":100},"isFixedRatio":true})")
                                                 << QString();
    QTest::newRow("zero width with position clears the ratio")
        << QByteArray(R"({"name":"p","size":{"width":0,"height":100},"position":{"x":5,"y":6},"isFixedRatio":true})")
        << QStringLiteral("p|5, 6|0|0|0");
    QTest::newRow("delay above the cap") << QByteArray(R"({"size":"10x10","delayMs":70000})")
                                         << QStringLiteral("10x10|10 x 10|0|60000|0");
    QTest::newRow("negative delay") << QByteArray(R"({"size":"10x10","delayMs":-5})")
                                    << QStringLiteral("10x10|10 x 10|0|0|0");
    QTest::newRow("delay as text") << QByteArray(R"({"size":"10x10","delayMs":"3000"})")
                                   << QStringLiteral("10x10|10 x 10|0|0|0");
    QTest::newRow("delay rounded half up") << QByteArray(R"({"size":"10x10","delayMs":2.5})")
                                           << QStringLiteral("10x10|10 x 10|0|3|0");
    QTest::newRow("fractional width does not count")
        << QByteArray(R"({"size":{"width":100.5,"height":100},"position":"0x0"})") << QStringLiteral("0,0|0, 0|0|0|0");
    QTest::newRow("three parts are no size") << QByteArray(R"({"size":"1x2x3"})") << QString();
    QTest::newRow("built-in flag kept as stored")
        << QByteArray(R"({"name":"Mine","description":"d","isBuiltIn":true,"size":{"width":4,"height":3},"isFixedRatio":true})")
        << QStringLiteral("Mine|4 x 3|1|0|1");
}

void TestPresetShotRects::readsStoredForm()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, read);
    ConfStorage::instance()->set<QJsonArray>(QString::fromLatin1(PresetShotRects::kConfKey),
                                             QJsonArray{QJsonDocument::fromJson(json).object()});
    if (read.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, "[PresetShotRects::getRects] Ignored an invalid preset at index 0");
    QCOMPARE(describe(m_store.getRects()), read);
}

void TestPresetShotRects::storeSkipsWhatItCannotUse()
{
    ConfStorage::instance()->set<QJsonArray>(QString::fromLatin1(PresetShotRects::kConfKey),
                                             QJsonArray{42, jsonObject(R"({"size":"7x8"})"), jsonObject("{}")});
    QTest::ignoreMessage(QtWarningMsg, "[PresetShotRects::getRects] Ignored a non-object preset at index 0");
    QTest::ignoreMessage(QtWarningMsg, "[PresetShotRects::getRects] Ignored an invalid preset at index 2");
    QCOMPARE(describe(m_store.getRects()), QStringLiteral("7x8|7 x 8|0|0|0"));
}

void TestPresetShotRects::writesNormalisedPresets()
{
    PresetShotRect ratioWithoutSize;
    ratioWithoutSize.positionEnabled = true;
    ratioWithoutSize.position = QPoint(-3, 4);
    ratioWithoutSize.isFixedRatio = true;
    ratioWithoutSize.size = QSize(10, 10);
    PresetShotRect nothing;
    nothing.name = QStringLiteral("nothing");
    QTest::ignoreMessage(QtWarningMsg, "[PresetShotRects::setRects] Ignored an invalid preset at index 1");
    m_store.setRects({ratioWithoutSize, nothing});
    const QJsonArray stored = ConfStorage::instance()->get<QJsonArray>(QString::fromLatin1(PresetShotRects::kConfKey));
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.at(0).toObject(), jsonObject(R"({"name":"-3,4","description":"","isBuiltIn":false,
        "isFixedRatio":false,"delayMs":0,"position":{"x":-3,"y":4}})"));
    QVERIFY(!ConfStorage::instance()->isDefault(QString::fromLatin1(PresetShotRects::kConfKey)));
}

void TestPresetShotRects::builtInsFollowTheRegion_data()
{
    QTest::addColumn<QString>("region");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QSize>("firstSize");
    QTest::addColumn<QString>("last");
    QTest::newRow("mainland") << QStringLiteral("cn") << QStringLiteral("Xiaohongshu Post") << QSize(1080, 1440)
                              << QStringLiteral("E-commerce Product Image");
    QTest::newRow("international") << QStringLiteral("intl") << QStringLiteral("Social Post - Square")
                                   << QSize(1080, 1080) << QStringLiteral("Full HD Video");
    QTest::newRow("region compared exactly") << QStringLiteral("CN") << QStringLiteral("Social Post - Square")
                                             << QSize(1080, 1080) << QStringLiteral("Full HD Video");
}

void TestPresetShotRects::builtInsFollowTheRegion()
{
    QFETCH(QString, region);
    QFETCH(QString, first);
    QFETCH(QSize, firstSize);
    QFETCH(QString, last);
    const QList<PresetShotRect> presets = BuiltInPresetShotRects(region);
    QCOMPARE(presets.size(), 5);
    QCOMPARE(presets.first().name, first);
    QCOMPARE(presets.first().size, firstSize);
    QCOMPARE(presets.last().name, last);
    for (const PresetShotRect &preset : presets) {
        QVERIFY(preset.isBuiltIn && preset.sizeEnabled && preset.isFixedRatio);
        QVERIFY(!preset.positionEnabled && preset.delayMs == 0);
        QVERIFY(preset.description.startsWith(QStringLiteral("%1 x %2").arg(preset.size.width()).arg(preset.size.height())));
    }
    // The store's default is the list of this run's region.
    QCOMPARE(describe(m_store.getRects()), describe(BuiltInPresetShotRects(ZorMetaDataClass::instance()->region)));
}

void TestPresetShotRects::importsLegacyPresets_data()
{
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("imported");
    QTest::newRow("named size") << QStringLiteral("--name=Icon --size=128,128") << QStringLiteral("Icon|128 x 128|0|0|0");
    QTest::newRow("an old default") << QStringLiteral("--size=500,500 --name=500x500") << QString();
    QTest::newRow("all four old defaults")
        << QStringLiteral("--name=500x500 --size=500,500\n--name=480p --size=640,480\n--name=720p --size=1280,720\n"
                          "--name=1080p --size=1920,1080")
        << QString();
    QTest::newRow("an old default's size with a delay is kept")
        << QStringLiteral("--name=720p --size=1280,720 --delay=1") << QStringLiteral("720p|1280 x 720|0|1000|0");
    QTest::newRow("position only") << QStringLiteral("--pos=10,10") << QStringLiteral("10,10|10, 10|0|0|0");
    QTest::newRow("delay and ratio") << QStringLiteral("--delay=2.5 --size=100,100 --ratio=1")
                                     << QStringLiteral("100x100|100 x 100|1|2500|0");
    QTest::newRow("bad values") << QStringLiteral("--size=0,5 --pos=1,2 --delay=nan --ratio=-1")
                                << QStringLiteral("1,2|1, 2|0|0|0");
    QTest::newRow("unknown option and empty lines skipped")
        << QStringLiteral("--colour=red\n\n--name=A --size=1,2\n--name=A --size=1,2") << QStringLiteral("A|1 x 2|0|0|0");
}

void TestPresetShotRects::importsLegacyPresets()
{
    QFETCH(QString, lines);
    QFETCH(QString, imported);
    writeLegacy(lines);
    if (lines.contains(QLatin1String("colour")))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Failed to parse a legacy preset: .*colour")));
    const QString defaults = describe(m_store.getRects());
    PresetShotRects::migrateLegacyConfig();
    const QString expected = imported.isEmpty() ? defaults : defaults + QLatin1Char(';') + imported;
    QCOMPARE(describe(m_store.getRects()), expected);
    QSettings settings(CustomScreenshotSettings::filePath(), QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("PresetAreaMigrationVersion")).toInt(), 1);
}

void TestPresetShotRects::legacyImportRunsOnce()
{
    writeLegacy(QStringLiteral("--name=Icon --size=128,128\n--pos=10,10"));
    PresetShotRects::migrateLegacyConfig();
    const QString once = describe(m_store.getRects());
    QVERIFY(once.endsWith(QLatin1String("Icon|128 x 128|0|0|0;10,10|10, 10|0|0|0")));
    // The settings file holds the import at once.
    QFile file(ConfStorage::instance()->mLocalSaveFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("Icon"));

    // With the marker: nothing happens. Without it (the marker could not be
    // written): no duplicates.
    PresetShotRects::migrateLegacyConfig();
    QCOMPARE(describe(m_store.getRects()), once);
    {
        QSettings settings(CustomScreenshotSettings::filePath(), QSettings::IniFormat);
        settings.remove(QStringLiteral("PresetAreaMigrationVersion"));
    }
    PresetShotRects::migrateLegacyConfig();
    QCOMPARE(describe(m_store.getRects()), once);

    // A file without "PresetArea" is never touched.
    QFile::remove(CustomScreenshotSettings::filePath());
    {
        QSettings settings(CustomScreenshotSettings::filePath(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("cboxPos"), true);
    }
    PresetShotRects::migrateLegacyConfig();
    QSettings settings(CustomScreenshotSettings::filePath(), QSettings::IniFormat);
    QVERIFY(!settings.contains(QStringLiteral("PresetAreaMigrationVersion")));
}

void TestPresetShotRects::windowSettingsAreNormalised_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QString>("loaded");
    QTest::newRow("no file") << QString() << QStringLiteral("|500 x 500|0|0|0");
    QTest::newRow("not-a-number delay") << QStringLiteral("cboxDelay=true\nsboxDelay=nan")
                                        << QStringLiteral("|500 x 500|0|0|0");
    QTest::newRow("negative delay") << QStringLiteral("cboxDelay=true\nsboxDelay=-3")
                                    << QStringLiteral("|500 x 500|0|0|0");
    QTest::newRow("long delay capped") << QStringLiteral("cboxDelay=true\nsboxDelay=600")
                                       << QStringLiteral("|500 x 500|0|60000|0");
    QTest::newRow("delay switched off") << QStringLiteral("cboxDelay=false\nsboxDelay=3")
                                        << QStringLiteral("|500 x 500|0|0|0");
    QTest::newRow("zero size turns the size and ratio off")
        << QStringLiteral("cboxPos=true\nsboxPosX=4\nsboxPoxY=5\nsboxSizeW=0\ncboxFixedRatio=true")
        << QStringLiteral("|4, 5|0|0|0");
    QTest::newRow("huge size capped") << QStringLiteral("sboxSizeW=4000000\nsboxSizeH=99999999999")
                                      << QStringLiteral("|99999 x 99999|0|0|0");
    QTest::newRow("size that is no number") << QStringLiteral("cboxPos=true\nsboxSizeW=wide\nsboxSizeH=-7")
                                            << QStringLiteral("|0, 0|0|0|0");
}

void TestPresetShotRects::windowSettingsAreNormalised()
{
    QFETCH(QString, ini);
    QFETCH(QString, loaded);
    if (!ini.isEmpty()) {
        QFile file(CustomScreenshotSettings::filePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[General]\n" + ini.toUtf8() + "\n");
    }
    QCOMPARE(describe({CustomScreenshotSettings::load()}), loaded);
}

void TestPresetShotRects::windowSettingsRoundTrip()
{
    PresetShotRect saved;
    saved.positionEnabled = true;
    saved.position = QPoint(-12, 34);
    saved.sizeEnabled = true;
    saved.size = QSize(800, 600);
    saved.isFixedRatio = true;
    saved.delayMs = 2500;
    CustomScreenshotSettings::save(saved);
    QSettings settings(CustomScreenshotSettings::filePath(), QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("sboxPoxY")).toInt(), 34);
    QCOMPARE(settings.value(QStringLiteral("sboxDelay")).toDouble(), 2.5);
    QCOMPARE(settings.value(QStringLiteral("cboxFixedRatio")).toBool(), true);
    QVERIFY(ScreenshotPresetsEqual(CustomScreenshotSettings::load(), saved));
}

void TestPresetShotRects::fitsToScreens_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<QRect>("primary");
    QTest::addColumn<QRect>("fitted");
    const QRect hd(0, 0, 1920, 1080);
    const QRect left(-1920, 0, 1920, 1080);
    QTest::newRow("inside stays") << QRect(10, 20, 100, 50) << QList<QRect>{hd} << hd << QRect(10, 20, 100, 50);
    QTest::newRow("touching the edges stays") << hd << QList<QRect>{hd} << hd << hd;
    QTest::newRow("too large keeps centre and ratio") << QRect(-1040, -460, 4000, 2000) << QList<QRect>{hd} << hd
                                                      << QRect(0, 60, 1920, 960);
    QTest::newRow("past the edge shrinks, never moves") << QRect(1800, 10, 200, 100) << QList<QRect>{hd} << hd
                                                        << QRect(1879, 50, 41, 20);
    QTest::newRow("centre on no screen goes to the primary") << QRect(5000, 5000, 100, 50) << QList<QRect>{left, hd}
                                                             << hd << QRect(910, 515, 100, 50);
    QTest::newRow("centre on no screen without a primary") << QRect(5000, 5000, 100, 50) << QList<QRect>{hd}
                                                           << QRect() << QRect(5000, 5000, 100, 50);
    QTest::newRow("first screen holding the centre") << QRect(-30, 10, 40, 20) << QList<QRect>{left, hd} << hd
                                                     << QRect(-20, 15, 20, 10);
    QTest::newRow("negative centre, even width") << QRect(-1930, 0, 1940, 1080) << QList<QRect>{left} << left
                                                 << QRect(-1920, 6, 1920, 1068);
    QTest::newRow("negative centre, odd width") << QRect(-1001, 100, 3, 1) << QList<QRect>{QRect(-1001, 0, 2, 500)}
                                                << QRect() << QRect(-1001, 100, 2, 1);
    QTest::newRow("negative centre at the screen's end, even width")
        << QRect(-5, 0, 8, 10) << QList<QRect>{QRect(-100, 0, 100, 100)} << QRect() << QRect(-2, 4, 2, 2);
    QTest::newRow("invalid stays") << QRect(10, 10, -5, 5) << QList<QRect>{hd} << hd << QRect(10, 10, -5, 5);
    QTest::newRow("invalid screens are skipped") << QRect(10, 10, 20, 20) << QList<QRect>{QRect(), hd} << hd
                                                 << QRect(10, 10, 20, 20);
}

void TestPresetShotRects::fitsToScreens()
{
    QFETCH(QRect, rect);
    QFETCH(QList<QRect>, screens);
    QFETCH(QRect, primary);
    QFETCH(QRect, fitted);
    const QRect result = FitCustomShotRectToScreens(rect, screens, primary);
    QCOMPARE(result, fitted);
    // A fitted rectangle keeps its centre unless it had to move screens.
    if (rect.isValid() && result != rect && primary.isValid() && screens.first().contains(rect.center()))
        QCOMPARE(result.center(), rect.center());
}

void TestPresetShotRects::fitsToTheManagersScreens()
{
    ZorTestScreens::installStandard();
    // The right screen (0,0 300x200) holds the centre; the left is primary.
    QCOMPARE(FitCustomShotRectToScreen(QRect(100, 50, 300, 200)), QRect(199, 116, 101, 67));
    QCOMPARE(FitCustomShotRectToScreen(QRect(900, 900, 50, 40)), QRect(-125, 30, 50, 40));
    ZorTestScreens::uninstall();
}

QTEST_MAIN(TestPresetShotRects)
#include "test_presetshotrects.moc"
