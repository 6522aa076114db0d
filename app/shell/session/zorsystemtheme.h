#pragma once

// The desktop's appearance as the program sees it: the desktop portal's
// "color-scheme" (1 prefers dark, 2 prefers light); any other value, or no
// portal, counts as neither.

#include <QObject>

#include <functional>

enum SystemThemeType { SystemThemeLight = 0, SystemThemeDark = 1, SystemThemeNeither = 2 };

// The appearance read last; the argument does not change the result. Waits
// for the portal's answer when none came yet.
int getSystemThemeType(bool);
// Sends the portal's read without waiting for it. `lateAnswer` runs on the
// answer when someone took the appearance as neither meanwhile and it is
// not.
void askSystemThemeType(QObject *context, std::function<void()> lateAnswer);
// The appearance without waiting: neither while the read sent is unanswered.
int knownSystemThemeType();
// The SystemThemeType of a portal "color-scheme" value.
int systemThemeFromColorScheme(uint colorScheme);
// Reads the portal again; true when the appearance changed.
bool refreshSystemThemeType();
// Replaces the appearance read from the portal (tests, a portal signal).
void setSystemThemeType(int type);
