#pragma once

// The desktop's appearance as the program sees it: the desktop portal's
// "color-scheme" (1 prefers dark, 2 prefers light); any other value, or no
// portal, counts as neither.

#include <QObject>

enum SystemThemeType { SystemThemeLight = 0, SystemThemeDark = 1, SystemThemeNeither = 2 };

// The appearance read last; the argument does not change the result.
int getSystemThemeType(bool);
// The SystemThemeType of a portal "color-scheme" value.
int systemThemeFromColorScheme(uint colorScheme);
// Reads the portal again; true when the appearance changed.
bool refreshSystemThemeType();
// Replaces the appearance read from the portal (tests, a portal signal).
void setSystemThemeType(int type);
