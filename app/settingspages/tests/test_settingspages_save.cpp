// The "Save" page's four editors and the variable help window over the real
// store and template expander: suffixes, refused templates, what opening the
// page writes, the save types, the clean-up warning and the bold marker.

#include "confwidgetsave.h"
#include "manualsavevarhelpdialog.h"
#include "settingspagestestsupport.h"
#include "zorcombobox.h"
#include "zordialoganswer.h"
#include "zormsgbox.h"
#include "zorsuffixcombolineedit.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

using namespace SettingsPagesTest;
using KvConf::ManualSaveVarHelpDialog;

namespace {

const QStringList kSaveKeys = {
    "Save.ManualSave",           "Save.ManualSave.rememberLastExt", "Save.QuickSave",
    "Save.QuickSave.showNotification", "Save.QuickSave.notifAction", "Save.QuickSave.whenConflict",
    "Save.QuickRecording",       "Save.QuickRecording.enable",      "Save.QuickRecording.whenConflict",
    "Save.AutoSave",             "Save.AutoSave.enable",            "Save.AutoSave.autoCleanupEnabled",
    "Save.AutoSave.cleanupDays", "Save.AutoSave.whenConflict",      "Save.AutoSave.saveTypes",
};

QList<ManualSaveVarHelpDialog *> helpWindows()
{
    QList<ManualSaveVarHelpDialog *> found;
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *help = qobject_cast<ManualSaveVarHelpDialog *>(window))
            found << help;
    return found;
}

} // namespace

class TestSettingsPagesSave : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void pageFitsTheWindow();
    void init();
    void openingWritesNothing();
    void extensionOfPath_data();
    void extensionOfPath();
    void suffixReplacement_data();
    void suffixReplacement();
    void refusedTemplates_data();
    void refusedTemplates();
    void acceptedTemplateIsStoredAndPreviewed();
    void recordingOffersMp4Only();
    void saveTypes_data();
    void saveTypes();
    void cleanupWarning_data();
    void cleanupWarning();
    void boldGroupBox();
    void oneHelpWindowRowClickCopies();

private:
    template <class Editor> Editor *editor(const QString &key);

    QTemporaryDir m_dir;
    KvConf::ConfigurationWindow *m_window = nullptr;
};

void TestSettingsPagesSave::initTestCase()
{
    declareSettings(m_dir.filePath(QStringLiteral("LocalStorage.data")));
}

void TestSettingsPagesSave::init()
{
    storeClock() = storeClock().addSecs(60);
    m_window = openPage(QStringLiteral("Save"));
    QVERIFY(m_window);
}

template <class Editor> Editor *TestSettingsPagesSave::editor(const QString &key)
{
    return rowFor<Editor>(m_window, key);
}

void TestSettingsPagesSave::openingWritesNothing()
{
    for (const QString &key : kSaveKeys)
        QVERIFY2(changeTime(key).isNull(), qPrintable(key));
    QVERIFY(editor<KvConf::ConfWidgetAutoSave>("Save.AutoSave"));
    QVERIFY(editor<KvConf::ConfWidgetManualSave>("Save.ManualSave"));
    for (const QString &key : kSaveKeys)
        QVERIFY2(changeTime(key).isNull(), qPrintable(key));
}

void TestSettingsPagesSave::extensionOfPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("extension");
    QTest::newRow("upper case") << "/home/u/Shot.PNG" << ".png";
    QTest::newRow("ends in a dot") << "/home/u/a." << "";
    QTest::newRow("no dot") << "/home/u/a" << "";
    QTest::newRow("hidden file") << "/home/u/.hidden" << "";
    QTest::newRow("dot in a folder only") << "/home/u.v/shot" << "";
    QTest::newRow("backslash separator") << "C:\\x.y\\Shot.Jpg" << ".jpg";
}

void TestSettingsPagesSave::extensionOfPath()
{
    QFETCH(QString, path);
    QFETCH(QString, extension);
    auto *quick = editor<KvConf::ConfWidgetQuickSave>("Save.QuickSave");
    QVERIFY(quick);
    QCOMPARE(quick->currentPathExtension(path), extension);
}

void TestSettingsPagesSave::suffixReplacement_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("after");
    QTest::newRow("replaces the extension") << "/tmp/Zorbel_$yyyy-MM-dd_HH-mm-ss$.png" << ".webp"
                                            << "/tmp/Zorbel_$yyyy-MM-dd_HH-mm-ss$.webp";
    QTest::newRow("dot in a folder: appended") << "/tmp/a.b/shot" << ".jpg" << "/tmp/a.b/shot.jpg";
    QTest::newRow("dot right after the separator: appended") << "/tmp/.shot" << ".png" << "/tmp/.shot.png";
}

void TestSettingsPagesSave::suffixReplacement()
{
    QFETCH(QString, before);
    QFETCH(QString, suffix);
    QFETCH(QString, after);
    auto *quick = editor<KvConf::ConfWidgetQuickSave>("Save.QuickSave");
    QVERIFY(quick);
    quick->pathEdit()->setText(before);
    emit quick->pathEdit()->sigSuffixSelected(suffix);
    QCOMPARE(quick->pathEdit()->text(), after);
    QCOMPARE(ConfStorage::instance()->get<QString>("Save.QuickSave"), after);
    ConfStorage::instance()->setToDefault("Save.QuickSave", false);
}

void TestSettingsPagesSave::refusedTemplates_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("slash in a file name") << "Save.ManualSave" << "a/b_$yyyy$.png" << "Invaild char '/'";
    QTest::newRow("unknown variable in a file name") << "Save.ManualSave" << "shot_%nosuchvar%.png" << "";
    QTest::newRow("unknown variable in a path") << "Save.QuickSave" << "/tmp/shot_%nosuchvar%.png" << "";
    QTest::newRow("unclosed variable in a path") << "Save.AutoSave" << "/tmp/shot_$yyyy.png" << "";
    QTest::newRow("no file name in a path") << "Save.QuickSave" << "shot.png" << "Invaild path";
}

// A refused text shows red and leaves the stored template alone, so every
// later save still has a usable one.
void TestSettingsPagesSave::refusedTemplates()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(QString, message);
    auto *row = editor<KvConf::ConfWidgetSaveCommon>(key);
    QVERIFY(row);
    const QString stored = ConfStorage::instance()->get<QString>(key);
    const QDateTime before = changeTime(key);
    row->pathEdit()->setText(text);
    QCOMPARE(ConfStorage::instance()->get<QString>(key), stored);
    QCOMPARE(changeTime(key), before);
    QCOMPARE(row->pathEdit()->styleSheet(), QStringLiteral("color:red"));
    QVERIFY(row->previewEdit()->styleSheet().contains(QStringLiteral("rgb(255, 0, 0)")));
    if (message.isEmpty())
        QVERIFY(!row->previewEdit()->text().isEmpty());
    else
        QCOMPARE(row->previewEdit()->text(), message);
    if (row->openFolderButton())
        QVERIFY(!row->openFolderButton()->isEnabled());
    row->pathEdit()->setText(stored);
    QCOMPARE(row->pathEdit()->styleSheet(), QString());
}

void TestSettingsPagesSave::acceptedTemplateIsStoredAndPreviewed()
{
    auto *quick = editor<KvConf::ConfWidgetQuickSave>("Save.QuickSave");
    QVERIFY(quick);
    const QString path = m_dir.filePath(QStringLiteral("$yyyy$/shot_%width%.png"));
    quick->pathEdit()->setText(path);
    QCOMPARE(ConfStorage::instance()->get<QString>("Save.QuickSave"), path);
    QCOMPARE(changeTime("Save.QuickSave"), storeClock());
    QVERIFY(quick->previewEdit()->text().startsWith(m_dir.path()));
    QVERIFY(!quick->previewEdit()->text().contains(QLatin1Char('$')));
    QVERIFY(quick->openFolderButton()->isEnabled());
    ConfStorage::instance()->setToDefault("Save.QuickSave", false);
}

void TestSettingsPagesSave::recordingOffersMp4Only()
{
    auto *recording = editor<KvConf::ConfWidgetQuickRecording>("Save.QuickRecording");
    auto *quick = editor<KvConf::ConfWidgetQuickSave>("Save.QuickSave");
    QVERIFY(recording && quick);
    const auto suffixes = [](KvConf::ConfWidgetSaveCommon *row) {
        QStringList texts;
        for (int i = 0; i < row->pathEdit()->suffixSelector()->count(); ++i)
            texts << row->pathEdit()->suffixSelector()->itemText(i);
        return texts;
    };
    QCOMPARE(suffixes(recording), QStringList{".mp4"});
    QCOMPARE(suffixes(quick), QStringList({".png", ".bmp", ".jpg", ".webp", ".avif"}));
}

void TestSettingsPagesSave::saveTypes_data()
{
    QTest::addColumn<QList<int>>("checked");
    QTest::addColumn<int>("stored");
    QTest::newRow("copy and screenshot") << QList<int>{0, 6} << (1 | 64);
    QTest::newRow("pin, OCR and long screenshot") << QList<int>{1, 2, 5} << (2 | 4 | 32);
    QTest::newRow("none") << QList<int>{} << 0;
}

void TestSettingsPagesSave::saveTypes()
{
    QFETCH(QList<int>, checked);
    QFETCH(int, stored);
    auto *autoSave = editor<KvConf::ConfWidgetAutoSave>("Save.AutoSave");
    QVERIFY(autoSave);
    for (int i = 0; i < autoSave->saveTypes()->count(); ++i)
        autoSave->saveTypes()->setItemChecked(i, checked.contains(i));
    QCOMPARE(ConfStorage::instance()->get<int>("Save.AutoSave.saveTypes"), stored);
    // A page opened again shows what was stored.
    m_window = openPage(QStringLiteral("Save"));
    autoSave = editor<KvConf::ConfWidgetAutoSave>("Save.AutoSave");
    for (int i = 0; i < autoSave->saveTypes()->count(); ++i) {
        bool on = false;
        QVariant bit;
        autoSave->saveTypes()->getItemData(i, on, bit);
        QCOMPARE(on, checked.contains(i));
    }
    ConfStorage::instance()->setToDefault("Save.AutoSave.saveTypes", false);
}

void TestSettingsPagesSave::cleanupWarning_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("on");
    QTest::newRow("OK") << 1 << true;
    QTest::newRow("Cancel") << 0 << false;
}

void TestSettingsPagesSave::cleanupWarning()
{
    QFETCH(int, button);
    QFETCH(bool, on);
    auto *autoSave = editor<KvConf::ConfWidgetAutoSave>("Save.AutoSave");
    QVERIFY(autoSave);
    autoSave->enableBox()->setChecked(true);
    const int days = ConfStorage::instance()->get<int>("Save.AutoSave.cleanupDays");
    const QString message = answerMsgBoxesDuring(button, [autoSave] { autoSave->cleanupBox()->click(); }).join(QString());
    QVERIFY(message.contains(QStringLiteral("file names matching its template")));
    QVERIFY(!message.contains(QStringLiteral("Images not saved by Zorbel will also be deleted")));
    QCOMPARE(autoSave->cleanupBox()->isChecked(), on);
    QCOMPARE(autoSave->cleanupDays()->isEnabled(), on);
    QCOMPARE(ConfStorage::instance()->get<bool>("Save.AutoSave.autoCleanupEnabled"), on);
    QCOMPARE(ConfStorage::instance()->get<int>("Save.AutoSave.cleanupDays"), days);
    if (on)
        autoSave->cleanupBox()->click();
    QVERIFY(!ConfStorage::instance()->get<bool>("Save.AutoSave.autoCleanupEnabled"));
    autoSave->enableBox()->setChecked(false);
}

void TestSettingsPagesSave::boldGroupBox()
{
    auto *quick = editor<KvConf::ConfWidgetQuickSave>("Save.QuickSave");
    QVERIFY(quick);
    ConfStorage::instance()->setToDefault("Save.QuickSave.notifAction", false);
    quick->refreshLabelState();
    QCOMPARE(quick->groupBox()->styleSheet(), QString());
    quick->notificationAction()->setCurrentIndex(2);
    QCOMPARE(ConfStorage::instance()->get<int>("Save.QuickSave.notifAction"), 2);
    QCOMPARE(quick->groupBox()->styleSheet(), QStringLiteral("QGroupBox { font: bold; }"));
    // Bold whatever the window's option for changed labels says.
    gSet.nonDefaultConfigItemsFontNotBold = true;
    quick->refreshLabelState();
    QCOMPARE(quick->groupBox()->styleSheet(), QStringLiteral("QGroupBox { font: bold; }"));
    gSet.nonDefaultConfigItemsFontNotBold = false;
    ConfStorage::instance()->setToDefault("Save.QuickSave.notifAction", false);
    quick->refreshLabelState();
    QCOMPARE(quick->groupBox()->styleSheet(), QString());
}

void TestSettingsPagesSave::oneHelpWindowRowClickCopies()
{
    for (const QString &key : {QStringLiteral("Save.ManualSave"), QStringLiteral("Save.AutoSave")}) {
        auto *row = editor<KvConf::ConfWidgetSaveCommon>(key);
        QVERIFY(row);
        auto *link = row->findChild<QLabel *>(QStringLiteral("variableReferenceLink"));
        QVERIFY(link);
        emit link->linkActivated(QStringLiteral("varHelp"));
        QCoreApplication::processEvents();
    }
    QCOMPARE(helpWindows().size(), 1);
    ManualSaveVarHelpDialog *help = helpWindows().first();
    QVERIFY(help->isVisible());
    const QList<QFrame *> rows = help->findChildren<QFrame *>(QStringLiteral("manualSaveVarRow"));
    QCOMPARE(rows.size(), 15);
    auto *desc = rows.at(1)->findChild<QLabel *>(QStringLiteral("manualSaveVarDesc"));
    QCOMPARE(desc->text(), QStringLiteral("Current window title"));
    QApplication::clipboard()->setText(QStringLiteral("old"));
    QTest::mouseClick(desc, Qt::RightButton);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("old"));
    QTest::mouseClick(desc, Qt::LeftButton);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("%title%"));
    auto *name = rows.first()->findChild<QLabel *>(QStringLiteral("manualSaveVarName"));
    QVERIFY(name->text().contains(QStringLiteral("$yyyy-MM-dd_HH-mm-ss$")));
    help->close();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(helpWindows().isEmpty());
}

// The settings window opens 900 pixels wide: the page must not need more.
void TestSettingsPagesSave::pageFitsTheWindow()
{
    KvConf::ConfigurationWindow *window = openPage(QStringLiteral("Save"));
    QVERIFY(window);
    QCoreApplication::processEvents();
    QVERIFY2(window->minimumSizeHint().width() <= 900, qPrintable(QString::number(window->minimumSizeHint().width())));
}

ZOR_SETTINGS_PAGES_TEST_MAIN(TestSettingsPagesSave)

#include "test_settingspages_save.moc"
