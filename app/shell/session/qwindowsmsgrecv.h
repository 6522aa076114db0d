#pragma once

// Turns desktop-session events into signals for the application object and
// suspends screen capture while the session cannot be used: logind (sleep,
// the own session's lock and activity) on the system bus, the screen saver
// on the session bus, the portal's appearance setting, and screen changes
// (one signal 5000 ms after the last of a burst). Also keeps the program's
// one-pixel window at the bottom-right corner of the desktop, which shows
// nothing.

#include "zorsystemtheme.h"

#include <QDBusConnection>
#include <QDBusVariant>
#include <QMainWindow>
#include <QTimer>

#include <functional>

class QScreen;
class ScreenCaptureProtection;

// A platform layer that learns of display and appearance changes itself
// publishes one of these as a void pointer in the application object's
// property "GlobalZorHookObjPtr"; the receiver fills in the two calls.
struct ZorAppHookObject {
    std::function<void()> displayChanged;
    std::function<void()> themeChanged;
};

class QWindowsMsgRecv : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr int kDisplayChangeDelayMs = 5000;
    static constexpr const char *kHookObjectProperty = "GlobalZorHookObjPtr";

    static QWindowsMsgRecv *instance();
    static void release();

    // Tests pass their own buses and guard.
    QWindowsMsgRecv(const QDBusConnection &systemBus, const QDBusConnection &sessionBus, ScreenCaptureProtection *guard);
    ~QWindowsMsgRecv() override;

    void initializeNativeWindow();
    bool isNativeWindowReady() const { return m_nativeWindowReady; }
    int systemThemeType() const { return m_systemThemeType; }
    int trayThemeType() const { return m_trayThemeType; }
    // Tests shorten the wait after the last display change.
    void setDisplayChangeDelay(int ms) { m_displayTimer.setInterval(ms); }
    // True when logind or the screen saver is watched.
    bool watchesSession() const { return m_watchesLogind || m_watchesScreenSaver; }

Q_SIGNALS:
    void sigSystemThemeChanged(int systemThemeType);
    void sigSystemTrayThemeChanged(int systemThemeType);
    void sigDisplayChanged();
    void sigSystemSessionUnlocked();
    void sigExplorerStarted();

private Q_SLOTS:
    void onPrepareForSleep(bool start);
    void onSessionLock();
    void onSessionUnlock();
    void onSessionPropertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &invalidated);
    void onScreenSaverActiveChanged(bool active);
    void onPortalSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void watchLogind();
    void watchScreenSaver();
    void watchScreen(QScreen *screen);
    void emitUnlockedLater();
    void bindHookObject();
    void checkTheme();

    QDBusConnection m_systemBus;
    QDBusConnection m_sessionBus;
    ScreenCaptureProtection *m_guard = nullptr;
    QString m_sessionPath;
    bool m_nativeWindowReady = false;
    bool m_watchesLogind = false;
    bool m_watchesScreenSaver = false;
    int m_systemThemeType = SystemThemeNeither;
    int m_trayThemeType = SystemThemeNeither;
    QTimer m_displayTimer;
};
