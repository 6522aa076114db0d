#pragma once

// The custom screenshot window's last parameters in the INI file
// "CustomScreenshot.int" of the Config folder.

#include "presetshotrect.h"

class QSettings;

class CustomScreenshotSettings
{
public:
    static QString filePath();
    static PresetShotRect load();
    static PresetShotRect load(QSettings &settings);
    static void save(const PresetShotRect &parameters);
    static void save(QSettings &settings, const PresetShotRect &parameters);
};
