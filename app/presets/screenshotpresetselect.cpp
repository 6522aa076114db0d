#include "screenshotpresetselect.h"

#include <QEvent>

#include <cmath>

ScreenshotPresetSelect::ScreenshotPresetSelect(QWidget *parent)
    : DropdownSelect(Single, parent)
{
    setObjectName(QStringLiteral("customScreenshotPresetSelect"));
    connect(this, &DropdownSelect::sigActionTriggered, this, &ScreenshotPresetSelect::onActionTriggered);
    connect(this, &DropdownSelect::sigValueChanged, this, &ScreenshotPresetSelect::onValueChanged);
    retranslateUi();
    setPresets({}, false);
    updateFixedSize();
}

void ScreenshotPresetSelect::setPresets(const QList<PresetShotRect> &presets, bool lastShotAreaOffered)
{
    m_presets = presets;
    m_lastShotAreaOffered = lastShotAreaOffered;
    const bool wasBlocked = blockSignals(true);
    clearItems();
    auto action = [this](const QString &text, qint64 value) {
        ZorWidget2::DropdownItem item;
        item.text = text;
        item.value = quint64(value);
        item.kind = ZorWidget2::DropdownItem::Action;
        addItem(item);
    };
    if (lastShotAreaOffered)
        action(tr("Last Screenshot Area"), kLastShotAreaValue);
    action(tr("Add to preset list"), kAddPresetValue);
    action(tr("Manage preset list"), kManagePresetsValue);
    if (!presets.isEmpty()) {
        ZorWidget2::DropdownItem separator;
        separator.kind = ZorWidget2::DropdownItem::Separator;
        addItem(separator);
    }
    for (int i = 0; i < presets.size(); ++i) {
        ZorWidget2::DropdownItem item;
        item.text = presets.at(i).displayName();
        item.description = presets.at(i).displayDescription().trimmed();
        item.value = quint64(i) + 1;
        addItem(item);
    }
    setValue(0);
    blockSignals(wasBlocked);
}

void ScreenshotPresetSelect::clearPresetSelection()
{
    setValue(0);
}

void ScreenshotPresetSelect::onActionTriggered(qulonglong value)
{
    switch (qint64(value)) {
    case kLastShotAreaValue:
        Q_EMIT sigLastShotAreaRequested();
        break;
    case kAddPresetValue:
        Q_EMIT sigAddPresetRequested();
        break;
    case kManagePresetsValue:
        Q_EMIT sigManagePresetsRequested();
        break;
    default:
        break;
    }
}

void ScreenshotPresetSelect::onValueChanged(qulonglong value)
{
    if (value >= 1 && value <= qulonglong(m_presets.size()))
        Q_EMIT sigPresetSelected(int(value - 1));
}

void ScreenshotPresetSelect::retranslateUi()
{
    setAccessibleName(tr("Screenshot preset"));
    setEmptyTitle(tr("Presets..."));
}

void ScreenshotPresetSelect::updateFixedSize()
{
    const double r = PixelRatio();
    setFixedSize(int(std::round(120 * r)), int(std::round(24 * r)));
}

void ScreenshotPresetSelect::changeEvent(QEvent *event)
{
    DropdownSelect::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi();
        setPresets(m_presets, m_lastShotAreaOffered);
    }
}

void ScreenshotPresetSelect::onPixelRatioChanged()
{
    DropdownSelect::onPixelRatioChanged();
    updateFixedSize();
}
