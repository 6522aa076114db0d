#pragma once

// The declaring routines of the settings pages, in the order start-up runs them.

void InitPinSystemConf();
void InitAccoutConf();
void InitAppearanceConf();
void InitScreenshotConf();
// Hands the settings interface to the recorder library, which declares its own.
void InitScreenRecordConf();
void InitPinConf();
void InitTextPinConf();
void InitSaveConf();
void InitMarkConf();
void InitShortcutPages();
void InitGlobalMouseConf();
void InitExportAndAboutPages();
void InitPostImageProcessConf();

// Icon scale of the toolbar icon size: 0 small, 1 medium, 2 large.
double iconSizeScaleFor(int toolBarIconSize);
void applyToolBarIconSize();
