#pragma once

// The compact editor of one capture preset's parameters: a fixed size with
// its locked aspect ratio, a fixed position and the delay. It reports every
// user change and stays silent while parameters are put into it.

#include "presetshotrect.h"
#include "zw2basewidget.h"

class QLabel;
class QHBoxLayout;
class QVBoxLayout;

namespace ZorWidget2 {
class Divider;
class DropdownSelect;
class IconButton;
class NumberInput;
class SwitchToggle;
} // namespace ZorWidget2

class ScreenshotParameters : public ZorWidget2::BaseWidget
{
    Q_OBJECT
public:
    explicit ScreenshotParameters(QWidget *parent = nullptr);

    PresetShotRect parameters() const;
    void setParameters(const PresetShotRect &parameters);
    int selectedDelayMs() const;
    void setDelayVisible(bool visible);
    bool isDelayVisible() const { return m_delayVisible; }

    QSize sizeHint() const override;
    int preferredHeight() const;
    double designHeight() const;

    void setSizeInputsEnabled(bool enabled);
    void setPositionInputsEnabled(bool enabled);

    static QString delayTitle(int delayMs);

Q_SIGNALS:
    void sigParametersChanged(const PresetShotRect &parameters);

private Q_SLOTS:
    void onSizeEnabledChanged(bool enabled);
    void onPositionEnabledChanged(bool enabled);
    void onRatioLockChanged(bool locked);
    void onWidthChanged(double width);
    void onHeightChanged(double height);
    void onSwapSizeClicked();
    void onValueChanged();

protected:
    void changeEvent(QEvent *event) override;
    void onPixelRatioChanged() override;
    void onThemeChanged() override;

private:
    QWidget *createRow(QWidget *parent, QLabel *label, const QList<QWidget *> &controls);
    void retranslateUi();
    void updateLabels();
    void updateMetrics();
    void updateLabelPalettes();
    void rebuildDelayItems(int delayMs);
    void emitParametersChanged();
    int titleRowHeight() const;

    QVBoxLayout *m_layout = nullptr;
    QWidget *m_sizeCard = nullptr;
    QWidget *m_positionCard = nullptr;
    QWidget *m_dividerBlock1 = nullptr;
    QWidget *m_dividerBlock2 = nullptr;
    ZorWidget2::Divider *m_divider1 = nullptr;
    ZorWidget2::Divider *m_divider2 = nullptr;
    QWidget *m_sizeSwitchRow = nullptr;
    QWidget *m_sizeInputRow = nullptr;
    QWidget *m_ratioRow = nullptr;
    QWidget *m_positionSwitchRow = nullptr;
    QWidget *m_positionInputRow = nullptr;
    QWidget *m_delayRow = nullptr;
    QLabel *m_sizeTitle = nullptr;
    QLabel *m_sizeLabel = nullptr;
    QLabel *m_ratioLabel = nullptr;
    QLabel *m_positionTitle = nullptr;
    QLabel *m_positionLabel = nullptr;
    QLabel *m_commaLabel = nullptr;
    QLabel *m_delayTitle = nullptr;
    ZorWidget2::SwitchToggle *m_sizeSwitch = nullptr;
    ZorWidget2::SwitchToggle *m_ratioSwitch = nullptr;
    ZorWidget2::SwitchToggle *m_positionSwitch = nullptr;
    ZorWidget2::NumberInput *m_widthInput = nullptr;
    ZorWidget2::NumberInput *m_heightInput = nullptr;
    ZorWidget2::NumberInput *m_xInput = nullptr;
    ZorWidget2::NumberInput *m_yInput = nullptr;
    ZorWidget2::IconButton *m_swapButton = nullptr;
    ZorWidget2::DropdownSelect *m_delaySelect = nullptr;

    PresetShotRect m_record;
    double m_lockedRatio = 1.0;
    bool m_delayVisible = true;
    bool m_updating = false;
};
