// The "Built-in Shortcut" page over the real shortcut tables and store:
// recording keys, the conflict search across tabs and contexts, the answers
// to the conflict box and restoring every tab.

#include "confwidgetbuiltinshortcut.h"
#include "keysequenceedit.h"
#include "settingspagestestsupport.h"
#include "zorfileutils.h"
#include "zormsgbox.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

using namespace SettingsPagesTest;

namespace {

using Item = BuiltInShortcutItem;

BuiltInShortcutManage *manage() { return BuiltInShortcutManage::instance(); }

Item *firstOf(const QVector<Item *> &items) { return items.isEmpty() ? nullptr : items.first(); }

QString nameOf(const Item *item) { return QCoreApplication::translate("QObject", item->name.toUtf8().constData()); }

} // namespace

class TestSettingsPagesShortcuts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void configuredKeyTakesEffectAtStart();
    void tabsInOrder();
    void conflicts_data();
    void conflicts();
    void yesClearsTheOtherAndStores();
    void cancelKeepsBoth();
    void clearActionSkipsTheCheck();
    void loneShiftIsAKey();
    void restoreResetsEveryTab();
    void tabHeightFollowsThePage();

private:
    KeySequenceEdit *editOf(const Item *item) const;

    QTemporaryDir m_dir;
    KvConf::ConfWidgetBuiltInShortcut *m_page = nullptr;
};

// The settings file holds a key for a shortcut without a default.
void TestSettingsPagesShortcuts::initTestCase()
{
    fileUtilsInit();
    const QString path = getConfigFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"({"BIShortcut.zorbel.98#s.linux": {"v": "Meta+2", "t": 1600000000}})");
    file.close();
    declareSettings(m_dir.filePath(QStringLiteral("LocalStorage.data")));
}

void TestSettingsPagesShortcuts::init()
{
    storeClock() = storeClock().addSecs(60);
    KvConf::ConfigurationWindow *window = openPage(QStringLiteral("Built-in Shortcut"));
    QVERIFY(window);
    m_page = rowFor<KvConf::ConfWidgetBuiltInShortcut>(window, QStringLiteral("Built-in Shortcut.Built-in Shortcut"));
    QVERIFY(m_page);
}

void TestSettingsPagesShortcuts::cleanup()
{
    gSet.builtInShortcutMixingKeypadMainKeyboard = true;
    manage()->resetDefault();
}

void TestSettingsPagesShortcuts::configuredKeyTakesEffectAtStart()
{
    QCOMPARE(manage()->getKeySequenceById(98), QKeySequence(QStringLiteral("Meta+2")));
    QCOMPARE(editOf(manage()->getShortcutById(98))->text(), QStringLiteral("Super+2"));
}

KeySequenceEdit *TestSettingsPagesShortcuts::editOf(const Item *item) const
{
    const auto *row = m_page->row(item->className, item->id);
    return row ? row->edit : nullptr;
}

void TestSettingsPagesShortcuts::tabsInOrder()
{
    QStringList titles;
    for (int i = 0; i < m_page->tabWidget()->count(); ++i)
        titles << m_page->tabWidget()->tabText(i);
    QCOMPARE(titles, QStringList({"ScreenShot And Pin", "ScreenShot", "Long Screenshot", "Pin Window", "Image Pin",
                                  "Dynamic Pin", "Text Pin", "Window Pin"}));
    for (const Item *item : manage()->shortcutClsPinList(QStringLiteral("Text"))) {
        KeySequenceEdit *edit = editOf(item);
        QVERIFY(edit);
        QCOMPARE(edit->keySequence(), item->getShortcut());
        QCOMPARE(edit->property("BuiltInShortcutItemPinClass").toString(), QStringLiteral("Text"));
        QVERIFY(edit->mAllowSingleModifier);
        QVERIFY(edit->mSkipSimpleKeyWarning);
    }
}

void TestSettingsPagesShortcuts::conflicts_data()
{
    QTest::addColumn<QString>("holderList");
    QTest::addColumn<QString>("editedList");
    QTest::addColumn<bool>("mixing");
    QTest::addColumn<QKeySequence>("held");
    QTest::addColumn<QKeySequence>("recorded");
    QTest::addColumn<bool>("conflict");
    const QKeySequence keypadEnter(int(Qt::CTRL) | Qt::Key_Enter | int(Qt::KeypadModifier));
    const QKeySequence keypadPlus(int(Qt::CTRL) | Qt::Key_Plus | int(Qt::KeypadModifier));
    QTest::newRow("common pin key vs a Text item") << "pin" << "Text" << true << QKeySequence("Ctrl+Shift+F9")
                                                  << QKeySequence("Ctrl+Shift+F9") << true;
    QTest::newRow("Image vs Text") << "Image" << "Text" << true << QKeySequence("Ctrl+Shift+F9")
                                   << QKeySequence("Ctrl+Shift+F9") << false;
    QTest::newRow("shot vs long shot") << "shot" << "long" << true << QKeySequence("Ctrl+Shift+F9")
                                       << QKeySequence("Ctrl+Shift+F9") << false;
    QTest::newRow("keypad Enter vs Return, mixing") << "shot" << "shot2" << true << QKeySequence("Ctrl+Return")
                                                    << keypadEnter << true;
    QTest::newRow("keypad Enter vs Return, apart") << "shot" << "shot2" << false << QKeySequence("Ctrl+Return")
                                                   << keypadEnter << false;
    QTest::newRow("keypad + vs =, mixing") << "shot" << "shot2" << true << QKeySequence("Ctrl+=") << keypadPlus
                                           << true;
    QTest::newRow("keypad + vs =, apart") << "shot" << "shot2" << false << QKeySequence("Ctrl+=") << keypadPlus
                                          << false;
}

void TestSettingsPagesShortcuts::conflicts()
{
    QFETCH(QString, holderList);
    QFETCH(QString, editedList);
    QFETCH(bool, mixing);
    QFETCH(QKeySequence, held);
    QFETCH(QKeySequence, recorded);
    QFETCH(bool, conflict);
    const QMap<QString, Item *> items = {
        {"pin", firstOf(manage()->shortcutPinList())},
        {"shot", manage()->shortcutShotList().value(0)},
        {"shot2", manage()->shortcutShotList().value(1)},
        {"long", firstOf(manage()->shortcutLongShotList())},
        {"Image", firstOf(manage()->shortcutClsPinList(QStringLiteral("Image")))},
        {"Text", firstOf(manage()->shortcutClsPinList(QStringLiteral("Text")))},
    };
    Item *holder = items.value(holderList);
    Item *edited = items.value(editedList);
    QVERIFY(holder && edited);
    gSet.builtInShortcutMixingKeypadMainKeyboard = mixing;
    holder->setShortcut(held);
    bool accepted = false;
    const QStringList said
        = answerMsgBoxesDuring(0, [&] { accepted = m_page->KeySequencePreCheck(editOf(edited), recorded); });
    QVERIFY(said.size() <= 1);
    QCOMPARE(said.join(QString()).contains(nameOf(holder)), conflict);
    QCOMPARE(accepted, said.isEmpty());
    QCOMPARE(holder->getShortcut(), held);
}

void TestSettingsPagesShortcuts::yesClearsTheOtherAndStores()
{
    Item *holder = manage()->shortcutShotList().value(0);
    Item *edited = manage()->shortcutShotList().value(1);
    holder->setShortcut(QKeySequence("Ctrl+F8"));
    m_page->refreshLabelState();
    const QStringList said
        = answerMsgBoxesDuring(1, [&] { QTest::keyClick(editOf(edited), Qt::Key_F8, Qt::ControlModifier); });
    QCOMPARE(said.size(), 1);
    QVERIFY(said.first().contains(QStringLiteral("[Ctrl+F8]")));
    QVERIFY(holder->getShortcut().isEmpty());
    QVERIFY(ConfStorage::instance()->get<QKeySequence>(holder->getConfName()).isEmpty());
    QVERIFY(editOf(holder)->keySequence().isEmpty());
    QCOMPARE(ConfStorage::instance()->get<QKeySequence>(edited->getConfName()), QKeySequence("Ctrl+F8"));
    QCOMPARE(changeTime(edited->getConfName()), storeClock());
    QCOMPARE(m_page->row(edited->className, edited->id)->label->property("changed").toString(), QStringLiteral("1"));
}

void TestSettingsPagesShortcuts::cancelKeepsBoth()
{
    Item *holder = manage()->shortcutShotList().value(0);
    Item *edited = manage()->shortcutShotList().value(1);
    holder->setShortcut(QKeySequence("Ctrl+F8"));
    const QKeySequence before = edited->getShortcut();
    const QStringList said
        = answerMsgBoxesDuring(0, [&] { QTest::keyClick(editOf(edited), Qt::Key_F8, Qt::ControlModifier); });
    QCOMPARE(said.size(), 1);
    QCOMPARE(holder->getShortcut(), QKeySequence("Ctrl+F8"));
    QCOMPARE(edited->getShortcut(), before);
    QCOMPARE(editOf(edited)->keySequence(), before);
}

void TestSettingsPagesShortcuts::clearActionSkipsTheCheck()
{
    Item *item = manage()->shortcutShotList().value(0);
    QVERIFY(!item->getShortcut().isEmpty());
    QCOMPARE(answerMsgBoxesDuring(0, [&] { editOf(item)->clearAction()->trigger(); }), QStringList());
    QVERIFY(ConfStorage::instance()->get<QKeySequence>(item->getConfName()).isEmpty());
}

void TestSettingsPagesShortcuts::loneShiftIsAKey()
{
    Item *item = firstOf(manage()->shortcutLongShotList());
    KeySequenceEdit *edit = editOf(item);
    answerMsgBoxesDuring(1, [edit] {
        // As X11 reports it: no modifier on the press, Shift on the release.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
        QApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier);
        QApplication::sendEvent(edit, &release);
    });
    QCOMPARE(edit->text(), QStringLiteral("Shift"));
    QCOMPARE(ConfStorage::instance()->get<QKeySequence>(item->getConfName()), QKeySequence(Qt::Key_Shift));
}

void TestSettingsPagesShortcuts::restoreResetsEveryTab()
{
    Item *common = manage()->shortcutShotList().value(0);
    Item *text = firstOf(manage()->shortcutClsPinList(QStringLiteral("Text")));
    const QKeySequence commonDefault = common->getShortcut();
    const QKeySequence textDefault = text->getShortcut();
    common->setShortcut(QKeySequence("Ctrl+Shift+F11"));
    text->setShortcut(QKeySequence("Ctrl+Shift+F12"));
    m_page->tabWidget()->setCurrentIndex(1);
    m_page->restoreDefault();
    QCOMPARE(common->getShortcut(), commonDefault);
    QCOMPARE(text->getShortcut(), textDefault);
    QVERIFY(!common->hasModifier() && !text->hasModifier());
}

void TestSettingsPagesShortcuts::tabHeightFollowsThePage()
{
    QTabWidget *tabs = m_page->tabWidget();
    for (int index : {0, 2}) {
        tabs->setCurrentIndex(index);
        QCOMPARE(tabs->height(), tabs->widget(index)->sizeHint().height() + tabs->tabBar()->sizeHint().height());
    }
}

ZOR_SETTINGS_PAGES_TEST_MAIN(TestSettingsPagesShortcuts)

#include "test_settingspages_shortcuts.moc"
