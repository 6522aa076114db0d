#pragma once

// The small modal dialogs over pin groups: create a group, confirm the
// removal of a group (optionally moving its pins), confirm clearing a
// group's pins. Widget object names double as style-sheet selectors.

#include <QDialog>

class ColorSelectButton;
class QPoint;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The pixel ratio the group windows size themselves for: the one at the
// cursor, or the ratio a render test asks for (0 clears it).
double pinGroupPixelRatioAt(const QPoint &point);
void setPinGroupPixelRatioForTests(double ratio);

class PinGroupCreateDialog : public QDialog
{
    Q_OBJECT
public:
    // Runs a create dialog; 1 when a group was created (its id in newId).
    // A second call rejects the dialog that is running.
    static int popUp(QWidget *parent, QString *newId);
    static void setPresetColorToButtion(ColorSelectButton *button);
    // The dialog popUp is running, or null.
    static PinGroupCreateDialog *running();

    PinGroupCreateDialog(QWidget *parent, bool showSwitch);

    void createGroup();
    void updateQss();

    QLineEdit *nameEdit() const { return m_name; }
    QCheckBox *colorBox() const { return m_setColor; }
    ColorSelectButton *colorButton() const { return m_color; }
    QCheckBox *switchBox() const { return m_switchNew; }
    QLabel *errorLabel() const { return m_error; }
    QPushButton *createButton() const { return m_create; }
    QString newGroupId() const { return m_newGroupId; }

protected:
    // Not managed by the window manager: the dialog takes the keyboard itself.
    void showEvent(QShowEvent *event) override;

private:
    QLineEdit *m_name = nullptr;
    QCheckBox *m_setColor = nullptr;
    ColorSelectButton *m_color = nullptr;
    QCheckBox *m_switchNew = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_create = nullptr;
    QString m_newGroupId;
};

class RemoveConfirmDialog : public QDialog
{
    Q_OBJECT
public:
    RemoveConfirmDialog(const QString &groupId, QWidget *parent);
    void onRemove();
    void updateQss();

    QCheckBox *moveBox() const { return m_movePin; }
    QComboBox *groupsBox() const { return m_groups; }
    QPushButton *confirmButton() const { return m_confirm; }

private:
    QString m_groupId;
    QCheckBox *m_movePin = nullptr;
    QComboBox *m_groups = nullptr;
    QPushButton *m_confirm = nullptr;
};

class ClearConfirmDialog : public QDialog
{
    Q_OBJECT
public:
    ClearConfirmDialog(const QString &groupId, QWidget *parent);
    void onClear();
    void updateQss();

    QPushButton *clearButton() const { return m_clear; }

private:
    QString m_groupId;
    QPushButton *m_clear = nullptr;
};
