// The script engine and its ready-made scripts.

#include "zorbel.h"
#include "zorbelscript.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QStringList gLog;

void recordMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    gLog.append(message);
}

int rowCount(const ZorbelScriptPreset *list)
{
    int count = 0;
    while (list[count].name)
        ++count;
    return count;
}

ZorbelScriptPreset *listNamed(const QString &name)
{
    if (name == QLatin1String("global"))
        return ZorbelScript::ZorbelPresetList;
    if (name == QLatin1String("shotview"))
        return ZorbelScript::ShotViewPresetList;
    if (name == QLatin1String("longshot"))
        return ZorbelScript::LongShotPresetList;
    return ZorbelScript::PinPresetList;
}

// A window that runs a script of its own while a script calls it.
class NestingWindow : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE int runInner()
    {
        ZorbelScript::instance()->runScript(QStringLiteral("1 + 1"));
        return int(Zorbel::instance()->triggerFlags());
    }
    Q_INVOKABLE bool innerSeesContext()
    {
        ZorbelScript::instance()->runScriptWithPinWindow(this, QStringLiteral("pinwindow.objectName"));
        return true;
    }
};

// A window whose methods take a whole number.
class NumberWindow : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE int twice(int value) { return 2 * value; }
    Q_INVOKABLE bool isPositive(int value) { return value > 0; }
    Q_INVOKABLE void note(int value) { noted = value; }
    int noted = 0;
};

} // namespace

class TestZorbelScript : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void presetCounts_data();
    void presetCounts();
    void presetRows_data();
    void presetRows();
    void findPreset_data();
    void findPreset();
    void lastAreaScriptNamesTheDesktop();
    void presetCommandsAreInvokable();
    void enumerationsAreReadable_data();
    void enumerationsAreReadable();
    void errorsLogLineWithoutClearText();
    void emptyScriptIsUndefinedAndQuiet();
    void missingFileIsLoggedAndNothingRuns();
    void scriptFileIsReadAsUtf8();
    void contextBindingLastsOneRun();
    void nestedRunKeepsScriptFlag();
    void releaseGivesAFreshEngine();
    void plainCallsAnswerAsTheEngine_data();
    void plainCallsAnswerAsTheEngine();
};

void TestZorbelScript::init()
{
    gLog.clear();
    qInstallMessageHandler(recordMessage);
}

void TestZorbelScript::cleanup()
{
    qInstallMessageHandler(nullptr);
}

void TestZorbelScript::presetCounts_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("count");
    QTest::newRow("global") << "global" << 34;
    QTest::newRow("capture view") << "shotview" << 68;
    QTest::newRow("long screenshot") << "longshot" << 5;
    QTest::newRow("pin") << "pin" << 56;
}

void TestZorbelScript::presetCounts()
{
    QFETCH(QString, list);
    QFETCH(int, count);
    QCOMPARE(rowCount(listNamed(list)), count);
}

void TestZorbelScript::presetRows_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("row");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("script");
    QTest::newRow("global first") << "global" << 0 << QByteArray("Screenshot") << QByteArray("zorbel.screenShotAndEdit()");
    QTest::newRow("global pin") << "global" << 12 << QByteArray("Pin") << QByteArray("zorbel.pinFromClipBoard()");
    QTest::newRow("global two lines") << "global" << 20 << QByteArray("Screenshot of preset area")
                                      << QByteArray("zorbel.screenShotAndEdit()\nzorbel.setScreenShotRect(500, 500, 100, 100)");
    QTest::newRow("global calculator") << "global" << 26 << QByteArray("Execute system command(Calculator)")
                                       << QByteArray("zorbel.runSystem('calc')");
    QTest::newRow("global last") << "global" << 33 << QByteArray("Translate clipboard")
                                 << QByteArray("zorbel.translateClipboard()");
    QTest::newRow("view second copy color") << "shotview" << 28 << QByteArray("Copy Color")
                                            << QByteArray("shotview.copyColor()");
    QTest::newRow("view shrink down") << "shotview" << 45 << QByteArray("Shrink Select Down")
                                      << QByteArray("shotview.adjustSelectBy(0, 0, 0, -1)");
    QTest::newRow("view first mark") << "shotview" << 52 << QByteArray("Set Mark Mode To Pencil")
                                     << QByteArray("shotview.switchMarkEditTypeTo('Pencil')");
    QTest::newRow("view serial") << "shotview" << 61 << QByteArray("Set Mark Mode To Serial ")
                                 << QByteArray("shotview.switchMarkEditTypeTo('Serial')");
    QTest::newRow("view highlight") << "shotview" << 60 << QByteArray("Set Mark Mode To HightLight")
                                    << QByteArray("shotview.switchMarkEditTypeTo('HighLight')");
    QTest::newRow("view last") << "shotview" << 67 << QByteArray("Start Refresh")
                               << QByteArray("shotview.startRefreshFromShortcut()");
    QTest::newRow("long shot edit") << "longshot" << 4 << QByteArray("Edit") << QByteArray("longshot.edit()");
    QTest::newRow("pin destroy") << "pin" << 1 << QByteArray("Destory Pin") << QByteArray("pinwindow.destoryPin()");
    QTest::newRow("pin shadow") << "pin" << 27 << QByteArray("Window Shodow")
                                << QByteArray("pinwindow.setWindowShodow(!pinwindow.isWindowShodow())");
    QTest::newRow("pin serial") << "pin" << 49 << QByteArray("Set Mark Mode To Serial ")
                                << QByteArray("pinwindow.switchMarkEditTypeTo('Serial' )");
    QTest::newRow("pin auto mosaic") << "pin" << 52 << QByteArray("Set Mark Mode To Auto Mosaic")
                                     << QByteArray("pinwindow.switchMarkEditTypeTo('AutoMosaic')");
    QTest::newRow("pin last") << "pin" << 55 << QByteArray("Hide Mark")
                              << QByteArray("pinwindow.setHideMark(!pinwindow.isHideMark())");
}

void TestZorbelScript::presetRows()
{
    QFETCH(QString, list);
    QFETCH(int, row);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, script);
    const ZorbelScriptPreset &preset = listNamed(list)[row];
    QCOMPARE(QByteArray(preset.name), name);
    QCOMPARE(QByteArray(preset.script), script);
}

void TestZorbelScript::findPreset_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("row"); // -1: not found
    QTest::newRow("global by null list") << "" << QByteArray("Pin") << 12;
    QTest::newRow("case sensitive") << "" << QByteArray("pin") << -1;
    QTest::newRow("first of equal names") << "shotview" << QByteArray("Copy Color") << 3;
    QTest::newRow("trailing blank is part of the name") << "pin" << QByteArray("Set Mark Mode To Serial") << -1;
    QTest::newRow("with its blank") << "pin" << QByteArray("Set Mark Mode To Serial ") << 49;
    QTest::newRow("long shot") << "longshot" << QByteArray("Start/Stop") << 3;
}

void TestZorbelScript::findPreset()
{
    QFETCH(QString, list);
    QFETCH(QByteArray, name);
    QFETCH(int, row);
    ZorbelScriptPreset *base = list.isEmpty() ? ZorbelScript::ZorbelPresetList : listNamed(list);
    ZorbelScriptPreset *found = ZorbelScript::findPreset(name.constData(), list.isEmpty() ? nullptr : base);
    if (row < 0) {
        QVERIFY(!found);
        QCOMPARE(gLog, QStringList{"Can not find preset: " + QString::fromUtf8(name)});
    } else {
        QCOMPARE(found, base + row);
        QVERIFY(gLog.isEmpty());
    }
}

// A preset that names a command the command object lacks would fail only
// when the user runs it.
void TestZorbelScript::presetCommandsAreInvokable()
{
    QSet<QString> invokable;
    const QMetaObject &meta = Zorbel::staticMetaObject;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        if (method.access() == QMetaMethod::Public && method.methodType() != QMetaMethod::Signal)
            invokable.insert(QString::fromLatin1(method.name()));
    }
    const QRegularExpression call(QStringLiteral("zorbel\\.(\\w+)\\("));
    int calls = 0;
    for (const char *name : {"global", "shotview", "longshot", "pin"}) {
        for (const ZorbelScriptPreset *row = listNamed(QLatin1String(name)); row->name; ++row) {
            auto matches = call.globalMatch(QString::fromUtf8(row->script));
            while (matches.hasNext()) {
                const QString command = matches.next().captured(1);
                ++calls;
                QVERIFY2(invokable.contains(command), qPrintable(QStringLiteral("%1: %2").arg(row->name, command)));
            }
        }
    }
    QVERIFY(calls >= 40);
}

void TestZorbelScript::lastAreaScriptNamesTheDesktop()
{
    const ZorbelScriptPreset *row = ZorbelScript::findPreset("Screenshot last area and save to");
    QVERIFY(row && row->script);
    const QString desktop = QDir::fromNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    QCOMPARE(QString::fromUtf8(row->script),
             "shotRect=zorbel.getSpRect(ZorConst.SpRectLastShotRect)\nzorbel.directScreenShotAndSaveTo(shotRect, \""
                 + desktop + "/Zorbel_$yyyy-MM-dd_HH-mm-ss$.png\")");
}

void TestZorbelScript::enumerationsAreReadable_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<int>("value");
    QTest::newRow("image edit") << "ShotAction.ImageEdit" << 17;
    QTest::newRow("pin") << "ShotAction.Pin" << 2;
    QTest::newRow("active window") << "ZorConst.SpRectActiveWindow" << 4;
    QTest::newRow("serial") << "EditType.Serial" << 10;
}

void TestZorbelScript::enumerationsAreReadable()
{
    QFETCH(QString, expression);
    QFETCH(int, value);
    QCOMPARE(ZorbelScript::instance()->runScript(expression).toInt(), value);
}

void TestZorbelScript::errorsLogLineWithoutClearText()
{
    const ZorScriptResult result =
        ZorbelScript::instance()->runScript(QStringLiteral("var a = 1\nvar b = 2\nsecretFunctionName()"));
    QVERIFY(result.isError());
    QCOMPARE(gLog.size(), 1);
    QVERIFY2(gLog.first().startsWith("[ZorbelScript::runScript] Script error source=global line=3 message=charSize="),
             qPrintable(gLog.first()));
    QVERIFY(!gLog.first().contains("secretFunctionName"));
    QCOMPARE(Zorbel::instance()->triggerFlags(), 0u);

    gLog.clear();
    QVERIFY(ZorbelScript::instance()->runScript(QStringLiteral("zorbel.noSuchSlot()")).isError());
    QVERIFY(gLog.first().contains("source=global line=1"));
}

void TestZorbelScript::emptyScriptIsUndefinedAndQuiet()
{
    QVERIFY(ZorbelScript::instance()->runScript(QString()).isUndefined());
    QVERIFY(gLog.isEmpty());
}

void TestZorbelScript::missingFileIsLoggedAndNothingRuns()
{
    QVERIFY(ZorbelScript::instance()->runScriptFile(QStringLiteral("/nonexistent/private/run.js")).isUndefined());
    QCOMPARE(gLog.size(), 1);
    QVERIFY(gLog.first().startsWith("[ZorbelScript::runScriptFile] Failed to open script file "));
    QVERIFY(!gLog.first().contains("private"));
}

void TestZorbelScript::scriptFileIsReadAsUtf8()
{
    QTemporaryDir dir;
    QFile file(dir.filePath("run.js"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("'Grüße 截图'").toUtf8());
    file.close();
    QCOMPARE(ZorbelScript::instance()->runScriptFile(file.fileName()).toString(), QStringLiteral("Grüße 截图"));
}

void TestZorbelScript::contextBindingLastsOneRun()
{
    QObject view;
    view.setObjectName("view");
    QCOMPARE(ZorbelScript::instance()->runScriptWithShotView(&view, "shotview.objectName").toString(),
             QStringLiteral("view"));
    QVERIFY(ZorbelScript::instance()->runScript("shotview").isError());

    gLog.clear();
    QVERIFY(ZorbelScript::instance()->runScriptWithPinWindow(nullptr, "pinwindow.objectName").isError());
    QCOMPARE(gLog.size(), 2);
    QCOMPARE(gLog.first(), QStringLiteral("[ZorbelScript::runScriptWithPinWindow] Missing pin window context"));

    // A nested run with the same name unbinds it for the rest of the outer run.
    NestingWindow window;
    QVERIFY(ZorbelScript::instance()
                ->runScriptWithPinWindow(&window, "pinwindow.innerSeesContext(); pinwindow.objectName")
                .isError());
}

void TestZorbelScript::nestedRunKeepsScriptFlag()
{
    NestingWindow window;
    const ZorScriptResult flags = ZorbelScript::instance()->runScriptWithPinWindow(&window, "pinwindow.runInner()");
    QCOMPARE(flags.toInt(), int(Zorbel::TriggerScript));
    QCOMPARE(Zorbel::instance()->triggerFlags(), 0u);
}

void TestZorbelScript::releaseGivesAFreshEngine()
{
    ZorbelScript::instance()->runScript("leftover = 5");
    QCOMPARE(ZorbelScript::instance()->runScript("leftover").toInt(), 5);
    ZorbelScript::release();
    QVERIFY(ZorbelScript::instance()->runScript("leftover").isError());
    QCOMPARE(ZorbelScript::instance()->runScript("ShotAction.Copy").toInt(), 1);
    QVERIFY(ZorbelScript::instance()->runScript("typeof zorbel.genRect === 'function'").toBool());
}

// A text that only calls a method, with no argument or one whole number,
// runs it without the engine; what it answers is what the engine answers for
// the same call written so that only the engine takes it.
void TestZorbelScript::plainCallsAnswerAsTheEngine_data()
{
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("engineOnly");
    QTest::addColumn<int>("noted");
    QTest::newRow("bool") << "zorbel.isDisableShortcuts()" << "(zorbel.isDisableShortcuts())" << 0;
    QTest::newRow("spaces and semicolon") << "  zorbel . isAllPinHide ( ) ;\n" << "(zorbel.isAllPinHide())" << 0;
    QTest::newRow("nothing returned") << "zorbel.closeAllPin()" << "(zorbel.closeAllPin())" << 0;
    QTest::newRow("no such method") << "zorbel.noSuchSlot()" << "(zorbel.noSuchSlot())" << 0;
    QTest::newRow("number") << "pinwindow.twice(21)" << "(pinwindow.twice(21))" << 0;
    QTest::newRow("negative number") << "pinwindow.isPositive(-4)" << "(pinwindow.isPositive(-4))" << 0;
    QTest::newRow("enumeration") << "pinwindow.twice(ShotAction.Copy)" << "(pinwindow.twice(ShotAction.Copy))" << 0;
    QTest::newRow("unknown key") << "pinwindow.twice(ShotAction.NoSuchKey)"
                                 << "(pinwindow.twice(ShotAction.NoSuchKey))" << 0;
    QTest::newRow("argument reaches the method") << "pinwindow.note(7)" << "(pinwindow.note(7))" << 7;
    QTest::newRow("argument of no such method") << "pinwindow.noSuchSlot(7)" << "(pinwindow.noSuchSlot(7))" << 0;
}

void TestZorbelScript::plainCallsAnswerAsTheEngine()
{
    QFETCH(QString, plain);
    QFETCH(QString, engineOnly);
    QFETCH(int, noted);
    NumberWindow window;
    ZorbelScript *script = ZorbelScript::instance();
    const ZorScriptResult direct = script->runScriptWithPinWindow(&window, plain);
    const int notedDirectly = window.noted;
    window.noted = 0;
    const ZorScriptResult engine = script->runScriptWithPinWindow(&window, engineOnly);
    QCOMPARE(direct.isError(), engine.isError());
    QCOMPARE(direct.isUndefined(), engine.isUndefined());
    QCOMPARE(direct.toString(), engine.toString());
    QCOMPARE(direct.toInt(), engine.toInt());
    QCOMPARE(direct.toBool(), engine.toBool());
    QCOMPARE(notedDirectly, noted);
    QCOMPARE(window.noted, noted);
    QCOMPARE(Zorbel::instance()->triggerFlags(), 0u);
}

QTEST_MAIN(TestZorbelScript)
#include "test_zorbelscript.moc"
