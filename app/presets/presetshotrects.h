#pragma once

// The stored list of capture presets: one JSON array under the setting
// "PresetShotRects.List", shared by every instance of this stateless front,
// with the built-in list of the operating region as its default and a
// one-time import of the older custom screenshot window's presets.

#include "presetshotrect.h"

#include <QList>

class PresetShotRects
{
public:
    PresetShotRects();

    // Declares the setting once per process, before the settings file loads.
    static void initialize();
    // Imports the "PresetArea" lines of "CustomScreenshot.int" once, after
    // the settings file has loaded.
    static void migrateLegacyConfig();

    QList<PresetShotRect> getRects() const;
    void setRects(const QList<PresetShotRect> &rects);
    void restoreDefaults();

    static constexpr const char *kConfKey = "PresetShotRects.List";
};

// Parses one legacy line ("--name=Icon --size=128,128"); false with the
// parser's error text when it is not one.
bool ParseLegacyPresetLine(const QString &line, PresetShotRect *preset, QString *error);
