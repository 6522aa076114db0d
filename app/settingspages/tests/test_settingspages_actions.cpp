// The editor table, the "Shortcuts/Actions" page and the "Global Mouse"
// rows over the real registry, store and action manager.

#include "confdefwidgets.h"
#include "confwidgetactions.h"
#include "confwidgetglobalmouse.h"
#include "confwidgetmouseaction.h"
#include "editactiondialog.h"
#include "keysequenceedit.h"
#include "qxtglobalshortcut.h"
#include "settingspagestestsupport.h"
#include "zorbelaction.h"
#include "zordialoganswer.h"
#include "zormsgbox.h"
#include "zortesttime.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace SettingsPagesTest;

namespace {

const QString kActionsKey = QStringLiteral("Shortcuts/Actions.Global Shortcuts");

// Fills the action dialog and presses "Apply"; a dialog that stayed open
// (its input refused) is cancelled.
void answerActionDialog(const QString &name, const QString &script)
{
    zorAnswerNextDialog([name, script](QDialog *dialog) {
        dialog->findChild<QLineEdit *>(QStringLiteral("edtName"))->setText(name);
        dialog->findChild<QPlainTextEdit *>(QStringLiteral("editScript"))->setPlainText(script);
        dialog->findChild<QPushButton *>(QStringLiteral("btnApply"))->click();
        if (dialog->isVisible())
            dialog->reject();
    });
}

int actionCount() { return ZorbelActionManage::instance()->actions().size(); }

} // namespace

class TestSettingsPagesActions : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void everyTableKeyGetsItsEditor_data();
    void everyTableKeyGetsItsEditor();
    void placeholderRowsAreNeverCheckBoxes();
    void addAction();
    void refusedActions_data();
    void refusedActions();
    void statusGlyphs_data();
    void statusGlyphs();
    void trayCheckBoxStoresTheRecord();
    void clearAllShortcutsKeepsActions();
    void clearAllActionsAsksFirst();
    void threeDeletionsOneRelayout();
    void restoreAddsNoRows();
    void ignoreListCounts_data();
    void ignoreListCounts();
    void clearAllGestures();
    void maskCheckBoxWritesOnlyChanges();

private:
    KvConf::ConfWidgetActions *openActions();

    QTemporaryDir m_dir;
    QStringList m_errors;
};

void TestSettingsPagesActions::initTestCase()
{
    declareSettings(m_dir.filePath(QStringLiteral("LocalStorage.data")));
    EditActionDialog::setErrorReporter([this](QWidget *, const QString &message) { m_errors << message; });
}

void TestSettingsPagesActions::init()
{
    m_errors.clear();
    storeClock() = storeClock().addSecs(60);
}

KvConf::ConfWidgetActions *TestSettingsPagesActions::openActions()
{
    KvConf::ConfigurationWindow *window = openPage(QStringLiteral("Shortcuts/Actions"));
    if (!window)
        return nullptr;
    auto *page = rowFor<KvConf::ConfWidgetActions>(window, kActionsKey);
    QCoreApplication::processEvents();
    return page;
}

void TestSettingsPagesActions::everyTableKeyGetsItsEditor_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("editor");
    const QMap<QString, QString> editors = {
        {kActionsKey, "KvConf::ConfWidgetActions"},
        {"Built-in Shortcut.Built-in Shortcut", "KvConf::ConfWidgetBuiltInShortcut"},
        {"Global Mouse.displayMaskOnShot", "ConfWidgetClearGlobalMouse"},
        {"Global Mouse.ignoreProcessList", "ConfWidgetGlobalMouseIgnoreProcessList"},
        {"Save.ManualSave", "KvConf::ConfWidgetManualSave"},
        {"Save.QuickSave", "KvConf::ConfWidgetQuickSave"},
        {"Save.QuickRecording", "KvConf::ConfWidgetQuickRecording"},
        {"Save.AutoSave", "KvConf::ConfWidgetAutoSave"},
        {"Pin.DesktopDisplayMode", "KvConf::ConfWidgetPinDesktopDisplay"},
        {"EnableHardwareAcceleration", "ConfWidgetHardwareAcceleration"},
        {"Appearance.TrayIcon", "KvConf::ConfWidgetTrayConfig"},
        {"System.Text Recognition.Language", "ConfLanguage"},
        {"System.Translate.Language", "ConfLanguage"},
        {"System.Translate.FallbackLanguage", "KvConf::ConfWidgetFallbackLanguage"},
        {"Pin.showMouseThroughToolBar", "KvConf::ConfDefWidgetMousePenetrationToolBar"},
        {"Export/Import.Export/Import", "KvConf::ConfWidgetConfigManage"},
        {"System.Update.UpgradeMode", "KvConf::ConfWidgetUpdate"},
        {"System.Network Proxy.NetworkProxy", "KvConf::ConfWidgetNetworkProxy"},
        {"System.Translate.TranslateKey", "KvConf::ConfWidgetTranslateKey"},
        {"Appearance.Screenshot.SelectionBorderColorMode", "KvConf::ConfWidgetSerialOutlineColor"},
        {"Mark.Serial.outlineColorMode", "KvConf::ConfWidgetSerialOutlineColor"},
        {"Screenshot.MagnifierColorFormat", "ColorFormatListWidget"},
        {"Screenshot.Polygon screenshot.PolygonCornerRadius", "ConfWidgetIntSlider"},
        {"Pin.Image.TextHighlightColors", "KvConf::ConfDefWidgetTextHighlightColors"},
        {"Mark.UseTheSameColorForAllTools", "KvConf::ConfWidgetColorPalette"},
        {"Screenshot.AdjustmentFunctionButtons", "ConfActionGroupEdit"},
        {"Mark.AdjustmentMarkButtons", "ConfActionGroupEdit"},
    };
    QCOMPARE(SettingsPages::editorFactories().keys(), editors.keys());
    for (auto it = editors.cbegin(); it != editors.cend(); ++it)
        QTest::newRow(qPrintable(it.key())) << it.key() << it.value();
}

void TestSettingsPagesActions::everyTableKeyGetsItsEditor()
{
    QFETCH(QString, key);
    QFETCH(QString, editor);
    KvConf::ConfItem *found = nullptr;
    KvConf::KvConfManage *registry = KvConf::KvConfManage::instance();
    for (const KvConf::MajorConfItem *page : registry->majorConfItems())
        for (KvConf::ConfItem *item : registry->getConfItemList(page->name))
            if (item->key() == key)
                found = item;
    QVERIFY2(found, qPrintable(key));
    QVERIFY(found->widgetFactory);
    QWidget parent;
    KvConf::ConfigItemWidget *row = found->widgetFactory(found, &parent);
    QCOMPARE(QString::fromLatin1(row->metaObject()->className()), editor);
}

void TestSettingsPagesActions::placeholderRowsAreNeverCheckBoxes()
{
    KvConf::KvConfManage *registry = KvConf::KvConfManage::instance();
    const ConfStorage *store = ConfStorage::instance();
    int placeholders = 0;
    for (const KvConf::MajorConfItem *page : registry->majorConfItems()) {
        for (KvConf::ConfItem *item : registry->getConfItemList(page->name)) {
            const ConfValue value = store->mConfValues.value(item->key());
            if (!value.isPtr || value.type != TypeBool || value.variant.value<bool *>() != &gSet.placeholder)
                continue;
            ++placeholders;
            if (!item->widgetFactory)
                continue;
            QWidget parent;
            QVERIFY2(!dynamic_cast<KvConf::ConfDefWidgetBool *>(item->widgetFactory(item, &parent)),
                     qPrintable(item->key()));
        }
    }
    QVERIFY(placeholders >= 2);
}

void TestSettingsPagesActions::addAction()
{
    KvConf::ConfWidgetActions *page = openActions();
    QVERIFY(page);
    const int rows = page->rows().size();
    QCOMPARE(rows, actionCount());
    answerActionDialog(QStringLiteral("Touch a file"), QStringLiteral("zorbel.runSystem(\"true\")"));
    page->addButton()->click();
    QCoreApplication::processEvents();
    QVERIFY(m_errors.isEmpty());
    QCOMPARE(page->rows().size(), rows + 1);
    QCOMPARE(page->rows().last()->confKey(), QStringLiteral("Action.Touch a file"));
    const QJsonObject record = ConfStorage::instance()->get<QJsonObject>(QStringLiteral("Action.Touch a file"));
    QCOMPARE(record.value("script").toString(), QStringLiteral("zorbel.runSystem(\"true\")"));
    QVERIFY(record.value("index").isDouble());
    // The bar stays below the last row.
    auto *grid = qobject_cast<QGridLayout *>(page->layout());
    int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
    QWidget *bar = page->addButton()->parentWidget();
    grid->getItemPosition(grid->indexOf(bar), &row, &column, &rowSpan, &columnSpan);
    QCOMPARE(row, 2 * page->rows().size());
    page->rows().last()->deleteButton()->click();
    QVERIFY(!ConfStorage::instance()->mConfValues.contains(QStringLiteral("Action.Touch a file")));
}

void TestSettingsPagesActions::refusedActions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("error");
    const QString taken = ZorbelActionManage::instance()->actions().first()->conf.value("title").toString();
    QTest::newRow("taken title") << taken << "1" << "Action name already exists";
    QTest::newRow("empty name") << "" << "1" << "Action name can not be empty";
    QTest::newRow("empty script") << "Fresh" << "" << "Script can not be empty";
    QTest::newRow("hash in the title") << "Pin #2" << "1" << "Action name can not contain \"#\"";
}

void TestSettingsPagesActions::refusedActions()
{
    QFETCH(QString, name);
    QFETCH(QString, script);
    QFETCH(QString, error);
    KvConf::ConfWidgetActions *page = openActions();
    QVERIFY(page);
    const int rows = page->rows().size();
    const QStringList keys = ConfStorage::instance()->mConfValues.keys();
    answerActionDialog(name, script);
    page->addButton()->click();
    QCoreApplication::processEvents();
    QCOMPARE(m_errors, QStringList{error});
    QCOMPARE(page->rows().size(), rows);
    QCOMPARE(ConfStorage::instance()->mConfValues.keys(), keys);
}

void TestSettingsPagesActions::statusGlyphs_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QRgb>("colour");
    QTest::newRow("no key") << int(QxtGlobalShortcut::StateEmpty) << "" << false << qRgba(0, 0, 0, 0);
    QTest::newRow("disabled") << int(QxtGlobalShortcut::StateDisabled) << "Disabled." << false << qRgb(120, 129, 130);
    QTest::newRow("registered") << int(QxtGlobalShortcut::StateRegistered) << "Setup success." << true
                                << qRgb(103, 194, 58);
    QTest::newRow("failed") << int(QxtGlobalShortcut::StateFailed)
                            << "Setup failed, the hotkey may be occupied. Click to try setup again." << true
                            << qRgb(245, 108, 108);
}

void TestSettingsPagesActions::statusGlyphs()
{
    QFETCH(int, state);
    QFETCH(QString, tip);
    QFETCH(bool, enabled);
    QFETCH(QRgb, colour);
    KvConf::ConfWidgetActions *page = openActions();
    QVERIFY(page && !page->rows().isEmpty());
    ZorActionsWidget *row = page->rows().first();
    row->onShortcutStateChange(state);
    QCOMPARE(row->statusAction()->toolTip(), tip);
    QCOMPARE(row->statusAction()->isEnabled(), enabled);
    QVERIFY(row->statusAction()->isVisible());
    const QImage glyph = row->statusAction()->icon().pixmap(32, 32).toImage();
    bool found = false;
    for (int y = 0; y < glyph.height() && !found; ++y)
        for (int x = 0; x < glyph.width() && !found; ++x)
            found = qAlpha(colour) ? glyph.pixel(x, y) == colour : false;
    QCOMPARE(found, qAlpha(colour) != 0);
    // An unknown state changes nothing.
    row->onShortcutStateChange(9);
    QCOMPARE(row->statusAction()->toolTip(), tip);
}

void TestSettingsPagesActions::trayCheckBoxStoresTheRecord()
{
    KvConf::ConfWidgetActions *page = openActions();
    QVERIFY(page);
    ZorActionsWidget *row = page->rows().first();
    const bool before = row->trayCheckBox()->isChecked();
    row->trayCheckBox()->click();
    QCOMPARE(ConfStorage::instance()->get<QJsonObject>(row->confKey()).value("showOnTray").toBool(), !before);
    QCOMPARE(changeTime(row->confKey()), storeClock());
    row->trayCheckBox()->click();
}

void TestSettingsPagesActions::clearAllShortcutsKeepsActions()
{
    KvConf::ConfWidgetActions *page = openActions();
    QVERIFY(page);
    page->rows().first()->shortcutEdit()->setKeySequence(QKeySequence(QStringLiteral("Ctrl+Alt+F7")));
    const int rows = page->rows().size();
    QCOMPARE(answerMsgBoxesDuring(1, [page] { page->clearShortcutsButton()->click(); }).size(), 1);
    QCOMPARE(page->rows().size(), rows);
    QCOMPARE(actionCount(), rows);
    for (ZorbelAction *action : ZorbelActionManage::instance()->actions())
        QVERIFY2(ConfStorage::instance()->get<QJsonObject>(action->getConfName()).value("shortCut").toString().isEmpty(),
                 qPrintable(action->getConfName()));
    ZorbelActionManage::instance()->resetDefault();
}

void TestSettingsPagesActions::clearAllActionsAsksFirst()
{
    KvConf::ConfWidgetActions *page = openActions();
    QVERIFY(page);
    const int rows = page->rows().size();
    QCOMPARE(answerMsgBoxesDuring(0, [page] { page->clearActionsButton()->click(); }).size(), 1);
    QCOMPARE(page->rows().size(), rows);
    QCOMPARE(answerMsgBoxesDuring(1, [page] { page->clearActionsButton()->click(); }).size(), 1);
    QCoreApplication::processEvents();
    QVERIFY(page->rows().isEmpty());
    QCOMPARE(actionCount(), 0);
    ZorbelActionManage::instance()->resetDefault();
}

void TestSettingsPagesActions::threeDeletionsOneRelayout()
{
    KvConf::ConfWidgetActions *page = openActions();
    QVERIFY(page && page->rows().size() >= 4);
    QCoreApplication::processEvents();
    const int relayouts = page->relayoutCount();
    const int rows = page->rows().size();
    for (int i = 0; i < 3; ++i)
        page->rows().at(i)->deleteButton()->click();
    QCOMPARE(page->relayoutCount(), relayouts);
    QCoreApplication::processEvents();
    QCOMPARE(page->relayoutCount(), relayouts + 1);
    QCOMPARE(page->rows().size(), rows - 3);
    ZorbelActionManage::instance()->resetDefault();
}

void TestSettingsPagesActions::restoreAddsNoRows()
{
    KvConf::ConfWidgetActions *page = openActions();
    QVERIFY(page);
    page->rows().first()->deleteButton()->click();
    QCoreApplication::processEvents();
    const int rows = page->rows().size();
    page->restoreDefault();
    QCoreApplication::processEvents();
    QCOMPARE(page->rows().size(), rows);
    QCOMPARE(actionCount(), rows + 1);
}

void TestSettingsPagesActions::ignoreListCounts_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "" << "Ignore Process List(0)";
    QTest::newRow("commas only") << ",," << "Ignore Process List(0)";
    QTest::newRow("gap between two") << "a,,b" << "Ignore Process List(2)";
}

void TestSettingsPagesActions::ignoreListCounts()
{
    QFETCH(QString, list);
    QFETCH(QString, text);
    ConfStorage::instance()->set(QStringLiteral("Shortcut.IgnoreProcessList"), list);
    KvConf::ConfWidgetActions *page = openActions();
    QVERIFY(page);
    page->updateIgnoreProcessButtonText();
    QCOMPARE(page->ignoreProcessButton()->text(), text);
    QCOMPARE(page->ignoreProcessButton()->property("DangerText").toString(), QStringLiteral("1"));

    ConfStorage::instance()->set(QStringLiteral("Global Mouse.ignoreProcessList"), list);
    KvConf::ConfigurationWindow *window = openPage(QStringLiteral("Global Mouse"));
    auto *mouse = rowFor<ConfWidgetGlobalMouseIgnoreProcessList>(window, QStringLiteral("Global Mouse.ignoreProcessList"));
    QVERIFY(mouse);
    QCOMPARE(mouse->button()->text(), text);
    QCOMPARE(mouse->button()->toolTip(), list);
}

void TestSettingsPagesActions::clearAllGestures()
{
    const QStringList gestures = {"shotAndPin",       "shotAndCopy",  "shotAndCopyOcr",  "shotAndQuickSave",
                                  "shotAndTranslate", "shotAndEdit",  "shotAndSave",     "shotAndLongShot",
                                  "shotAndGifShot"};
    for (const QString &name : gestures)
        ConfStorage::instance()->set(QStringLiteral("Global Mouse.") + name, 0x2000002);
    int refreshed = 0;
    settingsOwners().refreshGlobalMouse = [&refreshed] { ++refreshed; };
    KvConf::ConfigurationWindow *window = openPage(QStringLiteral("Global Mouse"));
    QVERIFY(window);
    auto *clear = rowFor<ConfWidgetClearGlobalMouse>(window, QStringLiteral("Global Mouse.displayMaskOnShot"));
    QVERIFY(clear);
    storeClock() = storeClock().addSecs(5);
    clear->clearButton()->click();
    QVERIFY(refreshed > 0);
    // Written on the settings' writer thread.
    QVERIFY(ConfStorage::instance()->waitUntilSaved(zorTestCeiling(kZorTestWaitMs)));
    QFile file(ConfStorage::instance()->mLocalSaveFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject saved = QJsonDocument::fromJson(file.readAll()).object();
    for (const QString &name : gestures) {
        const QString key = QStringLiteral("Global Mouse.") + name;
        QCOMPARE(ConfStorage::instance()->get<int>(key), 0);
        QCOMPARE(changeTime(key), storeClock());
        QVERIFY2(saved.contains(key) || saved.contains(key + QLatin1String(ConfStorage::kPlatformSuffix)),
                 qPrintable(key));
        auto *editor = rowFor<KvConf::ConfWidgetMouseAction>(window, key);
        QVERIFY2(editor, qPrintable(key));
        QCOMPARE(editor->value(), 0);
    }
    QCOMPARE(gSet.displayMaskOnShot, false);
    settingsOwners().refreshGlobalMouse = nullptr;
}

void TestSettingsPagesActions::maskCheckBoxWritesOnlyChanges()
{
    KvConf::ConfigurationWindow *window = openPage(QStringLiteral("Global Mouse"));
    auto *mask = rowFor<ConfWidgetClearGlobalMouse>(window, QStringLiteral("Global Mouse.displayMaskOnShot"));
    QVERIFY(mask);
    const QString key = QStringLiteral("Global Mouse.displayMaskOnShot");
    const QDateTime before = changeTime(key);
    mask->onCheck(gSet.displayMaskOnShot);
    QCOMPARE(changeTime(key), before);
    mask->checkBox()->click();
    QCOMPARE(gSet.displayMaskOnShot, true);
    QCOMPARE(changeTime(key), storeClock());
}

ZOR_SETTINGS_PAGES_TEST_MAIN(TestSettingsPagesActions)

#include "test_settingspages_actions.moc"
