#pragma once

// The main program's side of the desk bar: whether it exists, its action
// catalogue and settings, and the answers to everything it asks for. What
// runs a script, starts a delayed screenshot or opens the settings window is
// handed in by the program (DesktopBarHost).

#include "zordesktopbar.h"

#include <QList>
#include <QRect>
#include <QString>

#include <functional>

class QObject;
class QWidget;

struct DesktopBarHost
{
    std::function<void(const QString &script)> runScript;
    // Reports a feature of the onboarding catalogue as used.
    std::function<void(int feature)> reportFeature;
    std::function<void(int seconds, const QRect &anchor)> delayedScreenshot;
    std::function<void()> openConfigurationWindow;
    std::function<bool()> isFirstRun;
    // Milliseconds since the epoch (tests replace it).
    std::function<qint64()> now;
};

// The onboarding catalogue's "Floating ball" feature.
constexpr int kFloatingBallFeature = 27;

void setDesktopBarHost(DesktopBarHost host);
DesktopBarHost &desktopBarHost();

void initDesktopBarConfig();
QList<ZorDesktopBar::ActionInfo> getDesktopBarActions();
void createDesktopBar();
void refreshDesktopBarEnabled();
void clearDesktopBarCloseRecord();
void resetDesktopBarConfiguration();
void handleUpgradeForDesktopBar();
void retranslateDesktopBar();
// "Hide for Today" and "Close Permanently" as the set-up carries them out.
void closeDesktopBarToday();
void closeDesktopBarPermanently();
// A screenshot starts or ends.
void desktopBarScreenshotToggled(bool started);
// A window that grabs the screen while it lives opens (running) or goes: the
// desk bar stays off the screen meanwhile, whatever its screenshot rule says.
void desktopBarLastingGrabToggled(const QString &grab, bool running);
// Before the screen is grabbed: waits, at most timeoutMs, until the desk
// bar's windows are off the screen as the grab sees it: unmapped, and under
// a compositor their places painted again.
void waitForDesktopBarUnmapped(int timeoutMs);
// The upgrade prompt open now, or null.
QWidget *desktopBarUpgradePrompt();

// The settings' program variables.
struct DesktopBarSettings
{
    QString alwaysShow;
    QString morePanel;
    QString alwaysHide;
    QString hideProcessList;
    bool hideOnFullscreen = false;
    bool hideOnScreenshot = true;
};
DesktopBarSettings &desktopBarSettings();
