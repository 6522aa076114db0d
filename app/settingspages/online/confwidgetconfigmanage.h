#pragma once

// The "Export/Import" page: automatic cloud sync on or off, "Sync now" with
// the last result, export of the settings to a ".zorconf" file and import of
// one, and whether changed settings' labels are drawn bold.

#include "configitemwidget.h"

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace KvConf {

class ConfWidgetConfigManage : public ConfigItemWidget
{
    Q_OBJECT
public:
    // Larger import files are refused: a settings file is a few kilobytes.
    static constexpr qint64 kMaxImportBytes = 16 * 1024 * 1024;

    ConfWidgetConfigManage(ConfItem *item, QWidget *parent);
    static ConfigItemWidget *CreatConfWidget(ConfItem *item, QWidget *parent);

    QWidget *getLabelWidget() override { return nullptr; }
    void retranslateUi() override;
    void loadConf() override;

    void onExportConfig();
    void onImportConfig();
    void onSyncStateChanged();
    void onNonDefaultConfigItemsFontNotBoldChanged(int state);

    // Writes the export dump; false when the file could not be written.
    static bool exportTo(const QString &path);
    // Loads a settings file as outside data; false when it was refused.
    static bool importFrom(const QString &path);

    // Where the file dialogs are asked; tests put in their own.
    static std::function<QString(QWidget *parent)> chooseExportPath;
    static std::function<QString(QWidget *parent)> chooseImportPath;

    QPushButton *syncButton() const { return mBtnSync; }
    QLabel *stateLabel() const { return mLblState; }
    QPushButton *exportButton() const { return mBtnExport; }
    QPushButton *importButton() const { return mBtnImport; }

private:
    void showReminderOnce();
    void toast(bool success, const QString &text);

    QCheckBox *mChkSync = nullptr;
    QPushButton *mBtnSync = nullptr;
    QLabel *mLblState = nullptr;
    QPushButton *mBtnExport = nullptr;
    QPushButton *mBtnImport = nullptr;
    QCheckBox *mChkNotBold = nullptr;
};

} // namespace KvConf
