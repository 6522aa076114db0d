#include "zorshellutils.h"
#include "zorshellsettings.h"

#include "zorfileutils.h"
#include "zorimageplugins.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <malloc.h>

#include <private/qzipreader_p.h>
#include <private/qzipwriter_p.h>

class TestZorShellUtils : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void fileSize_data();
    void fileSize();
    void zipKeepsSameNames();
    void unzip_data();
    void unzip();
    void soundTiming_data();
    void soundTiming();
    void fonts();
    void transtiledBrush();
    void markSetting();
    void translateLanguageWriteBack();

private:
    QTemporaryDir m_dir;
    int m_soundTiming = 0;
    QString m_translateLanguage = QStringLiteral("follow_software");
    bool m_removeSpaces = false;
};

void TestZorShellUtils::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
    ConfStorage *store = ConfStorage::instance();
    store->addConf(ShellSettingKeys::ScreenShotSoundTiming, &m_soundTiming);
    store->addConf(ShellSettingKeys::TranslateLanguage, &m_translateLanguage);
    store->addConf(ShellSettingKeys::RemoveSpaces, &m_removeSpaces);
    store->mLocalSaveFile = m_dir.filePath(QStringLiteral("ZorbelConfig.json"));
}

void TestZorShellUtils::fileSize_data()
{
    QTest::addColumn<qlonglong>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("500") << 500LL << "500.00 Byte";
    QTest::newRow("1023") << 1023LL << "1023.00 Byte";
    QTest::newRow("1024") << 1024LL << "1.00 KB";
    QTest::newRow("1536") << 1536LL << "1.50 KB";
    QTest::newRow("3 MB") << 3LL * 1024 * 1024 << "3.00 MB";
    QTest::newRow("1024 TB") << 1024LL * 1024 * 1024 * 1024 * 1024 << "1024.00 TB";
}

void TestZorShellUtils::fileSize()
{
    QFETCH(qlonglong, bytes);
    QFETCH(QString, text);
    QCOMPARE(getFileSizeString(bytes), text);
}

void TestZorShellUtils::zipKeepsSameNames()
{
    QDir(m_dir.path()).mkpath(QStringLiteral("one"));
    QDir(m_dir.path()).mkpath(QStringLiteral("two"));
    const QString first = m_dir.filePath(QStringLiteral("one/zorbel.log"));
    const QString second = m_dir.filePath(QStringLiteral("two/zorbel.log"));
    for (const QString &path : {first, second}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(path.toUtf8());
    }
    const QString zip = m_dir.filePath(QStringLiteral("logs.zip"));
    QVERIFY(createZip(zip, {first, m_dir.filePath(QStringLiteral("missing.txt")), second}));
    QZipReader reader(zip);
    const QVector<QZipReader::FileInfo> entries = reader.fileInfoList();
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries.at(0).filePath, QStringLiteral("zorbel.log"));
    QCOMPARE(entries.at(1).filePath, QStringLiteral("zorbel.log"));
    QVERIFY(!createZip(m_dir.filePath(QStringLiteral("logs.zip/inside.zip")), {first}));
}

void TestZorShellUtils::unzip_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("landed");
    QTest::newRow("plain files and a folder") << QStringList{"a.txt", "sub/", "sub/b.txt"} << true << "sub/b.txt";
    // The zip reader itself drops leading dots and slashes.
    QTest::newRow("leading climb") << QStringList{"../escaped.txt"} << true << "escaped.txt";
    QTest::newRow("absolute") << QStringList{"/tmp/escaped.txt"} << true << "tmp/escaped.txt";
    QTest::newRow("climbing out from a folder") << QStringList{"ok.txt", "sub/../../escaped.txt"} << false << "";
    QTest::newRow("climbing out further") << QStringList{"ok.txt", "sub/../../../escaped.txt"} << false << "";
}

void TestZorShellUtils::unzip()
{
    QFETCH(QStringList, entries);
    QFETCH(bool, accepted);
    QFETCH(QString, landed);
    QTemporaryDir work;
    const QString zip = work.filePath(QStringLiteral("in.zip"));
    {
        QZipWriter writer(zip);
        for (const QString &entry : entries) {
            if (entry.endsWith(QLatin1Char('/')))
                writer.addDirectory(entry);
            else
                writer.addFile(entry, entry.toUtf8());
        }
    }
    const QString target = work.filePath(QStringLiteral("out/inner"));
    QString error;
    ::unzip(zip, target, error);
    QCOMPARE(error.isEmpty(), accepted);
    QVERIFY(!QFile::exists(work.filePath(QStringLiteral("out/escaped.txt"))));
    QVERIFY(!QFile::exists(work.filePath(QStringLiteral("escaped.txt"))));
    if (accepted) {
        QVERIFY(QFile::exists(target + QLatin1Char('/') + landed));
    } else {
        QVERIFY(!QFile::exists(target + QStringLiteral("/ok.txt")));
    }
    error.clear();
    ::unzip(work.filePath(QStringLiteral("missing.zip")), target, error);
    QVERIFY(error.startsWith(QStringLiteral("Failed to open zip file: ")));
}

void TestZorShellUtils::soundTiming_data()
{
    QTest::addColumn<int>("setting");
    QTest::addColumn<int>("plays");
    QTest::newRow("copy only") << 16 << 0;
    QTest::newRow("pin and copy") << 18 << 1;
    QTest::newRow("off") << 0 << 0;
}

void TestZorShellUtils::soundTiming()
{
    QFETCH(int, setting);
    QFETCH(int, plays);
    int played = 0;
    setScreenshotSoundPlayerForTests([&played] { ++played; });
    ConfStorage::instance()->set<int>(ShellSettingKeys::ScreenShotSoundTiming, setting);
    PlayScreenshotSound(SoundOnPin);
    QCOMPARE(played, 0); // never inside the caller's turn
    QCoreApplication::processEvents();
    QCOMPARE(played, plays);
    setScreenshotSoundPlayerForTests(nullptr);
}

void TestZorShellUtils::fonts()
{
    QCOMPARE(FontKeyCaps().family(), QFont().family());
    // The two faces (1 MB) are read where the program's image keeps them:
    // registering them and laying out a text in each copies neither into
    // the heap, which the program would hold resident from its start on.
    const auto heapInUse = [] {
        const struct mallinfo2 info = mallinfo2();
        return info.uordblks + info.hblkhd; // large blocks are mapped apart
    };
    // The font database and a face's engine as the program has them before.
    QVERIFY(!QFontDatabase().families().isEmpty());
    QVERIFY(QFontMetrics(QFont(QStringLiteral("DejaVu Sans"))).horizontalAdvance(QStringLiteral("Ctrl")) > 0);
    const size_t heapBefore = heapInUse();
    FontUtilsInit();
    for (const QFont &font : {FontRobotoMonoRegular(), FontKeyCaps()})
        QVERIFY(QFontMetrics(font).horizontalAdvance(QStringLiteral("Ctrl+Shift+1")) > 0);
    const size_t heapGrowth = heapInUse() - heapBefore;
    QVERIFY2(heapGrowth < 256 * 1024, qPrintable(QStringLiteral("%1 bytes").arg(heapGrowth)));
    QCOMPARE(FontRobotoMonoRegular().family(), QStringLiteral("DejaVu Sans Mono"));
    QCOMPARE(FontKeyCaps().family(), QStringLiteral("DejaVu Sans"));
    QWidget widget;
    SetWidgetFontSize(&widget, 17.5);
    QCOMPARE(widget.font().pointSizeF(), 17.5);
}

void TestZorShellUtils::transtiledBrush()
{
    const QBrush &brush = getTranstiledBrush();
    QCOMPARE(&brush, &getTranstiledBrush());
    const QImage tile = brush.texture().toImage();
    QCOMPARE(tile.size(), QSize(16, 16));
    QVERIFY(tile.pixelColor(0, 0) != tile.pixelColor(8, 0));
    // A PNG by its bytes, the tile opens no image plug-in to find its format.
    QCOMPARE(ZorImagePlugins::loaded(), QStringList());
}

void TestZorShellUtils::markSetting()
{
    QFile::remove(getMarkConfigFilePath());
    {
        MarkSetting setting;
        QVERIFY(!setting.contains(QStringLiteral("Text/Size")));
        QVERIFY(!setting.get(QStringLiteral("Text/Size")).isValid());
        setting.set(QStringLiteral("Text/Size"), 14);
    }
    MarkSetting again;
    QCOMPARE(again.get(QStringLiteral("Text/Size")).toInt(), 14);
}

void TestZorShellUtils::translateLanguageWriteBack()
{
    SaveTranslateLanguageSetting(QStringLiteral("de"));
    QCOMPARE(m_translateLanguage, QStringLiteral("de"));
    // Written at once, on the settings' writer thread.
    QVERIFY(ConfStorage::instance()->waitUntilSaved(-1));
    QFile file(ConfStorage::instance()->mLocalSaveFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("\"de\""));
    SaveTranslateLanguageSetting(QString());
    QCOMPARE(m_translateLanguage, QStringLiteral("de"));
    SaveOcrRemoveSpacesSetting(true);
    QVERIFY(m_removeSpaces);
}

QTEST_MAIN(TestZorShellUtils)
#include "test_zorshellutils.moc"
