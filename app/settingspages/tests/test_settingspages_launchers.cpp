// The "Edit Button" rows: the annotation toolbar's editor is one window,
// brought forward (and restored) by a second press; the screenshot action
// bar's editor is modal over the settings window.

#include "btnedititemgroupconfigwidget.h"
#include "confactiongroupedit.h"
#include "editbuttonsdialog.h"
#include "settingspagestestsupport.h"

using namespace SettingsPagesTest;

class TestSettingsPagesLaunchers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void markEditorIsOneWindow();
    void shotEditorIsModal();

private:
    QTemporaryDir m_dir;
};

void TestSettingsPagesLaunchers::initTestCase() { declareSettings(m_dir.filePath(QStringLiteral("LocalStorage.data"))); }

void TestSettingsPagesLaunchers::markEditorIsOneWindow()
{
    KvConf::ConfigurationWindow *window = openPage(QStringLiteral("Mark"));
    QVERIFY(window);
    auto *row = rowFor<ConfActionGroupEdit>(window, QStringLiteral("Mark.AdjustmentMarkButtons"));
    QVERIFY(row);
    QCOMPARE(row->button()->text(), QStringLiteral("Edit Button"));
    row->button()->click();
    BtnEditItemGroupConfigWidget *editor = findBtnEditItemGroupConfigWidget();
    QVERIFY(editor);
    QVERIFY(QTest::qWaitForWindowExposed(editor));
    QVERIFY(!editor->parentWidget());
    editor->showMinimized();
    QCoreApplication::processEvents();
    row->button()->click();
    QCOMPARE(findBtnEditItemGroupConfigWidget(), editor);
    int editors = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        editors += qobject_cast<BtnEditItemGroupConfigWidget *>(widget) != nullptr;
    QCOMPARE(editors, 1);
    QVERIFY(!editor->isMinimized());
    QVERIFY(editor->isVisible());
    delete editor;
}

void TestSettingsPagesLaunchers::shotEditorIsModal()
{
    KvConf::ConfigurationWindow *window = openPage(QStringLiteral("Screenshot"));
    QVERIFY(window);
    auto *row = rowFor<ConfActionGroupEdit>(window, QStringLiteral("Screenshot.AdjustmentFunctionButtons"));
    QVERIFY(row);
    bool modal = false;
    zorAnswerNextDialog([&modal](QDialog *dialog) {
        modal = qobject_cast<EditButtonsDialog *>(dialog) && dialog->isModal();
        dialog->reject();
    });
    row->button()->click();
    QVERIFY(modal);
    QVERIFY(!QApplication::activeModalWidget());
}

ZOR_SETTINGS_PAGES_TEST_MAIN(TestSettingsPagesLaunchers)
#include "test_settingspages_launchers.moc"
