#pragma once

// The right column of the preset manager: the form in which one preset is
// created or edited. It knows whether its content differs from the preset
// it was given (dirty) and whether it may be saved (valid); the manager
// decides what saving, copying and deleting do to the list.

#include "presetcolumn.h"
#include "presetshotrect.h"

class QLabel;
class ScreenshotParameters;

namespace ZorWidget2 {
class Divider;
class PushButton;
class SingleRowInput;
} // namespace ZorWidget2

class ScreenshotPresetForm : public PresetColumn
{
    Q_OBJECT
public:
    enum Mode { New = 0, Edit = 1 };

    explicit ScreenshotPresetForm(QWidget *parent = nullptr);

    void setMode(Mode mode);
    Mode mode() const { return m_mode; }
    void setPreset(const PresetShotRect &preset);
    PresetShotRect preset() const;
    bool isDirty() const { return m_dirty; }
    bool isValid() const { return m_valid; }
    QString headerTitle() const { return m_headerTitle; }

    ZorWidget2::SingleRowInput *titleInput() const { return m_titleInput; }
    ZorWidget2::SingleRowInput *descriptionInput() const { return m_descriptionInput; }
    ScreenshotParameters *parameters() const { return m_parameters; }
    ZorWidget2::PushButton *actionButton() const { return m_actionButton; }
    ZorWidget2::PushButton *copyButton() const { return m_copyButton; }
    ZorWidget2::PushButton *deleteButton() const { return m_deleteButton; }
    QLabel *headerLabel() const { return m_headerLabel; }

    QSize sizeHint() const override;

    static PresetShotRect defaultNewPreset();

Q_SIGNALS:
    void sigCancelRequested();
    void sigSaveRequested(const PresetShotRect &preset);
    void sigCopyRequested();
    void sigDeleteRequested();
    void sigDirtyChanged(bool dirty);
    void sigValidityChanged(bool valid);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void onPixelRatioChanged() override;
    void onThemeChanged() override;
    void retranslateUi() override;
    void restyle() override;

private:
    void onEdited();
    void refreshStates(bool notify);
    void updateHeader();
    void updateButtons();
    void updateMetrics();
    void updatePalette();
    void updateVerticalBudget(int height);
    void placeDividers();

    QWidget *m_header;
    QLabel *m_headerLabel;
    ZorWidget2::PushButton *m_copyButton;
    ZorWidget2::PushButton *m_deleteButton;
    QWidget *m_body;
    QWidget *m_titleRow;
    QWidget *m_titleColumn;
    QWidget *m_descriptionColumn;
    QLabel *m_titleLabel;
    QLabel *m_descriptionLabel;
    ZorWidget2::SingleRowInput *m_titleInput;
    ZorWidget2::SingleRowInput *m_descriptionInput;
    ScreenshotParameters *m_parameters;
    ZorWidget2::Divider *m_upperDivider;
    ZorWidget2::Divider *m_lowerDivider;
    QWidget *m_footer;
    ZorWidget2::PushButton *m_cancelButton;
    ZorWidget2::PushButton *m_actionButton;

    PresetShotRect m_loaded;
    PresetShotRect m_baseline;
    QString m_headerTitle;
    Mode m_mode = Edit;
    bool m_dirty = false;
    bool m_valid = false;
    bool m_silent = false;
    int m_budget = -1;
};
