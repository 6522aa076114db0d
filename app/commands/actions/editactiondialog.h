#pragma once

// The editor of one global action: name, script (or a preset), the programs
// in which its hot key is ignored and its tray entry.

#include <QDialog>
#include <QJsonObject>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;

class EditActionDialog : public QDialog
{
    Q_OBJECT
public:
    explicit EditActionDialog(const QJsonObject &conf, QWidget *parent = nullptr);

    QJsonObject getConf() const { return conf; }

    // Shows a validation or script error to the user (tests replace it).
    using ErrorReporter = std::function<void(QWidget *parent, const QString &message)>;
    static void setErrorReporter(ErrorReporter reporter);

    void onApplyAction();
    void onTestScript();

private:
    void buildForm();
    void initPresetMenu();
    void updateIgnoreProgramButtonText();
    bool refuse(const QString &message);

    QJsonObject conf;
    QString ignoreProgramList;
    bool isNew = false;

    QLineEdit *edtName = nullptr;
    QPushButton *btnPreset = nullptr;
    QPushButton *btnTest = nullptr;
    QPlainTextEdit *editScript = nullptr;
    QLabel *lblSysAction = nullptr;
    QLabel *lblDoc = nullptr;
    QPushButton *btnIgnoreProgramList = nullptr;
    QCheckBox *cBoxAddTray = nullptr;
    QPushButton *btnApply = nullptr;
    QPushButton *btnCancel = nullptr;
};
