#pragma once

// "Manage Presets": the list of capture presets on the left, the edit form
// on the right. Every change is stored at once; unsaved edits in the form
// pin the list's selection and are dropped on close.

#include "presetshotrects.h"
#include "zw2basewindow.h"

class PresetListPanel;
class ScreenshotPresetForm;

namespace ZorWidget2 {
class Divider;
class WindowTitleBar;
} // namespace ZorWidget2

// Lays the list panel and the form side by side, with the divider laid over
// the seam rather than taking room in the layout.
class PresetManagerContent : public QWidget
{
public:
    PresetManagerContent(QWidget *panel, ZorWidget2::Divider *divider, QWidget *form, QWidget *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeDivider();

    QWidget *m_panel;
    ZorWidget2::Divider *m_divider;
};

class CustomPresetDialog : public ZorWidget2::BaseWindow
{
    Q_OBJECT
public:
    explicit CustomPresetDialog(QWidget *parent = nullptr);

    void startCreating(const PresetShotRect &preset);
    bool hasChanges() const { return m_hasChanges; }

    PresetListPanel *listPanel() const { return m_panel; }
    ScreenshotPresetForm *form() const { return m_form; }
    int currentIndex() const { return m_currentIndex; }

    // Asks before the built-in list comes back; a test answers in its place.
    using RestoreQuestion = std::function<bool(QWidget *parent)>;
    static void setRestoreQuestion(RestoreQuestion question);

Q_SIGNALS:
    void sigPresetsChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void enterEditMode(int row);
    void onNewRequested();
    void reloadPresets();
    void onCurrentIndexChanged(int row);
    void onSaveRequested(const PresetShotRect &preset);
    void onCopyRequested();
    void onDeleteRequested();
    void onPresetsReordered(const QList<PresetShotRect> &presets);
    void onRestoreDefaultsRequested();
    void storePresets();
    void setPanelIndex(int row);
    void scheduleResizeToContent();
    void resizeToContent();
    void retranslateWindow();

    ZorWidget2::WindowTitleBar *m_titleBar;
    PresetListPanel *m_panel;
    ZorWidget2::Divider *m_divider;
    ScreenshotPresetForm *m_form;
    PresetManagerContent *m_content;
    PresetShotRects m_store;
    QList<PresetShotRect> m_presets;
    int m_currentIndex = -1;
    bool m_resizePending = false;
    bool m_hasChanges = false;
    bool m_indexGuard = false;
};
