#include "editactiondialog.h"

#include "confstorage.h"
#include "zoractionapproval.h"
#include "zorbelaction.h"
#include "zorbelscript.h"
#include "zormetadataclass.h"
#include "zormsgbox.h"
#include "zorplaintextbox.h"
#include "zorstyletheme.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

void showErrorBox(QWidget *parent, const QString &message)
{
    ZorMsgBox::critical(parent, EditActionDialog::tr("Error"), message);
}

EditActionDialog::ErrorReporter &errorReporter()
{
    static EditActionDialog::ErrorReporter reporter = showErrorBox;
    return reporter;
}

QLabel *styledLabel(const QString &text, const char *property, const char *name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setProperty(property, QStringLiteral("1"));
    return label;
}

QString scriptDocumentationUrl()
{
    const QUrl site = QUrl::fromUserInput(ZorMetaDataClass::instance()->website);
    return QStringLiteral("https://%1/docs/configuration/script").arg(site.host());
}

} // namespace

void EditActionDialog::setErrorReporter(ErrorReporter reporter)
{
    errorReporter() = reporter ? std::move(reporter) : ErrorReporter(showErrorBox);
}

EditActionDialog::EditActionDialog(const QJsonObject &record, QWidget *parent)
    : QDialog(parent), conf(record), isNew(record.isEmpty())
{
    buildForm();
    lblSysAction->hide();
    setWindowModality(Qt::WindowModal);
    connect(btnTest, &QPushButton::clicked, this, &EditActionDialog::onTestScript);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnApply, &QPushButton::clicked, this, &EditActionDialog::onApplyAction);
    initPresetMenu();
    ignoreProgramList = ZorbelActionConf::ignoreProgramList(conf);
    if (!isNew) {
        edtName->setText(ZorbelActionConf::title(conf));
        edtName->setEnabled(false); // the title is part of the settings key
        editScript->setPlainText(ZorbelActionConf::script(conf));
        cBoxAddTray->setChecked(ZorbelActionConf::showOnTray(conf));
        if (ZorbelActionConf::isSystemAction(conf)) {
            editScript->setEnabled(false);
            btnPreset->hide();
            lblSysAction->show();
        }
    }
    updateIgnoreProgramButtonText();
    ZorStyleTheme::instance()->followTheme(lblDoc, [this] {
        ZorStyleTheme *theme = ZorStyleTheme::instance();
        lblDoc->setText(QStringLiteral("<a style=\"color: %1;text-decoration: none;\" href=\"%2\">%3</a>")
                            .arg(theme->color(theme->ColorMainText).name(), scriptDocumentationUrl(), tr("Documentation")));
    });
}

void EditActionDialog::buildForm()
{
    setWindowTitle(tr("Edit Action"));
    resize(624, 460);
    auto *outer = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    outer->addLayout(grid);

    grid->addWidget(styledLabel(tr("Action Name:"), "ConfigItemWidgetLabel", "label", this), 0, 0, 1, 2);
    btnPreset = new QPushButton(tr("Preset"), this);
    btnPreset->setObjectName(QStringLiteral("btnPreset"));
    grid->addWidget(btnPreset, 0, 2, 1, 1);
    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    grid->addWidget(edtName, 1, 0, 1, 3);

    auto *scriptRow = new QHBoxLayout;
    scriptRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    auto *scriptLabel = new QLabel(tr("Script"), this);
    scriptLabel->setObjectName(QStringLiteral("label_2"));
    lblDoc = new QLabel(this);
    lblDoc->setObjectName(QStringLiteral("lblDoc"));
    lblDoc->setOpenExternalLinks(true);
    scriptRow->addWidget(scriptLabel);
    scriptRow->addStretch();
    scriptRow->addWidget(lblDoc);
    grid->addLayout(scriptRow, 2, 0, 1, 2);
    btnTest = new QPushButton(tr("Test Script"), this);
    btnTest->setObjectName(QStringLiteral("btnTest"));
    grid->addWidget(btnTest, 2, 2, 1, 1);
    editScript = new ZorPlainTextLinesBox(this);
    editScript->setObjectName(QStringLiteral("editScript"));
    editScript->setMinimumHeight(150);
    grid->addWidget(editScript, 3, 0, 1, 3);
    lblSysAction = styledLabel(tr("* The system's built-in actions do not support modifying names and scripts."),
                               "ConfigItemWidgetTipsLabel", "lblSysAction", this);
    grid->addWidget(lblSysAction, 4, 0, 1, 3);
    grid->addWidget(styledLabel(tr("Ignore Program List"), "ConfigItemWidgetLabel", "label_3", this), 5, 0, 1, 3);
    btnIgnoreProgramList = new QPushButton(tr("Select ignored programs..."), this);
    btnIgnoreProgramList->setObjectName(QStringLiteral("btnIgnoreProgramList"));
    grid->addWidget(btnIgnoreProgramList, 6, 0, 1, 3);
    cBoxAddTray = new QCheckBox(tr("Add to tray menu"), this);
    cBoxAddTray->setObjectName(QStringLiteral("cBoxAddTray"));
    grid->addWidget(cBoxAddTray, 8, 0, 1, 3);

    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    buttons->addStretch();
    btnApply = new QPushButton(tr("Apply"), this);
    btnApply->setObjectName(QStringLiteral("btnApply"));
    btnCancel = new QPushButton(tr("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnApply);
    buttons->addWidget(btnCancel);
    outer->addLayout(buttons);
}

void EditActionDialog::initPresetMenu()
{
    auto *menu = new QMenu(this);
    QMenu *screenshotMenu = nullptr;
    for (const ZorbelScriptPreset *row = ZorbelScript::ZorbelPresetList; row->name; ++row) {
        const QString text = QCoreApplication::translate("QObject", row->name);
        QMenu *target = menu;
        if (QByteArray(row->name).startsWith("Screenshot and")) {
            if (!screenshotMenu) {
                screenshotMenu = menu->addMenu(tr("Screenshot and..."));
                screenshotMenu->setStyleSheet(QStringLiteral("QMenu { margin-left: 12px; }"));
            }
            target = screenshotMenu;
        }
        const QString script = QString::fromUtf8(row->script);
        target->addAction(text, this, [this, text, script] {
            editScript->setPlainText(script);
            edtName->setText(text);
        });
    }
    btnPreset->setMenu(menu);
}

void EditActionDialog::updateIgnoreProgramButtonText()
{
    const QStringList parts = ignoreProgramList.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (parts.isEmpty()) {
        btnIgnoreProgramList->setText(tr("Select ignored programs..."));
        btnIgnoreProgramList->setToolTip(QString());
    } else {
        btnIgnoreProgramList->setText(tr("%1 ignored programs selected").arg(parts.size()));
        btnIgnoreProgramList->setToolTip(ignoreProgramList);
    }
}

bool EditActionDialog::refuse(const QString &message)
{
    errorReporter()(this, message);
    return false;
}

void EditActionDialog::onApplyAction()
{
    const QString name = edtName->text();
    if (name.isEmpty()) {
        refuse(tr("Action name can not be empty"));
        return;
    }
    // The settings file reads "#" in a key as the start of a platform suffix.
    if (isNew && name.contains(QLatin1Char('#'))) {
        refuse(tr("Action name can not contain \"#\""));
        return;
    }
    if (editScript->toPlainText().isEmpty()) {
        refuse(tr("Script can not be empty"));
        return;
    }
    if (isNew)
        ZorbelActionConf::setTitle(conf, name);
    if (!ZorbelActionConf::isSystemAction(conf))
        ZorbelActionConf::setScript(conf, editScript->toPlainText());
    conf.insert(QStringLiteral("ignoreProgramList"), ignoreProgramList);
    ZorbelActionConf::setShowOnTray(conf, cBoxAddTray->isChecked());
    if (isNew && ConfStorage::instance()->mConfValues.contains(ZorbelActionConf::getConfName(conf))) {
        refuse(tr("Action name already exists"));
        return;
    }
    // What the user wrote here runs without asking.
    ZorActionApproval::approve(conf);
    accept();
}

void EditActionDialog::onTestScript()
{
    const ZorScriptResult result = ZorbelScript::instance()->runScript(editScript->toPlainText());
    if (result.isError())
        errorReporter()(this, tr("Script execution error:") + QLatin1Char('\n') + result.toString());
}
