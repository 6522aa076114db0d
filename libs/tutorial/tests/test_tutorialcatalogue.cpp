// The lesson catalogue: its 28 rows, the shortcuts it asks the host for, the
// prompts, and translations picked up by the next call.

#include "zortutorialfeatureinfo.h"
#include "zortutorialhost.h"

#include <QCoreApplication>
#include <QTranslator>
#include <QtTest>

using namespace ZorTutorial;

class TestTutorialCatalogue : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { registerShortcutCheckfunc(nullptr); }
    void rows_data();
    void rows();
    void shortcutsFromTheReader_data();
    void shortcutsFromTheReader();
    void prompts_data();
    void prompts();
    void translatorReachesTheNextCall();
};

void TestTutorialCatalogue::rows_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("feature");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("prompt");
    const struct {
        Feature feature;
        const char *name;
        int icon;
        ShortcutType prompt;
    } rows[] = {
        {FloatingBall, "Floating ball", 0xE6AC, NoPrompt},
        {Screenshot, "Screenshot", 0xE69C, Anywhere},
        {LongScreenshot, "Long screenshot", 0xE61A, OnScreenshot},
        {ScreenRecording, "Screen recording", 0xE7A6, OnRecording},
        {RecordKeysAndMouse, "Record keys and mouse", 0xE676, OnRecording},
        {TrimRecordings, "Trim recordings", 0xE696, OnRecording},
        {TextRecognition, "Text recognition", 0xE9CE, OnScreenshotOrImagePin},
        {TableRecognition, "Table recognition", 0xE674, OnScreenshotOrImagePin},
        {ImageTranslation, "Image translation", 0xE67A, OnScreenshotOrImagePin},
        {FormulaRecognition, "Formula recognition", 0xE6A8, OnScreenshot},
        {GlobalMouse, "Global mouse", 0xE649, NoPrompt},
        {PinToScreen, "Pin to screen", 0xE617, Anywhere},
        {ImagePin, "Image pin", 0xE635, OnImagePin},
        {TextPin, "Text pin", 0xF307, Anywhere},
        {ColorPin, "Color pin", 0xE67F, Anywhere},
        {WindowPin, "Window pin", 0xE661, OnWindowPin},
        {Shapes, "Shapes", 0xE60C, OnScreenshot},
        {TextAnnotation, "Text annotation", 0xF307, NoPrompt},
        {Spotlight, "Spotlight", 0xE6AE, NoPrompt},
        {Highlighter, "Highlighter", 0xE612, NoPrompt},
        {Pencil, "Pencil", 0xE603, NoPrompt},
        {Eraser, "Eraser", 0xE608, NoPrompt},
        {Arrow, "Arrow", 0xE62A, NoPrompt},
        {Lines, "Lines", 0xE600, NoPrompt},
        {Magnifier, "Magnifier", 0xE848, NoPrompt},
        {SerialNumbers, "Serial numbers", 0xE620, NoPrompt},
        {AutoMosaic, "Auto mosaic", 0xE6A3, NoPrompt},
        {Mosaic, "Mosaic", 0xE60F, NoPrompt},
    };
    int position = 0;
    for (const auto &row : rows) {
        QTest::newRow(row.name) << position++ << int(row.feature) << QString::fromLatin1(row.name) << row.icon
                                << int(row.prompt);
    }
}

void TestTutorialCatalogue::rows()
{
    QFETCH(int, position);
    QFETCH(int, feature);
    QFETCH(QString, name);
    QFETCH(int, icon);
    QFETCH(int, prompt);
    const QList<FeatureInfo> entries = GetAllFeatureInfo();
    QCOMPARE(entries.size(), 28);
    const FeatureInfo &entry = entries.at(position);
    QCOMPARE(int(entry.feature), feature);
    QCOMPARE(entry.name, name);
    QCOMPARE(int(entry.icon.unicode()), icon);
    QCOMPARE(int(entry.shortcutType), prompt);
    QVERIFY(!entry.title.isEmpty());
    QVERIFY(!entry.description.isEmpty());
    QVERIFY(!entry.task.isEmpty());
    QVERIFY(entry.shortcuts.isEmpty());
}

void TestTutorialCatalogue::shortcutsFromTheReader_data()
{
    QTest::addColumn<bool>("reader");
    QTest::addColumn<QKeySequence>("screenshotKeys");
    QTest::addColumn<int>("count");
    QTest::newRow("no reader") << false << QKeySequence() << 0;
    QTest::newRow("empty sequence") << true << QKeySequence() << 0;
    QTest::newRow("Ctrl+1") << true << QKeySequence(QStringLiteral("Ctrl+1")) << 1;
}

void TestTutorialCatalogue::shortcutsFromTheReader()
{
    QFETCH(bool, reader);
    QFETCH(QKeySequence, screenshotKeys);
    QFETCH(int, count);
    QList<Feature> asked;
    if (reader) {
        registerShortcutCheckfunc([&](Feature feature) {
            asked << feature;
            return feature == Screenshot ? screenshotKeys : QKeySequence();
        });
    }
    const QList<FeatureInfo> entries = GetAllFeatureInfo();
    QCOMPARE(entries.at(1).shortcuts.size(), count);
    if (count)
        QCOMPARE(entries.at(1).shortcuts.first(), screenshotKeys);
    for (const FeatureInfo &entry : entries) {
        if (entry.feature != Screenshot)
            QVERIFY(entry.shortcuts.isEmpty());
    }
    QCOMPARE(asked.size(), reader ? 28 : 0);
    QCOMPARE(GetFeatureShortcuts(Screenshot).size(), count);
}

void TestTutorialCatalogue::prompts_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << 0 << QString();
    QTest::newRow("past the end") << 12 << QString();
    QTest::newRow("negative") << -1 << QString();
    QTest::newRow("anywhere") << 1 << QStringLiteral("Press the shortcut to use this feature");
    QTest::newRow("unused long screenshot") << 4 << QStringLiteral("During a long screenshot, press the shortcut");
    QTest::newRow("dynamic pin") << 11 << QStringLiteral("On a dynamic pin, press the shortcut");
}

void TestTutorialCatalogue::prompts()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    QCOMPARE(GetFeatureShortcutPrompt(ShortcutType(type)), text);
}

void TestTutorialCatalogue::translatorReachesTheNextCall()
{
    const QList<FeatureInfo> before = GetAllFeatureInfo();
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(ZORBEL_TUTORIAL_TEST_QM)));
    QVERIFY(QCoreApplication::installTranslator(&translator));
    const QList<FeatureInfo> translated = GetAllFeatureInfo();
    QCOMPARE(translated.at(1).name, QStringLiteral("Bildschirmfoto"));
    QCOMPARE(GetFeatureShortcutPrompt(OnScreenshot), QStringLiteral("Auf einem Bildschirmfoto das Tastenkürzel drücken"));
    QCOMPARE(translated.at(2).name, before.at(2).name);
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(GetAllFeatureInfo().at(1).name, QStringLiteral("Screenshot"));
}

QTEST_GUILESS_MAIN(TestTutorialCatalogue)
#include "test_tutorialcatalogue.moc"
