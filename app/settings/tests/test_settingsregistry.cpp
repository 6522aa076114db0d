// First start without any settings file: every key of the table with its
// type, default, flags, page and label; pages, glyphs, hooks, writers, the
// recorder interface and what reaches the settings file and the export.

#include "configurationio.h"
#include "zormovieconfig.h"
#include "confdeclare.h"
#include "configitemwidget.h"
#include "kvconfmanage.h"
#include "settingsowners.h"
#include "settingstestsupport.h"
#include "zorfileutils.h"
#include "zorfontfamilies.h"
#include "zorsettings.h"
#include "zorstyletheme.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

namespace {

struct KeyRow {
    QString key, type, defaultText, flags, page, label, choices;
};

QList<KeyRow> readKeyTable()
{
    QList<KeyRow> rows;
    QFile file(QStringLiteral(ZORBEL_SETTINGS_KEY_TABLE));
    if (!file.open(QIODevice::ReadOnly))
        return rows;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QStringList f = QString::fromUtf8(line).split(QLatin1Char('\t'));
        rows.append({f.value(0), f.value(1), f.value(2), f.value(3), f.value(4), f.value(5), f.value(6)});
    }
    return rows;
}

struct RegistryEntry {
    KvConf::ConfItem *item = nullptr;
    QString label;
};

void collect(KvConf::ConfItem *item, QMap<QString, RegistryEntry> *out)
{
    out->insert(item->key(), {item, item->label ? QString::fromUtf8(item->label) : item->name});
    for (auto it = item->subConf.begin(); it != item->subConf.end(); ++it)
        collect(&it.value(), out);
}

QMap<QString, RegistryEntry> registryByKey()
{
    QMap<QString, RegistryEntry> entries;
    auto *registry = KvConf::KvConfManage::instance();
    for (KvConf::MajorConfItem *page : registry->majorConfItems())
        for (KvConf::ConfItem *item : registry->getConfItemList(page->name))
            collect(item, &entries);
    return entries;
}

// Whether the item's editor row is a drop-down list.
bool hasChoiceRow(KvConf::ConfItem *item)
{
    if (!item->widgetFactory)
        return false;
    const std::unique_ptr<KvConf::ConfigItemWidget> row(item->widgetFactory(item, nullptr));
    return dynamic_cast<KvConf::ConfWidgetCombobox *>(row.get()) != nullptr;
}

QString typeWord(KvConf::ConfItem *item, quint32 flags)
{
    const bool choice = hasChoiceRow(item);
    if (item == KvConf::KvConfManage::instance()->languageItem())
        return QStringLiteral("language");
    switch (item->type) {
    case TypeBool:
        return QStringLiteral("bool");
    case TypeInt32:
        if (item->params.contains(QStringLiteral("MultiSelect")))
            return QStringLiteral("int (multi-choice)");
        if (choice)
            return QStringLiteral("int (choice)");
        if ((flags & ConfStorage::PlatformFlag) && (item->className == QLatin1String("Mouse")
                                                    || item->className == QLatin1String("Global Mouse")))
            return QStringLiteral("mouse action");
        return QStringLiteral("int");
    case TypeQString:
        return choice ? QStringLiteral("QString (choice)") : QStringLiteral("QString");
    case TypeQColor:
        return QStringLiteral("QColor");
    case TypeQFont:
        return QStringLiteral("QFont");
    case TypeQreal:
        return QStringLiteral("double");
    default:
        return QStringLiteral("?");
    }
}

QString expandPaths(QString text)
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    QString movies = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    if (movies.isEmpty())
        movies = desktop;
    text.replace(QStringLiteral("$FAMILY"), GetDefaultFontFamily());
    text.replace(QStringLiteral("$DESKTOP"), desktop);
    text.replace(QStringLiteral("$MOVIES"), movies);
    text.replace(QStringLiteral("$PICTURES"), getAppDataPath(PicturesDir));
    return text;
}

// The stored value as the table writes it.
QString storedText(const QString &key)
{
    const ConfValue value = ConfStorage::instance()->mConfValues.value(key);
    switch (value.type) {
    case TypeBool:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case TypeInt32:
        return QString::number(value.get<int>());
    case TypeQreal:
        return QString::number(value.get<double>(), 'f', 1);
    case TypeQString:
        return QLatin1Char('"') + value.get<QString>() + QLatin1Char('"');
    case TypeQColor: {
        const QColor color = value.get<QColor>();
        if (!color.isValid())
            return QStringLiteral("invalid");
        return color.alpha() == 255 ? color.name() : color.name() + QLatin1Char('/') + QString::number(color.alpha());
    }
    case TypeQFont: {
        const QFont font = value.get<QFont>();
        return font.family() == GetDefaultFontFamily() && font.pixelSize() == 16 ? QStringLiteral("$FONT16")
                                                                                  : font.toString();
    }
    default:
        return QStringLiteral("?");
    }
}

// "min..max" of a ranged item, the stored values of a choice item in list order.
QString choicesText(const KvConf::ConfItem *item)
{
    if (item->params.contains(QStringLiteral("MinValue")))
        return item->params.value(QStringLiteral("MinValue")).toString() + QStringLiteral("..")
               + item->params.value(QStringLiteral("MaxValue")).toString();
    if (item->type != TypeInt32)
        return QString();
    QStringList values;
    for (int value : item->params.value(QStringLiteral("ItemValueList")).value<QList<int>>())
        values << QString::number(value);
    return values.join(QLatin1Char(','));
}

// Counts each slot's calls.
struct OwnerCalls {
    QMap<QString, int> calls;
    QList<int> autoRunValues;
    void install()
    {
        auto &o = settingsOwners();
        auto count = [this](const char *name) { return [this, name] { ++calls[QString::fromLatin1(name)]; }; };
        o.setAutoRun = [this](bool on) {
            ++calls[QStringLiteral("setAutoRun")];
            autoRunValues << on;
        };
        o.applyProxy = count("applyProxy");
        o.refreshThemeMode = count("refreshThemeMode");
        o.refreshThemeFont = count("refreshThemeFont");
        o.refreshThemeColor = count("refreshThemeColor");
        o.refreshSystemTrayIcon = count("refreshSystemTrayIcon");
        o.upgradeModeChanged = [this](int) { ++calls[QStringLiteral("upgradeModeChanged")]; };
        o.upgradeTypeChanged = [this](int) { ++calls[QStringLiteral("upgradeTypeChanged")]; };
        o.refreshGlobalMouse = count("refreshGlobalMouse");
        o.resetShortcutsAndActions = count("resetShortcutsAndActions");
        o.refreshTextPinStyle = count("refreshTextPinStyle");
        o.refreshAllPinTitle = count("refreshAllPinTitle");
        o.applyPinDesktopPlacement = count("applyPinDesktopPlacement");
        o.removeOldPinWindowRecord = count("removeOldPinWindowRecord");
        o.refreshPinGroupColor = count("refreshPinGroupColor");
        o.refreshPinBorderColors = count("refreshPinBorderColors");
        o.desktopToolBarChanged = count("desktopToolBarChanged");
        o.resetSerialGlobalCounter = count("resetSerialGlobalCounter");
        o.refreshTranslationModeVisible = count("refreshTranslationModeVisible");
    }
};

// A recorder that declares and writes its settings only through the interface.
struct FakeRecorder {
    int fps = 30;
    bool showCursor = true;
    QColor highlight = QColor(0xff, 0, 0);
    double scale = 1.5;
    QFont font = QFont(QStringLiteral("Sans"), 12);
    void declare(ZorConfigIO *io)
    {
        io->addInt(QStringLiteral("FakeRecorder.record.fps"), &fps);
        io->addBool(QStringLiteral("FakeRecorder.record.showCursor"), &showCursor);
        io->addColor(QStringLiteral("FakeRecorder.record.highlight"), &highlight);
        io->addDouble(QStringLiteral("FakeRecorder.record.scale"), &scale);
        io->addFont(QStringLiteral("FakeRecorder.record.font"), &font);
    }
};

} // namespace

class TestSettingsRegistry : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void keyTable_data();
    void keyTable();
    void registryHoldsOnlyTableKeys();
    void pagesInDeclarationOrder();
    void pageTexts();
    void hooksReachTheirOwner_data();
    void hooksReachTheirOwner();
    void serialCountingResetsOnlyWhenSwitchedOff();
    void iconSizeScale_data();
    void iconSizeScale();
    void pinHistoryPrunesOnlyThroughTheEditor();
    void restoreAllResetsShortcutsAndActions();
    void sizeDisplaySetterTouchesOnlyItsBits();
    void writers();
    void autoRunWriterLogsAndReachesLifecycle();
    void recorderInterfaceForwardsToTheStore();
    void recordingRowsCloseTheScreenshotPage();
    void cursorLabelShowsTheToggleShortcut();
    void boldLabelsFollowTheExportPageSwitch();
    void fileAndExportForms();

private:
    OwnerCalls m_owners;
};

void TestSettingsRegistry::initTestCase()
{
    QVERIFY(!QFile::exists(getConfigFilePath()));
    InitConfManage();
    // As the program holds them once its tray icon is up.
    SettleFontFamilySettings();
    QVERIFY(gConfigurationIO);
    m_owners.install();
}

void TestSettingsRegistry::keyTable_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("defaultText");
    QTest::addColumn<QString>("flags");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("choices");
    const QList<KeyRow> rows = readKeyTable();
    QVERIFY(rows.size() > 200);
    for (const KeyRow &row : rows)
        QTest::newRow(qPrintable(row.key)) << row.key << row.type << row.defaultText << row.flags << row.page
                                           << row.label << row.choices;
}

void TestSettingsRegistry::keyTable()
{
    QFETCH(QString, key);
    QFETCH(QString, type);
    QFETCH(QString, defaultText);
    QFETCH(QString, flags);
    QFETCH(QString, page);
    QFETCH(QString, label);
    QFETCH(QString, choices);

    auto *store = ConfStorage::instance();
    QVERIFY2(store->mConfValues.contains(key), "not in the store");
    QVERIFY(store->isDefault(key));
    QCOMPARE(storedText(key), expandPaths(defaultText));
    const quint32 storeFlags = store->mConfMetas.value(key).flags;
    QCOMPARE(bool(storeFlags & ConfStorage::PlatformFlag), flags.contains(QLatin1Char('P')));
    QCOMPARE(bool(storeFlags & ConfStorage::LocalOnlyFlag), flags.contains(QLatin1Char('L')));

    const QMap<QString, RegistryEntry> registry = registryByKey();
    if (page == QLatin1String("-")) {
        QVERIFY2(!registry.contains(key), "a store-only key has a row");
        return;
    }
    QVERIFY2(registry.contains(key), "no row");
    const RegistryEntry entry = registry.value(key);
    QCOMPARE(entry.item->className, page);
    QCOMPARE(entry.label, label);
    QCOMPARE(typeWord(entry.item, storeFlags), type);
    QCOMPARE(choicesText(entry.item), choices);
}

void TestSettingsRegistry::registryHoldsOnlyTableKeys()
{
    QSet<QString> tableKeys;
    for (const KeyRow &row : readKeyTable())
        tableKeys.insert(row.key);
    const QMap<QString, RegistryEntry> registry = registryByKey();
    for (auto it = registry.cbegin(); it != registry.cend(); ++it)
        QVERIFY2(tableKeys.contains(it.key()), qPrintable(it.key()));
}

void TestSettingsRegistry::pagesInDeclarationOrder()
{
    auto *registry = KvConf::KvConfManage::instance();
    QStringList names;
    for (KvConf::MajorConfItem *page : registry->majorConfItems())
        names << page->name;
    QCOMPARE(names, QStringList({"System", "Account", "Appearance", "Screenshot", "Pin", "Save", "Mark",
                                 "Shortcuts/Actions", "Built-in Shortcut", "Mouse", "Global Mouse", "Export/Import",
                                 "About"}));
    for (const char *widgetPage : {"Account", "About"}) {
        KvConf::MajorConfItem *page = registry->getMajorConfItemByName(QString::fromLatin1(widgetPage));
        QCOMPARE(page->flags, int(KvConf::MajorConfItem::NoRestoreDefaultButton));
        QVERIFY(page->widgetFactory);
        QVERIFY(registry->getConfItemList(page->name).isEmpty());
    }
    // No page widget until its owner provides one.
    QCOMPARE(registry->getMajorConfItemByName(QStringLiteral("About"))->widgetFactory(nullptr), nullptr);
    QCOMPARE(registry->getMajorConfItemByName(QStringLiteral("Built-in Shortcut"))->flags,
             int(KvConf::MajorConfItem::FlatPage));

    const QMap<QString, QChar> icons = settingsPageIcons();
    QCOMPARE(icons.size(), 13);
    for (const QString &name : names)
        QVERIFY2(icons.contains(name), qPrintable(name));
    QCOMPARE(icons.value(QStringLiteral("System")), QChar(0xE63F));
    QCOMPARE(icons.value(QStringLiteral("Mark")), QChar(0xE603));
    QCOMPARE(icons.value(QStringLiteral("Global Mouse")), QChar(0xE649));
}

void TestSettingsRegistry::pageTexts()
{
    const QList<QPair<const char *, const char *>> texts = {
        {gConfigView.system, "System"},
        {gConfigView.account, "Account"},
        {gConfigView.appearance, "Appearance"},
        {gConfigView.screenshot, "Screenshot"},
        {gConfigView.pin, "Pin"},
        {gConfigView.save, "Save"},
        {gConfigView.mark, "Mark"},
        {gConfigView.shortcutsActions, "Shortcuts/Actions"},
        {gConfigView.builtInShortcut, "Built-in Shortcut"},
        {gConfigView.mouse, "Mouse"},
        {gConfigView.globalMouse, "Global Mouse"},
        {gConfigView.exportImport, "Export/Import"},
        {gConfigView.about, "About"},
    };
    for (const auto &text : texts) {
        QVERIFY(text.first);
        QCOMPARE(QString::fromLatin1(text.first), QString::fromLatin1(text.second));
    }
}

void TestSettingsRegistry::hooksReachTheirOwner_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("owners");
    const QStringList none;
    auto row = [](const char *key, QStringList owners) { QTest::newRow(key) << QString::fromUtf8(key) << owners; };
    row("System.Run After Boot", {"setAutoRun"});
    row("System.DesktopToolBar", {"desktopToolBarChanged"});
    row("System.Translate.TranslationMode", {"refreshTranslationModeVisible"});
    row("System.Update.UpgradeMode", {"upgradeModeChanged"});
    row("System.Update.UpgradeMode.UpgradeType", {"upgradeTypeChanged"});
    row("System.Network Proxy.NetworkProxy", {"applyProxy"});
    row("System.IgnoreCopyMacros", none);
    row("Appearance.ThemeMode", {"refreshThemeMode"});
    row("Appearance.ThemeFont", {"refreshThemeFont"});
    row("Appearance.Theme Color", {"refreshThemeColor", "refreshPinGroupColor"});
    row("Appearance.Lock Color", {"refreshPinBorderColors"});
    row("Appearance.Mouse Penetration Color", {"refreshPinBorderColors"});
    row("Appearance.Mask Color", none);
    row("Appearance.TrayIcon", {"refreshSystemTrayIcon"});
    row("Appearance.TrayIcon.color", none);
    row("Pin.TitlePosition", {"refreshAllPinTitle"});
    row("Pin.DesktopDisplayMode", {"applyPinDesktopPlacement"});
    row("Pin.DesktopDisplayMode.SpecificDesktopIndex", {"applyPinDesktopPlacement"});
    row("Pin.MaxHistoryCount", none);
    for (const char *key : {"Pin.Text.pinTextMaxTextWidth", "Pin.Text.pinTextMaxTextPadding",
                            "Pin.Text.DisplayHtmlStyle", "Pin.Text.pinHtmlMaxWidth", "Pin.Text.AdptiveDPI",
                            "Pin.Text.Font", "Pin.Text.Color", "Pin.Text.BackgroudColor"})
        row(key, {"refreshTextPinStyle"});
    row("Pin.Text.DoubleClickSelection", none);
    row("Pin.Text.longTextWarning", none);
    for (const char *key : {"Global Mouse.shotAndPin", "Global Mouse.shotAndCopy", "Global Mouse.shotAndCopyOcr",
                            "Global Mouse.shotAndQuickSave", "Global Mouse.shotAndTranslate",
                            "Global Mouse.shotAndEdit", "Global Mouse.shotAndSave", "Global Mouse.shotAndLongShot",
                            "Global Mouse.shotAndGifShot", "Global Mouse.ignoreProcessList"})
        row(key, {"refreshGlobalMouse"});
    row("Global Mouse.displayMaskOnShot", none);
    row("Mark.Serial.globalCounting", {"resetSerialGlobalCounter"});
}

// Every write reaches the owner once, an unchanged value too; nothing else is called.
void TestSettingsRegistry::hooksReachTheirOwner()
{
    QFETCH(QString, key);
    QFETCH(QStringList, owners);
    auto *store = ConfStorage::instance();
    const ConfValue current = store->mConfValues.value(key);
    QVERIFY(current.type != TypeNone);
    m_owners.calls.clear();
    switch (current.type) {
    case TypeBool:
        store->set(key, current.get<bool>());
        break;
    case TypeInt32:
        store->set(key, current.get<int>());
        break;
    case TypeQString:
        store->set(key, current.get<QString>());
        break;
    case TypeQColor:
        store->set(key, current.get<QColor>());
        break;
    case TypeQFont:
        store->set(key, current.get<QFont>());
        break;
    default:
        QFAIL("unexpected type");
    }
    QMap<QString, int> expected;
    for (const QString &owner : owners)
        expected[owner] = 1;
    QCOMPARE(m_owners.calls, expected);
}

void TestSettingsRegistry::serialCountingResetsOnlyWhenSwitchedOff()
{
    auto *store = ConfStorage::instance();
    const QString key = QStringLiteral("Mark.Serial.globalCounting");
    m_owners.calls.clear();
    store->set(key, true);
    QCOMPARE(m_owners.calls.value(QStringLiteral("resetSerialGlobalCounter")), 0);
    store->set(key, false);
    store->set(key, false);
    QCOMPARE(m_owners.calls.value(QStringLiteral("resetSerialGlobalCounter")), 2);
}

void TestSettingsRegistry::iconSizeScale_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<double>("scale");
    QTest::newRow("small") << 0 << 0.8;
    QTest::newRow("medium") << 1 << 1.0;
    QTest::newRow("large") << 2 << 1.2;
    QTest::newRow("unknown") << 7 << 1.0;
}

void TestSettingsRegistry::iconSizeScale()
{
    QFETCH(int, size);
    QFETCH(double, scale);
    ZorStyleTheme::instance()->setIconSizeScale(0.5);
    ConfStorage::instance()->set(QStringLiteral("Appearance.ToolBarIconSize"), size);
    QCOMPARE(ZorStyleTheme::instance()->iconSizeScale, scale);
}

void TestSettingsRegistry::pinHistoryPrunesOnlyThroughTheEditor()
{
    m_owners.calls.clear();
    ConfStorage::instance()->set(QStringLiteral("Pin.MaxHistoryCount"), 10);
    QCOMPARE(m_owners.calls.value(QStringLiteral("removeOldPinWindowRecord")), 0);
    KvConf::ConfItem *item = KvConf::KvConfManage::instance()->getItemByName(
        QStringLiteral("Pin"), QStringLiteral("MaxHistoryCount"), QString());
    QVERIFY(item && item->valueChangedHook);
    item->valueChangedHook(QJsonValue(100), item);
    QCOMPARE(m_owners.calls.value(QStringLiteral("removeOldPinWindowRecord")), 1);
}

void TestSettingsRegistry::restoreAllResetsShortcutsAndActions()
{
    auto *registry = KvConf::KvConfManage::instance();
    QVERIFY(registry->mRestoreAllDefaultFunc);
    m_owners.calls.clear();
    registry->mRestoreAllDefaultFunc();
    QCOMPARE(m_owners.calls.value(QStringLiteral("resetShortcutsAndActions")), 1);
}

void TestSettingsRegistry::sizeDisplaySetterTouchesOnlyItsBits()
{
    auto *store = ConfStorage::instance();
    const QString key = QStringLiteral("Screenshot.SizeDisplayItems");
    QCOMPARE(gSet.screenshotSizeDisplayItems, 7);
    setScreenshotSizeDisplayItem(4, false);
    QCOMPARE(store->get<int>(key), 3);
    setScreenshotSizeDisplayItem(1, false);
    QCOMPARE(store->get<int>(key), 2);
    setScreenshotSizeDisplayItem(1, true);
    setScreenshotSizeDisplayItem(4, true);
    QCOMPARE(store->get<int>(key), 7);
    QCOMPARE(gSet.screenshotSizeDisplayItems, 7);
    QVERIFY(store->mConfMetas.value(key).time.isValid());
}

void TestSettingsRegistry::writers()
{
    auto *store = ConfStorage::instance();
    setScreenshotEnableRoundRect(true);
    setScreenshotRoundRectRatio(0.25);
    setScreenshotSizeUnit(1);
    QCOMPARE(gSet.screenshotEnableRoundRect, true);
    QCOMPARE(gSet.screenshotRoundRectRatio, 0.25);
    QCOMPARE(gSet.screenshotSizeUnit, 1);

    setPostImageProcessAfterShotEnable(true);
    setPostImageProcessAfterShotEnableForEveryShot(true);
    setPostImageProcessAfterShotModule(2);
    setPostImageProcessBlurStrength(3.5);
    setPostImageProcessBlurColor(QColor(1, 2, 3));
    setPostImageProcessBorderStrength(4.5);
    setPostImageProcessBorderColor(QColor(4, 5, 6));
    QCOMPARE(store->get<bool>(QStringLiteral("PostProcess.Shot.Enable")), true);
    QCOMPARE(store->get<bool>(QStringLiteral("PostProcess.Shot.EnableForEveryShot")), true);
    QCOMPARE(store->get<int>(QStringLiteral("PostProcess.Shot.Modules")), 2);
    QCOMPARE(store->get<double>(QStringLiteral("PostProcess.blur.strength")), 3.5);
    QCOMPARE(store->get<QColor>(QStringLiteral("PostProcess.blur.color")), QColor(1, 2, 3));
    QCOMPARE(store->get<double>(QStringLiteral("PostProcess.border.strength")), 4.5);
    QCOMPARE(gSet.postProcessBorderColor, QColor(4, 5, 6));

    setPinTextLongTextWarning(false);
    QVERIFY(!store->isDefault(QStringLiteral("Pin.Text.longTextWarning")));
    store->setToDefault(QStringLiteral("Pin.Text.longTextWarning"), true);
    QCOMPARE(gSet.pinTextLongTextWarning, true);

    setSystemIgnoreCopyMacros(false);
    QCOMPARE(gSet.systemIgnoreCopyMacros, false);

    // Nothing declares the administrator flag on this platform.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("ConfStorage::set key not found")));
    setSystemRunAsAdmin(true);
    QVERIFY(!store->mConfValues.contains(QStringLiteral("System.Run After Boot.RunAsAdmin")));
}

void TestSettingsRegistry::autoRunWriterLogsAndReachesLifecycle()
{
    m_owners.autoRunValues.clear();
    QTest::ignoreMessage(QtInfoMsg, "Setting run after boot true");
    setSystemAutoRun(true);
    QTest::ignoreMessage(QtInfoMsg, "Setting run after boot false");
    setSystemAutoRun(false);
    QCOMPARE(m_owners.autoRunValues, QList<int>({1, 0}));
    QCOMPARE(gSet.systemRunAfterBoot, false);
}

void TestSettingsRegistry::recorderInterfaceForwardsToTheStore()
{
    auto *store = ConfStorage::instance();
    // The store keeps the recorder's variables bound for the rest of the process.
    static FakeRecorder recorder;
    ZorConfigIO *io = gConfigurationIO;
    recorder.declare(io);
    QCOMPARE(store->get<int>(QStringLiteral("FakeRecorder.record.fps")), 30);
    QVERIFY(store->isDefault(QStringLiteral("FakeRecorder.record.fps")));

    int hookRuns = 0;
    store->setChangeHook(QStringLiteral("FakeRecorder.record.fps"), [&hookRuns](const QString &, const ConfValue *) {
        ++hookRuns;
    });
    io->setInt(QStringLiteral("FakeRecorder.record.fps"), 60);
    io->setBool(QStringLiteral("FakeRecorder.record.showCursor"), false);
    io->setColor(QStringLiteral("FakeRecorder.record.highlight"), QColor(0, 0xff, 0));
    io->setDouble(QStringLiteral("FakeRecorder.record.scale"), 2.0);
    io->setFont(QStringLiteral("FakeRecorder.record.font"), QFont(QStringLiteral("Serif"), 9));
    QCOMPARE(recorder.fps, 60);
    QCOMPARE(recorder.showCursor, false);
    QCOMPARE(recorder.highlight, QColor(0, 0xff, 0));
    QCOMPARE(recorder.scale, 2.0);
    QCOMPARE(recorder.font.family(), QStringLiteral("Serif"));
    QCOMPARE(hookRuns, 1);
    QVERIFY(store->mConfMetas.value(QStringLiteral("FakeRecorder.record.fps")).time.isValid());

    // A second declaration of an existing key keeps the first binding and value.
    int other = 5;
    io->addInt(QStringLiteral("FakeRecorder.record.fps"), &other);
    QCOMPARE(store->get<int>(QStringLiteral("FakeRecorder.record.fps")), 60);
    QCOMPARE(other, 5);
}

void TestSettingsRegistry::recordingRowsCloseTheScreenshotPage()
{
    QCOMPARE(gZorMovieConfigIO, static_cast<ZorConfigIO *>(gConfigurationIO));
    QStringList keys;
    for (KvConf::ConfItem *item : KvConf::KvConfManage::instance()->getConfItemList(QStringLiteral("Screenshot")))
        keys << item->key();
    QCOMPARE(keys.mid(keys.size() - 9),
             QStringList({"ZorMovie.encode.exitRecordAfterEncode", "ZorMovie.record.dontShowRecordingWarning",
                          "EnableHardwareAcceleration", "ZorMovie.playback.mouse.smoothTrack",
                          "Screenshot.Dynamic Screenshot.ZorMovie.record.recordToolbarDisplayType",
                          "ZorMovie.playback.keyboard.maxHistoryCount", "ZorMovie.playback.keyboard.keepTime",
                          "ZorMovie.playback.keyboard.maxContinueChar", "ZorMovie.playback.mouse.simplifyAnimation"}));
    // The rows and the recorder share one member: a write through either shows in the record.
    auto *store = ConfStorage::instance();
    store->set<int>(QStringLiteral("ZorMovie.playback.keyboard.keepTime"), 7);
    QCOMPARE(gZorMovieConfig.keyboardKeepTime, 7);
    gZorMovieConfigIO->setBool(QStringLiteral("EnableHardwareAcceleration"), true);
    QVERIFY(gZorMovieConfig.hardwareAcceleration);
    QVERIFY(store->get<bool>(QStringLiteral("EnableHardwareAcceleration")));
    store->set<int>(QStringLiteral("ZorMovie.playback.keyboard.keepTime"), 3);
    gZorMovieConfigIO->setBool(QStringLiteral("EnableHardwareAcceleration"), false);
}

void TestSettingsRegistry::cursorLabelShowsTheToggleShortcut()
{
    KvConf::ConfItem *item = KvConf::KvConfManage::instance()->getItemByName(
        QStringLiteral("Screenshot"), QStringLiteral("CursorCaptureType"), QString());
    QVERIFY(item && item->labelFunc);
    QCOMPARE(item->labelFunc(), QStringLiteral("Display cursor"));
    int askedId = 0;
    settingsOwners().builtInShortcutText = [&askedId](int id) {
        askedId = id;
        return QStringLiteral("Shift+C");
    };
    QCOMPARE(item->labelFunc(), QStringLiteral("Display cursor (Press Shift+C to toggle)"));
    QCOMPARE(askedId, 19);
    settingsOwners().builtInShortcutText = [](int) { return QString(); };
    QCOMPARE(item->labelFunc(), QStringLiteral("Display cursor"));
    settingsOwners().builtInShortcutText = nullptr;
}

void TestSettingsRegistry::boldLabelsFollowTheExportPageSwitch()
{
    const QString key = QStringLiteral("Export/Import.Export/Import.NonDefaultConfigItemsFontNotBold");
    QVERIFY(changedLabelsBold());
    QVERIFY(KvConf::ConfigItemWidget::isChangedLabelBoldEnabled);
    ConfStorage::instance()->set(key, true);
    QVERIFY(!changedLabelsBold());
    QVERIFY(!KvConf::ConfigItemWidget::isChangedLabelBoldEnabled());
    ConfStorage::instance()->set(key, false);
    QVERIFY(changedLabelsBold());
    QVERIFY(KvConf::ConfigItemWidget::isChangedLabelBoldEnabled());
}

void TestSettingsRegistry::fileAndExportForms()
{
    auto *store = ConfStorage::instance();
    store->set(QStringLiteral("System.Translate.TranslateKey"), QStringLiteral("{\"key\":\"secret\"}"));
    store->set(QStringLiteral("System.Network Proxy.NetworkProxy"), QStringLiteral("{}"));
    store->set(QStringLiteral("Appearance.TrayIcon.color"), QColor(1, 1, 1));
    store->set(QStringLiteral("Save.QuickSave"), QStringLiteral("/tmp/x.png"));
    store->set(QStringLiteral("Save.QuickSave.whenConflict"), 0);
    store->set(QStringLiteral("Save.QuickRecording.enable"), true);
    store->set(QStringLiteral("Save.AutoSave.saveTypes"), 3);
    store->set(QStringLiteral("Save.ManualSave"), QStringLiteral("a.png"));
    store->set(QStringLiteral("System.Update.UpgradeMode"), 2);
    store->set(QStringLiteral("Appearance.ThemeFont"), GetDefaultFontFamily());
    store->set(QStringLiteral("Mouse.Pin.mouseClose"), 4);

    const QJsonObject exported = store->dumpConf(ConfStorage::DumpExport);
    for (const char *localOnly : {"System.Translate.TranslateKey", "System.Network Proxy.NetworkProxy",
                                  "System.Run After Boot", "Appearance.TrayIcon.color", "Save.QuickSave",
                                  "Save.QuickRecording.enable"})
        QVERIFY2(!exported.contains(QString::fromLatin1(localOnly)), localOnly);
    for (const char *shared : {"Save.QuickSave.whenConflict", "Save.AutoSave.saveTypes", "Save.ManualSave"})
        QVERIFY2(exported.contains(QString::fromLatin1(shared)), shared);

    QVERIFY(store->saveToLocalConfFile());
    QFile file(getConfigFilePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject written = QJsonDocument::fromJson(file.readAll()).object();
    for (const char *platform : {"System.Update.UpgradeMode#s.linux", "Appearance.ThemeFont#s.linux",
                                 "Mouse.Pin.mouseClose#s.linux"})
        QVERIFY2(written.contains(QString::fromLatin1(platform)), platform);
    QVERIFY(!written.contains(QStringLiteral("System.Update.UpgradeMode")));
    QVERIFY(written.contains(QStringLiteral("System.Translate.TranslateKey")));

    // The user's service keys are in the file: owner only.
    QCOMPARE(int(QFileInfo(file).permissions() & 0x7077), int(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QCOMPARE(int(QFileInfo(QFileInfo(file).absolutePath()).permissions() & 0x7077),
             int(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
}

ZOR_SETTINGS_TEST_MAIN(TestSettingsRegistry)
#include "test_settingsregistry.moc"
