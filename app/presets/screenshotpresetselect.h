#pragma once

// The dropdown of the custom screenshot window that applies a capture
// preset, reuses the last selected area, saves the current parameters as a
// preset or opens the preset manager. Actions fire without becoming the
// selection; presets become it.

#include "presetshotrect.h"
#include "zw2dropdownselect.h"

class ScreenshotPresetSelect : public ZorWidget2::DropdownSelect
{
    Q_OBJECT
public:
    // Action entries' values, held in the unsigned value in two's complement.
    static constexpr qint64 kLastShotAreaValue = -15;
    static constexpr qint64 kAddPresetValue = -14;
    static constexpr qint64 kManagePresetsValue = -13;

    explicit ScreenshotPresetSelect(QWidget *parent = nullptr);

    void setPresets(const QList<PresetShotRect> &presets, bool lastShotAreaOffered);
    void clearPresetSelection();

Q_SIGNALS:
    void sigLastShotAreaRequested();
    void sigAddPresetRequested();
    void sigManagePresetsRequested();
    void sigPresetSelected(int index);

protected:
    void changeEvent(QEvent *event) override;
    void onPixelRatioChanged() override;

private:
    void onActionTriggered(qulonglong value);
    void onValueChanged(qulonglong value);
    void retranslateUi();
    void updateFixedSize();

    QList<PresetShotRect> m_presets;
    bool m_lastShotAreaOffered = false;
};
