// Window-local shortcuts: tables, lookups with and without keypad mixing,
// edges, auto-repeat and the older shortcut file, run on stand-in windows.

#include "builtinshortcutmanage.h"
#include "confstorage.h"
#include "zorfileutils.h"
#include "zorlocalstorage.h"
#include "zorsettings.h"

#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Records the calls scripts make on it.
class FakeWindow : public QObject
{
    Q_OBJECT
public:
    explicit FakeWindow(const QString &type = QString()) : m_type(type) {}
    QStringList calls;
    bool colourApplied = false;

    Q_INVOKABLE QString pinType() const { return m_type; }
    Q_INVOKABLE bool copyScreenColorAndApplyToMark() { calls << "applyColour"; return colourApplied; }
    Q_INVOKABLE void showUnsupportedMagnifierToast() { calls << "toast"; }
    Q_INVOKABLE void runAction(int action) { calls << QStringLiteral("runAction:%1").arg(action); }
    Q_INVOKABLE void close() { calls << "close"; }
    Q_INVOKABLE void closePin() { calls << "closePin"; }
    Q_INVOKABLE void copyColor() { calls << "copyColor"; }
    Q_INVOKABLE void startRefreshFromShortcut() { calls << "refresh"; }
    Q_INVOKABLE void togglePlayPause() { calls << "playPause"; }
    Q_INVOKABLE void setMarkEnable(bool) { calls << "markBar"; }
    Q_INVOKABLE bool isMarkEnable() { return false; }
    Q_INVOKABLE void rotateToRight() { calls << "rotateRight"; }
    Q_INVOKABLE void prevFrame() { calls << "prevFrame"; }
    Q_INVOKABLE void moveWindowBy(int, int) { calls << "moveWindow"; }
    Q_INVOKABLE void selectAllText() { calls << "selectAllText"; }

private:
    QString m_type;
};

QKeySequence keypad(int key)
{
    return QKeySequence(key | int(Qt::KeypadModifier));
}

} // namespace

class TestBuiltInShortcut : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void freshStoreDefaults();
    void captureKeys_data();
    void captureKeys();
    void pinKeys_data();
    void pinKeys();
    void heldRefreshKeyFiresOnce();
    void hiddenAuxiliaryLinesSwallowAlt();
    void rebindingKeepsTheEdge();
    void tipTextNamesSuper_data();
    void tipTextNamesSuper();
    void conflictQuery();
    void settingsPageLists();
    void legacyFile();

private:
    QTemporaryDir m_dir;
};

void TestBuiltInShortcut::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    fileUtilsInit();
    LocalStorage.init(m_dir.filePath("LocalStorage.data"));
    BuiltInShortcutManage::instance();
}

void TestBuiltInShortcut::cleanup()
{
    gSet.builtInShortcutMixingKeypadMainKeyboard = true;
    gSet.screenshotShowAuxiliaryTiming = 1;
    BuiltInShortcutManage::instance()->resetDefault();
}

void TestBuiltInShortcut::freshStoreDefaults()
{
    BuiltInShortcutManage *manage = BuiltInShortcutManage::instance();
    QCOMPARE(ConfStorage::instance()->get<QKeySequence>("BIShortcut.zorbel.17"), QKeySequence(Qt::Key_Return));
    QCOMPARE(ConfStorage::instance()->get<QKeySequence>("BIShortcut.Image.13"), QKeySequence("Shift+D"));
    QCOMPARE(manage->getShortcutById(0)->name, QStringLiteral("Close"));
    QCOMPARE(manage->getKeySequenceById(0), QKeySequence(Qt::Key_Escape));
    QCOMPARE(manage->getShortcutById(9, "Image")->name, QStringLiteral("Select all recognised text"));
    QVERIFY(!manage->getShortcutById(0, "Color"));
    QVERIFY(manage->getKeySequenceById(98).isEmpty());
    QCOMPARE(manage->pinClassList(), QStringList({"Image", "DynamicImage", "Text", "WinRoi"}));
    QVERIFY(!manage->getShortcutById(0)->isPress());
    QVERIFY(manage->getShortcutById(1)->isPress());
    QVERIFY(!manage->getShortcutById(64)->isPress());
    QVERIFY(!manage->getShortcutById(0)->hasModifier());
}

void TestBuiltInShortcut::captureKeys_data()
{
    QTest::addColumn<bool>("mixing");
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<bool>("isPress");
    QTest::addColumn<bool>("consumed");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("Return copies") << true << QKeySequence(Qt::Key_Return) << true << true << QStringList{"runAction:1"};
    QTest::newRow("keypad Enter mixed") << true << keypad(Qt::Key_Enter) << true << true << QStringList{"runAction:1"};
    QTest::newRow("keypad Enter apart") << false << keypad(Qt::Key_Enter) << true << false << QStringList{};
    QTest::newRow("Esc acts on release") << true << QKeySequence(Qt::Key_Escape) << true << false << QStringList{};
    QTest::newRow("Esc released") << true << QKeySequence(Qt::Key_Escape) << false << true << QStringList{"close"};
    QTest::newRow("Ctrl+W on press") << true << QKeySequence("Ctrl+W") << true << true << QStringList{"close"};
    QTest::newRow("copy colour applied to the tool") << true << QKeySequence("C") << true << true
                                                     << QStringList{"applyColour"};
    QTest::newRow("failing script is not consumed") << true << QKeySequence("Ctrl+T") << true << false
                                                    << QStringList{"runAction:2"};
    QTest::newRow("no item") << true << QKeySequence("Ctrl+F12") << true << false << QStringList{};
}

void TestBuiltInShortcut::captureKeys()
{
    QFETCH(bool, mixing);
    QFETCH(QKeySequence, key);
    QFETCH(bool, isPress);
    QFETCH(bool, consumed);
    QFETCH(QStringList, calls);
    gSet.builtInShortcutMixingKeypadMainKeyboard = mixing;
    FakeWindow view;
    view.colourApplied = true;
    if (QTest::currentDataTag() == QByteArray("failing script is not consumed")) {
        // runAction succeeds, then the script reads a name the view lacks.
        BuiltInShortcutManage::instance()->getShortcutById(16)->scripts["ScreenShot"] =
            "shotview.runAction(ShotAction.Pin); shotview.missing()";
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("build-in Shortcut.*onScreenShotShortCut error"));
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^Script: \"charSize="));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Script error source=shotview"));
    }
    QCOMPARE(BuiltInShortcutManage::instance()->execScreenShot(key, &view, isPress), consumed);
    QCOMPARE(view.calls, calls);
}

void TestBuiltInShortcut::pinKeys_data()
{
    QTest::addColumn<QString>("pinType");
    QTest::addColumn<bool>("mixing");
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<bool>("isPress");
    QTest::addColumn<bool>("consumed");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("Space press in animated pin") << "DynamicImage" << true << QKeySequence(Qt::Key_Space) << true
                                                 << false << QStringList{};
    QTest::newRow("Space release in animated pin") << "DynamicImage" << true << QKeySequence(Qt::Key_Space) << false
                                                   << true << QStringList{"playPause"};
    QTest::newRow("Space release in image pin") << "Image" << true << QKeySequence(Qt::Key_Space) << false << true
                                                << QStringList{"markBar"};
    QTest::newRow("Left in animated pin") << "DynamicImage" << true << QKeySequence(Qt::Key_Left) << true << true
                                          << QStringList{"prevFrame"};
    QTest::newRow("Left in image pin") << "Image" << true << QKeySequence(Qt::Key_Left) << true << true
                                       << QStringList{"moveWindow"};
    QTest::newRow("keypad 1 mixed") << "Image" << true << keypad(Qt::Key_1) << true << true
                                    << QStringList{"rotateRight"};
    QTest::newRow("keypad 1 apart") << "Image" << false << keypad(Qt::Key_1) << true << false << QStringList{};
    QTest::newRow("Ctrl+A in text pin") << "Text" << true << QKeySequence("Ctrl+A") << true << true
                                        << QStringList{"selectAllText"};
    QTest::newRow("Alt in window pin") << "WinRoi" << true << QKeySequence(Qt::Key_Alt) << true << true
                                       << QStringList{"toast"};
    QTest::newRow("Esc released in pin") << "Image" << true << QKeySequence(Qt::Key_Escape) << false << true
                                         << QStringList{"closePin"};
}

void TestBuiltInShortcut::pinKeys()
{
    QFETCH(QString, pinType);
    QFETCH(bool, mixing);
    QFETCH(QKeySequence, key);
    QFETCH(bool, isPress);
    QFETCH(bool, consumed);
    QFETCH(QStringList, calls);
    gSet.builtInShortcutMixingKeypadMainKeyboard = mixing;
    FakeWindow pin(pinType);
    QCOMPARE(BuiltInShortcutManage::instance()->execPinWindow(key, &pin, isPress), consumed);
    QCOMPARE(pin.calls, calls);
}

void TestBuiltInShortcut::hiddenAuxiliaryLinesSwallowAlt()
{
    gSet.screenshotShowAuxiliaryTiming = 0;
    FakeWindow view;
    const bool consumed = BuiltInShortcutManage::instance()->execScreenShot(QKeySequence(Qt::Key_Alt), &view, false);
    gSet.screenshotShowAuxiliaryTiming = 1;
    QVERIFY(consumed);
    QVERIFY(view.calls.isEmpty());
}

void TestBuiltInShortcut::heldRefreshKeyFiresOnce()
{
    BuiltInShortcutManage *manage = BuiltInShortcutManage::instance();
    FakeWindow view;
    QKeyEvent first(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QKeyEvent repeated(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier, QString(), true);
    QKeyEvent repeatedUndo(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier, QString(), true);
    QVERIFY(!manage->shouldRejectAutoRepeat("ScreenShot", &first, true));
    QVERIFY(manage->execScreenShot(QKeySequence(Qt::Key_F5), &view, true));
    QVERIFY(manage->shouldRejectAutoRepeat("ScreenShot", &repeated, true));
    QVERIFY(manage->shouldRejectAutoRepeat("ScreenShot", &repeated, true));
    QVERIFY(!manage->shouldRejectAutoRepeat("ScreenShot", &repeatedUndo, true));
    QCOMPARE(view.calls, QStringList{"refresh"});
}

void TestBuiltInShortcut::rebindingKeepsTheEdge()
{
    BuiltInShortcutItem *close = BuiltInShortcutManage::instance()->getShortcutById(0);
    close->setShortcut(QKeySequence("Ctrl+Q"));
    QCOMPARE(close->getShortcut(), QKeySequence("Ctrl+Q"));
    QVERIFY(close->hasModifier());
    FakeWindow view;
    QVERIFY(!BuiltInShortcutManage::instance()->execScreenShot(QKeySequence("Ctrl+Q"), &view, true));
    QVERIFY(BuiltInShortcutManage::instance()->execScreenShot(QKeySequence("Ctrl+Q"), &view, false));
    BuiltInShortcutManage::instance()->resetDefault();
    QCOMPARE(close->getShortcut(), QKeySequence(Qt::Key_Escape));
}

void TestBuiltInShortcut::tipTextNamesSuper_data()
{
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<QString>("shown");
    QTest::newRow("chord") << QKeySequence(Qt::META | Qt::Key_C) << "Super+C";
    QTest::newRow("with Shift") << QKeySequence(Qt::META | Qt::SHIFT | Qt::Key_2) << "Super+Shift+2";
    QTest::newRow("lone key") << QKeySequence(Qt::Key_Meta) << "Super";
    QTest::newRow("lone Alt") << QKeySequence(Qt::Key_Alt) << "Alt";
}

// Tips show the key by its Linux name.
void TestBuiltInShortcut::tipTextNamesSuper()
{
    QFETCH(QKeySequence, key);
    QFETCH(QString, shown);
    BuiltInShortcutItem *close = BuiltInShortcutManage::instance()->getShortcutById(0);
    close->setShortcut(key);
    QCOMPARE(BuiltInShortcutManage::instance()->getShortcutStringById(0), shown);
}

void TestBuiltInShortcut::conflictQuery()
{
    const auto hits = BuiltInShortcutManage::instance()->getShortcutByKey(QKeySequence("R"), {"PinWindow"},
                                                                          "DynamicImage");
    QCOMPARE(hits.size(), 2);
    QCOMPARE(hits.at(0).first, QString());
    QCOMPARE(hits.at(0).second->name, QStringLiteral("Thumbnail"));
    QCOMPARE(hits.at(1).first, QStringLiteral("DynamicImage"));
    QCOMPARE(hits.at(1).second->name, QStringLiteral("Reset Speed"));
    // Keypad keys meet their main-keyboard twins.
    const auto keypadHits =
        BuiltInShortcutManage::instance()->getShortcutByKey(keypad(Qt::Key_Plus), {"ScreenShot"});
    QCOMPARE(keypadHits.size(), 1);
    QCOMPARE(keypadHits.first().second->id, 68);
}

void TestBuiltInShortcut::settingsPageLists()
{
    BuiltInShortcutManage *manage = BuiltInShortcutManage::instance();
    QCOMPARE(manage->shortcutShotAndPinList().size(), 37);
    QCOMPARE(manage->shortcutShotList().size(), 31);
    QCOMPARE(manage->shortcutPinList().size(), 20);
    QCOMPARE(manage->shortcutLongShotList().size(), 5);
    QCOMPARE(manage->shortcutClsPinList("Image").size(), 14);
    QVERIFY(manage->shortcutClsPinList("Color").isEmpty());
}

void TestBuiltInShortcut::legacyFile()
{
    BuiltInShortcutManage *manage = BuiltInShortcutManage::instance();
    QFile::remove(getBuiltInShortcutFilePath());
    QVERIFY(!manage->loadConfig());

    QFile file(getBuiltInShortcutFilePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"({"builtInShortcutList": [{"id": 17, "shortcut": "Ctrl+Return"}, {"id": 2, "shortcut": ""},
                   {"shortcut": "F9"}],
                  "builtInClassPin": {"Color": [{"id": 0, "shortcut": "X"}], "Text": [{"id": 1, "shortcut": "G"}],
                                      "WinRoi": 5}})");
    file.close();
    QTest::ignoreMessage(QtCriticalMsg, "mPinClassShortcutListMap don't has class: Color");
    QVERIFY(manage->loadConfig());
    QCOMPARE(manage->getKeySequenceById(17), QKeySequence("Ctrl+Return"));
    QVERIFY(manage->getKeySequenceById(2).isEmpty());
    QCOMPARE(manage->getKeySequenceById(0), QKeySequence("F9"));
    QCOMPARE(manage->getKeySequenceById(1, "Text"), QKeySequence("G"));

    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("{broken");
    file.close();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("BuiltInShortcutManage::loadConfig readJsonFromFile error"));
    QVERIFY(!manage->loadConfig());
    QFile::remove(getBuiltInShortcutFilePath());
}

QTEST_MAIN(TestBuiltInShortcut)
#include "test_builtinshortcut.moc"
