#pragma once

// The four editors of the "Save" page: manual save (a file-name template),
// quick save, quick recording and auto save (full path templates with their
// own switches). Every control stores its setting at once.

#include "confwidgetsavecommon.h"

class MultiSelectComboBox;
class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;

namespace KvConf {

// The widgets every save form has; the check boxes and drop-downs an editor
// lacks stay null.
struct SaveForm {
    QWidget *title = nullptr;
    QCheckBox *enable = nullptr;
    QGroupBox *box = nullptr;
    QLineEdit *path = nullptr;
    QLineEdit *preview = nullptr;
    QComboBox *whenConflict = nullptr;
    QPushButton *openFolder = nullptr;
    QPushButton *changeFolder = nullptr;
};

class ConfWidgetManualSave : public ConfWidgetSaveCommon
{
    Q_OBJECT
public:
    ConfWidgetManualSave(ConfItem *item, QWidget *parent);
    static ConfigItemWidget *createConfWidget(ConfItem *item, QWidget *parent);
    void retranslateUi() override;
    void loadConf() override;
    QCheckBox *rememberExtension() const { return mRememberExt; }

private:
    SaveForm mForm;
    QCheckBox *mRememberExt = nullptr;
};

class ConfWidgetQuickSave : public ConfWidgetSaveCommon
{
    Q_OBJECT
public:
    ConfWidgetQuickSave(ConfItem *item, QWidget *parent);
    static ConfigItemWidget *createConfWidget(ConfItem *item, QWidget *parent);
    void retranslateUi() override;
    void loadConf() override;
    QCheckBox *showNotification() const { return mShowNotification; }
    QComboBox *notificationAction() const { return mNotifAction; }
    QComboBox *whenConflict() const { return mForm.whenConflict; }

private:
    SaveForm mForm;
    QCheckBox *mShowNotification = nullptr;
    QComboBox *mNotifAction = nullptr;
};

class ConfWidgetQuickRecording : public ConfWidgetSaveCommon
{
    Q_OBJECT
public:
    ConfWidgetQuickRecording(ConfItem *item, QWidget *parent);
    static ConfigItemWidget *createConfWidget(ConfItem *item, QWidget *parent);
    void initUi();
    void retranslateUi() override;
    void loadConf() override;
    QCheckBox *enableBox() const { return mForm.enable; }

private:
    SaveForm mForm;
};

class ConfWidgetAutoSave : public ConfWidgetSaveCommon
{
    Q_OBJECT
public:
    // Save-type bits, in the drop-down's order.
    enum SaveType { Copy = 1, Pin = 2, Ocr = 4, Translate = 8, Save = 16, LongScreenshot = 32, Screenshot = 64 };

    ConfWidgetAutoSave(ConfItem *item, QWidget *parent);
    static ConfigItemWidget *createConfWidget(ConfItem *item, QWidget *parent);
    void retranslateUi() override;
    void loadConf() override;

    void onCleanupToggled(bool checked);
    void onSaveTypesChanged();

    QCheckBox *enableBox() const { return mForm.enable; }
    QCheckBox *cleanupBox() const { return mCleanup; }
    QSpinBox *cleanupDays() const { return mDays; }
    MultiSelectComboBox *saveTypes() const { return mTypes; }

private:
    bool confirmCleanup();

    SaveForm mForm;
    QCheckBox *mCleanup = nullptr;
    QSpinBox *mDays = nullptr;
    QLabel *mTypesLabel = nullptr;
    MultiSelectComboBox *mTypes = nullptr;
};

} // namespace KvConf
