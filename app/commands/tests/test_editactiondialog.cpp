// The action editor: validation, what it writes back, its preset menu, and
// how it looks.

#include "confstorage.h"
#include "editactiondialog.h"
#include "zoractionapproval.h"
#include "zorbelaction.h"
#include "zorlocalstorage.h"
#include "zorpasteroads.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QJsonObject systemRecord()
{
    return QJsonObject{{"title", "Screenshot"}, {"script", "zorbel.screenShotAndEdit()"}, {"type", 256},
                       {"shortCut", "Meta+1"}, {"showOnTray", true}, {"isSystemAction", true}, {"index", 0}};
}

void render(QWidget *widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QDir::currentPath());
    QDir().mkpath(folder);
    widget->show();
    QVERIFY(widget->grab().save(folder + QLatin1Char('/') + name));
}

} // namespace

class TestEditActionDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void validation_data();
    void validation();
    void existingActionKeepsItsTitle();
    void systemActionKeepsItsScript();
    void presetMenu();
    void ignoreListButtonCountsPrograms();
    void testButtonShowsScriptErrors();
    void pastedMarksStayFew_data();
    void pastedMarksStayFew();
    void renders();

private:
    QTemporaryDir m_dir;
    QJsonObject m_taken;
    QStringList m_errors;
};

void TestEditActionDialog::initTestCase()
{
    LocalStorage.init(m_dir.filePath("LocalStorage.data"));
    ConfStorage::instance()->addConf("Action.Taken", &m_taken);
}

void TestEditActionDialog::init()
{
    m_errors.clear();
    EditActionDialog::setErrorReporter([this](QWidget *, const QString &message) { m_errors << message; });
}

void TestEditActionDialog::validation_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("error");
    QTest::newRow("empty name") << "" << "1" << "Action name can not be empty";
    QTest::newRow("empty script") << "Mine" << "" << "Script can not be empty";
    QTest::newRow("taken name") << "Taken" << "1" << "Action name already exists";
    QTest::newRow("other case is another key") << "taken" << "1" << "";
    QTest::newRow("platform suffix mark") << "Mine#s.linux" << "1" << "Action name can not contain \"#\"";
    QTest::newRow("fine") << "Mine" << "zorbel.closeAllPin()" << "";
}

void TestEditActionDialog::validation()
{
    QFETCH(QString, name);
    QFETCH(QString, script);
    QFETCH(QString, error);
    EditActionDialog dialog{QJsonObject()};
    dialog.findChild<QLineEdit *>("edtName")->setText(name);
    dialog.findChild<QPlainTextEdit *>("editScript")->setPlainText(script);
    dialog.findChild<QCheckBox *>("cBoxAddTray")->setChecked(true);
    dialog.onApplyAction();
    if (!error.isEmpty()) {
        QCOMPARE(m_errors, QStringList{error});
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        return;
    }
    QVERIFY(m_errors.isEmpty());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const QJsonObject conf = dialog.getConf();
    QCOMPARE(ZorbelActionConf::title(conf), name);
    QCOMPARE(ZorbelActionConf::script(conf), script);
    QCOMPARE(ZorbelActionConf::type(conf), 256);
    QVERIFY(ZorbelActionConf::showOnTray(conf));
    QVERIFY(ZorActionApproval::isApproved(conf));
}

void TestEditActionDialog::existingActionKeepsItsTitle()
{
    QJsonObject record{{"title", "Mine"}, {"script", "a"}, {"type", 257}};
    EditActionDialog dialog(record);
    auto *name = dialog.findChild<QLineEdit *>("edtName");
    QVERIFY(!name->isEnabled());
    name->setText("Other");
    dialog.findChild<QPlainTextEdit *>("editScript")->setPlainText("b");
    dialog.onApplyAction();
    QCOMPARE(ZorbelActionConf::title(dialog.getConf()), QStringLiteral("Mine"));
    QCOMPARE(ZorbelActionConf::script(dialog.getConf()), QStringLiteral("b"));
    QCOMPARE(ZorbelActionConf::type(dialog.getConf()), 256);
}

void TestEditActionDialog::systemActionKeepsItsScript()
{
    EditActionDialog dialog(systemRecord());
    QVERIFY(!dialog.findChild<QPlainTextEdit *>("editScript")->isEnabled());
    QVERIFY(dialog.findChild<QPushButton *>("btnPreset")->isHidden());
    QVERIFY(!dialog.findChild<QLabel *>("lblSysAction")->isHidden());
    dialog.findChild<QPlainTextEdit *>("editScript")->setPlainText("changed");
    dialog.findChild<QCheckBox *>("cBoxAddTray")->setChecked(false);
    dialog.onApplyAction();
    QCOMPARE(ZorbelActionConf::script(dialog.getConf()), QStringLiteral("zorbel.screenShotAndEdit()"));
    QVERIFY(!ZorbelActionConf::showOnTray(dialog.getConf()));
}

void TestEditActionDialog::presetMenu()
{
    EditActionDialog dialog{QJsonObject()};
    QMenu *menu = dialog.findChild<QPushButton *>("btnPreset")->menu();
    QVERIFY(menu);
    const QList<QAction *> top = menu->actions();
    QCOMPARE(top.size(), 25);
    QCOMPARE(top.at(0)->text(), QStringLiteral("Screenshot"));
    QCOMPARE(top.at(1)->text(), QStringLiteral("Custom screenshot"));
    QVERIFY(top.at(2)->menu());
    QCOMPARE(top.at(2)->menu()->actions().size(), 10);
    QCOMPARE(top.at(3)->text(), QStringLiteral("Pin"));

    top.at(2)->menu()->actions().at(1)->trigger(); // "Screenshot and pin"
    QCOMPARE(dialog.findChild<QLineEdit *>("edtName")->text(), QStringLiteral("Screenshot and pin"));
    QCOMPARE(dialog.findChild<QPlainTextEdit *>("editScript")->toPlainText(),
             QStringLiteral("zorbel.screenShot(ShotAction.Pin)"));
}

void TestEditActionDialog::ignoreListButtonCountsPrograms()
{
    EditActionDialog dialog(QJsonObject{{"title", "Mine"}, {"script", "1"}, {"ignoreProgramList", "gimp,,krita,"}});
    auto *button = dialog.findChild<QPushButton *>("btnIgnoreProgramList");
    QCOMPARE(button->text(), QStringLiteral("2 ignored programs selected"));
    QCOMPARE(button->toolTip(), QStringLiteral("gimp,,krita,"));
    EditActionDialog empty{QJsonObject()};
    QCOMPARE(empty.findChild<QPushButton *>("btnIgnoreProgramList")->text(), QStringLiteral("Select ignored programs..."));
}

void TestEditActionDialog::testButtonShowsScriptErrors()
{
    EditActionDialog dialog{QJsonObject()};
    auto *script = dialog.findChild<QPlainTextEdit *>("editScript");
    script->setPlainText("1 + 1");
    dialog.onTestScript();
    QVERIFY(m_errors.isEmpty());
    script->setPlainText("1 +");
    dialog.onTestScript();
    QCOMPARE(m_errors.size(), 1);
    QVERIFY(m_errors.first().startsWith("Script execution error:\nSyntaxError"));
}

void TestEditActionDialog::pastedMarksStayFew_data()
{
    zorAddPastedMarkRows();
}

// Another program's text pasted or dropped into the script box shows within
// the layout's time, few marks on each character.
void TestEditActionDialog::pastedMarksStayFew()
{
    QFETCH(QString, text);
    QFETCH(QString, road);
    EditActionDialog dialog{QJsonObject()};
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const ZorPastedMarks pasted =
        zorPasteMarks(dialog.findChild<QPlainTextEdit *>("editScript"), road, text, QStringLiteral("the script box"));
    if (!pasted.missing.isEmpty())
        QSKIP(qPrintable(pasted.missing));
    QVERIFY2(pasted.fault.isEmpty(), qPrintable(pasted.fault));
}

void TestEditActionDialog::renders()
{
    EditActionDialog created{QJsonObject()};
    created.findChild<QLineEdit *>("edtName")->setText("Pin my clipboard");
    created.findChild<QPlainTextEdit *>("editScript")->setPlainText("zorbel.pinFromClipBoard()");
    render(&created, "editactiondialog_new.png");
    EditActionDialog system(systemRecord());
    render(&system, "editactiondialog_system.png");
}

QTEST_MAIN(TestEditActionDialog)
#include "test_editactiondialog.moc"
