#include "zorappintegration.h"
#include "zordesktopentry.h"
#include "zorsystemlanguage.h"
#include "zortesttime.h"

#include <QFile>
#include <QScopeGuard>
#include <QGuiApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

class TestZorSystemIntegration : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void configLanguage_data();
    void configLanguage();
    void loginItemEntry();
    void execLineQuoting_data();
    void execLineQuoting();
    void reopenRunsLatestHandlerOnce();
    void appIdFallback();
    void urlSchemeEntry();
    void urlSchemeKeepsOtherAssociations_data();
    void urlSchemeKeepsOtherAssociations();
    void urlSchemeWriteFailureIsReported();
    void homeEntriesNameTheProgramInTryExec_data();
    void homeEntriesNameTheProgramInTryExec();
};

void TestZorSystemIntegration::initTestCase() { QStandardPaths::setTestModeEnabled(true); }

void TestZorSystemIntegration::configLanguage_data()
{
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<QString>("code");
    QTest::newRow("zh-Hans-CN") << QStringList{"zh-Hans-CN"} << "zh-cn";
    QTest::newRow("lower-case zh-hans") << QStringList{"zh-hans"} << "zh-cn";
    QTest::newRow("zh-SG") << QStringList{"zh-SG"} << "zh-cn";
    QTest::newRow("zh-Hant-TW") << QStringList{"zh-Hant-TW"} << "zh-cht";
    QTest::newRow("zh-HK") << QStringList{"zh-HK"} << "zh-cht";
    QTest::newRow("zh alone") << QStringList{"zh"} << "en-us";
    QTest::newRow("en-GB") << QStringList{"en-GB"} << "en-us";
    QTest::newRow("pt-BR") << QStringList{"pt-BR"} << "pt-pt";
    QTest::newRow("es-419") << QStringList{"es-419"} << "es-es";
    QTest::newRow("ja") << QStringList{"ja"} << "ja-jp";
    QTest::newRow("it-IT") << QStringList{"it-IT"} << "en-us";
    QTest::newRow("only the first counts") << QStringList{"it-IT", "de-DE"} << "en-us";
    QTest::newRow("none") << QStringList{} << "en-us";
}

void TestZorSystemIntegration::configLanguage()
{
    QFETCH(QStringList, tags);
    QFETCH(QString, code);
    QCOMPARE(configLanguageForTags(tags), code);
}

void TestZorSystemIntegration::loginItemEntry()
{
    const QString path = loginItemFilePath();
    QVERIFY(path.endsWith("/autostart/com.morvenlab.Zorbel.desktop"));
    QVERIFY(setAutoRunOnStart(true));
    QSettings entry(path, QSettings::IniFormat);
    entry.beginGroup("Desktop Entry");
    QCOMPARE(entry.value("Type").toString(), QStringLiteral("Application"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains(loginItemExecLine(QCoreApplication::applicationFilePath()).toUtf8()));
    QVERIFY(setAutoRunOnStart(false));
    QVERIFY(!QFile::exists(path));
    QVERIFY(MacOSUtils::enableLoginItem(false)); // already gone
    QVERIFY(!isRunByLogin());
}

// The autostart line as a desktop reads it starts the program at its path,
// whatever the path holds.
void TestZorSystemIntegration::execLineQuoting_data()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("plain") << "/opt/Zorbel/bin/Zorbel";
    QTest::newRow("space") << "/home/a b/Zorbel";
    QTest::newRow("reserved characters") << "/x/\"q\"$v`c`'s';&|*/Z";
    QTest::newRow("backslash") << "/x/back\\slash\\/Z";
    QTest::newRow("percent") << "/x/100% %f %%u/Z";
    QTest::newRow("line break") << "/x/two\nlines/Z";
}

void TestZorSystemIntegration::execLineQuoting()
{
    QFETCH(QString, program);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString entry = folder.filePath(QStringLiteral("autostart.desktop"));
    QFile file(entry);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Desktop Entry]\nType=Application\nName=Zorbel\nExec=" + loginItemExecLine(program).toUtf8() + "\n");
    file.close();
    QString problem;
    const QStringList command = zorCommandOfDesktopEntry(entry, &problem);
    QVERIFY2(!command.isEmpty(), qPrintable(problem));
    QCOMPARE(command, (QStringList{QStringLiteral("env"), QStringLiteral("ZORBEL_LOGIN_ITEM=1"), program}));
}

void TestZorSystemIntegration::reopenRunsLatestHandlerOnce()
{
    int first = 0, second = 0;
    SetDockClickHandler([&] { ++first; });
    SetDockClickHandler([&] { ++second; });
    QVERIFY(!MacOSUtils::handleReopen());
    QCOMPARE(second, 0); // not inside the caller's call
    ZOR_TRY_COMPARE(second, 1);
    QCOMPARE(first, 0);

    MacOSUtils::setDockClickHandler();
    QVERIFY(!MacOSUtils::handleReopen());
    QCoreApplication::processEvents();
    QCOMPARE(second, 1);
}

void TestZorSystemIntegration::appIdFallback()
{
    QCOMPARE(MacOSUtils::appId(), QStringLiteral("com.morvenlab.Zorbel"));
    QGuiApplication::setDesktopFileName("org.example.Zorbel");
    QCOMPARE(MacOSUtils::appId(), QStringLiteral("org.example.Zorbel"));
    QGuiApplication::setDesktopFileName(QString());
}

void TestZorSystemIntegration::urlSchemeEntry()
{
    QVERIFY(RegisterUrlScheme("zorbel", "Zorbel"));
    QFile file(urlSchemeEntryFilePath());
    QVERIFY(file.fileName().endsWith("/applications/zorbel.desktop"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    QVERIFY2(text.contains("\nExec=\"" + QCoreApplication::applicationFilePath() + "\" %u\n"), qPrintable(text));
    QVERIFY(text.contains("\nMimeType=x-scheme-handler/zorbel;\n"));
    QVERIFY(text.startsWith("[Desktop Entry]\nType=Application\nName=Zorbel\n"));
}

void TestZorSystemIntegration::urlSchemeKeepsOtherAssociations_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    const QString ours = "x-scheme-handler/zorbel=zorbel.desktop";
    QTest::newRow("no file") << QString() << "[Default Applications]\n" + ours + "\n";
    QTest::newRow("other group only") << "# mine\n[Added Associations]\ntext/plain=gedit.desktop;\n"
                                      << "# mine\n[Added Associations]\ntext/plain=gedit.desktop;\n\n"
                                             "[Default Applications]\n" + ours + "\n";
    QTest::newRow("replaces an older handler")
        << "[Default Applications]\nx-scheme-handler/zorbel=old.desktop\ntext/html=firefox.desktop\n"
        << "[Default Applications]\n" + ours + "\ntext/html=firefox.desktop\n";
    QTest::newRow("adds to the group before the next one")
        << "[Default Applications]\ntext/html=firefox.desktop\n\n[Added Associations]\nimage/png=eog.desktop;\n"
        << "[Default Applications]\ntext/html=firefox.desktop\n" + ours
               + "\n\n[Added Associations]\nimage/png=eog.desktop;\n";
    QTest::newRow("a group written twice comes out once")
        << "[Default Applications]\ntext/html=firefox.desktop\n\n[Default Applications]\nimage/png=eog.desktop\n"
        << "[Default Applications]\ntext/html=firefox.desktop\nimage/png=eog.desktop\n" + ours + "\n";
}

void TestZorSystemIntegration::urlSchemeKeepsOtherAssociations()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFile::remove(mimeAppsListFilePath());
    if (!before.isNull()) {
        QDir().mkpath(QFileInfo(mimeAppsListFilePath()).absolutePath());
        QFile file(mimeAppsListFilePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(before.toUtf8());
    }
    QVERIFY(RegisterUrlScheme("zorbel", "Zorbel"));
    QVERIFY(RegisterUrlScheme("zorbel", "Zorbel")); // a second start changes nothing
    QFile file(mimeAppsListFilePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()), after);
}

void TestZorSystemIntegration::urlSchemeWriteFailureIsReported()
{
    // The entry's folder cannot be made when its parent is a regular file.
    const QString applications = QFileInfo(urlSchemeEntryFilePath()).absolutePath();
    QDir(applications).removeRecursively();
    QFile blocker(applications);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^\\[RegisterUrlScheme\\] Failed to write "));
    QVERIFY(!RegisterUrlScheme("zorbel", "Zorbel"));
    QVERIFY(QFile::remove(applications));
}

// The entries the program writes in the home are taken while the program is
// there and skipped once it is gone (a package purged, a folder deleted): a
// desktop reads TryExec, as GLib does here.
void TestZorSystemIntegration::homeEntriesNameTheProgramInTryExec_data()
{
    QTest::addColumn<bool>("autostart");
    QTest::addColumn<QString>("program");
    const QString self = QCoreApplication::applicationFilePath();
    QTest::newRow("autostart") << true << self;
    QTest::newRow("link handler") << false << self;
    QTest::newRow("autostart, program gone") << true << "/nonexistent/a b\\c/Zorbel";
    QTest::newRow("link handler, program gone") << false << "/nonexistent/a b\\c/Zorbel";
}

void TestZorSystemIntegration::homeEntriesNameTheProgramInTryExec()
{
    QFETCH(bool, autostart);
    QFETCH(QString, program);
    const bool present = program == QCoreApplication::applicationFilePath();
    QString entry;
    if (present) {
        // The files the program itself writes.
        QVERIFY(autostart ? setAutoRunOnStart(true) : RegisterUrlScheme("zorbel", "Zorbel"));
        entry = autostart ? loginItemFilePath() : urlSchemeEntryFilePath();
    } else {
        QTemporaryDir folder;
        folder.setAutoRemove(false);
        entry = folder.filePath(QStringLiteral("entry.desktop"));
        QFile file(entry);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write((autostart ? loginItemEntryText(program) : urlSchemeEntryText("zorbel", "Zorbel", program)).toUtf8());
    }
    const auto cleanup = qScopeGuard([&] {
        if (present && autostart)
            setAutoRunOnStart(false);
        if (!present)
            QDir(QFileInfo(entry).absolutePath()).removeRecursively();
    });
    GKeyFile *keys = g_key_file_new();
    QVERIFY(g_key_file_load_from_file(keys, QFile::encodeName(entry).constData(), G_KEY_FILE_NONE, nullptr));
    gchar *tryExec = g_key_file_get_string(keys, "Desktop Entry", "TryExec", nullptr);
    const QString named = QString::fromUtf8(tryExec);
    g_free(tryExec);
    g_key_file_free(keys);
    QCOMPARE(named, program);
    GDesktopAppInfo *info = g_desktop_app_info_new_from_filename(QFile::encodeName(entry).constData());
    QCOMPARE(info != nullptr, present);
    if (info)
        g_object_unref(info);
}

QTEST_MAIN(TestZorSystemIntegration)
#include "test_zorsystemintegration.moc"
