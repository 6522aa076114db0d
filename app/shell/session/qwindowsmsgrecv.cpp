#include "qwindowsmsgrecv.h"

#include "screencaptureprotection.h"
#include "zorinputshape.h"
#include "zorwindowfocus.h"
#include "zorwindowlevel.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include <unistd.h>

namespace {

QWindowsMsgRecv *gReceiver = nullptr;

const QString kLogindService = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");
const QString kLogindManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kLogindSession = QStringLiteral("org.freedesktop.login1.Session");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kScreenSaver = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kPortalSettings = QStringLiteral("org.freedesktop.portal.Settings");
constexpr int kCallTimeoutMs = 1000;

} // namespace

QWindowsMsgRecv *QWindowsMsgRecv::instance()
{
    if (!gReceiver)
        gReceiver = new QWindowsMsgRecv(QDBusConnection::systemBus(), QDBusConnection::sessionBus(),
            ScreenCaptureProtection::instance());
    return gReceiver;
}

void QWindowsMsgRecv::release()
{
    delete gReceiver;
    gReceiver = nullptr;
}

QWindowsMsgRecv::QWindowsMsgRecv(const QDBusConnection &systemBus, const QDBusConnection &sessionBus,
    ScreenCaptureProtection *guard)
    : QMainWindow(nullptr), m_systemBus(systemBus), m_sessionBus(sessionBus), m_guard(guard)
{
    watchLogind();
    watchScreenSaver();
    // Without either service nothing tells us about locks: capture stays
    // available rather than suspended for the whole run.
    if (!watchesSession())
        qInfo("[QWindowsMsgRecv] No logind or screen saver service; the session counts as active and unlocked");

    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen *screen) {
        watchScreen(screen);
        initializeNativeWindow();
        m_displayTimer.start();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, [this] { m_displayTimer.start(); });
    for (QScreen *screen : QGuiApplication::screens())
        watchScreen(screen);
    initializeNativeWindow();
    m_systemThemeType = getSystemThemeType(true);
    m_displayTimer.setSingleShot(true);
    m_displayTimer.setInterval(kDisplayChangeDelayMs);
    connect(&m_displayTimer, &QTimer::timeout, this, &QWindowsMsgRecv::sigDisplayChanged);
    m_sessionBus.connect(QString(), kPortalPath, kPortalSettings, QStringLiteral("SettingChanged"), this,
        SLOT(onPortalSettingChanged(QString, QString, QDBusVariant)));
    bindHookObject();
}

void QWindowsMsgRecv::bindHookObject()
{
    if (!qApp)
        return;
    const QVariant property = qApp->property(kHookObjectProperty);
    if (!property.isValid() || !property.canConvert<void *>())
        return;
    auto *hook = static_cast<ZorAppHookObject *>(property.value<void *>());
    if (!hook)
        return;
    QPointer<QWindowsMsgRecv> self(this);
    hook->displayChanged = [self] {
        if (self)
            self->m_displayTimer.start();
    };
    hook->themeChanged = [self] {
        if (self)
            self->checkTheme();
    };
}

void QWindowsMsgRecv::checkTheme()
{
    const int system = getSystemThemeType(true);
    const int tray = getSystemThemeType(false);
    if (system != m_systemThemeType) {
        m_systemThemeType = system;
        emit sigSystemThemeChanged(system);
    }
    if (tray != m_trayThemeType) {
        m_trayThemeType = tray;
        emit sigSystemTrayThemeChanged(tray);
    }
}

QWindowsMsgRecv::~QWindowsMsgRecv()
{
    if (gReceiver == this)
        gReceiver = nullptr;
}

void QWindowsMsgRecv::watchLogind()
{
    if (!m_systemBus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(kLogindService, kLogindPath, kLogindManager,
        QStringLiteral("GetSessionByPID"));
    call << quint32(::getpid());
    const QDBusReply<QDBusObjectPath> session = m_systemBus.call(call, QDBus::Block, kCallTimeoutMs);
    m_systemBus.connect(kLogindService, kLogindPath, kLogindManager, QStringLiteral("PrepareForSleep"), this,
        SLOT(onPrepareForSleep(bool)));
    if (!session.isValid())
        return;
    m_watchesLogind = true;
    m_sessionPath = session.value().path();
    m_systemBus.connect(kLogindService, m_sessionPath, kLogindSession, QStringLiteral("Lock"), this, SLOT(onSessionLock()));
    m_systemBus.connect(kLogindService, m_sessionPath, kLogindSession, QStringLiteral("Unlock"), this,
        SLOT(onSessionUnlock()));
    m_systemBus.connect(kLogindService, m_sessionPath, kProperties, QStringLiteral("PropertiesChanged"), this,
        SLOT(onSessionPropertiesChanged(QString, QVariantMap, QStringList)));

    QDBusMessage active = QDBusMessage::createMethodCall(kLogindService, m_sessionPath, kProperties, QStringLiteral("Get"));
    active << kLogindSession << QStringLiteral("Active");
    const QDBusReply<QDBusVariant> reply = m_systemBus.call(active, QDBus::Block, kCallTimeoutMs);
    if (reply.isValid())
        m_guard->setSuspended(ScreenCaptureProtection::SessionInactive, !reply.value().variant().toBool());
}

void QWindowsMsgRecv::watchScreenSaver()
{
    if (!m_sessionBus.isConnected() || !m_sessionBus.interface()
        || !m_sessionBus.interface()->isServiceRegistered(kScreenSaver).value())
        return;
    m_watchesScreenSaver = true;
    for (const QString &path : {QStringLiteral("/org/freedesktop/ScreenSaver"), QStringLiteral("/ScreenSaver")})
        m_sessionBus.connect(kScreenSaver, path, kScreenSaver, QStringLiteral("ActiveChanged"), this,
            SLOT(onScreenSaverActiveChanged(bool)));
}

void QWindowsMsgRecv::watchScreen(QScreen *screen)
{
    connect(screen, &QScreen::geometryChanged, this, [this] {
        initializeNativeWindow();
        m_displayTimer.start();
    });
}

void QWindowsMsgRecv::initializeNativeWindow()
{
    if (m_nativeWindowReady)
        return;
    QRect desktop(QPoint(0, 0), QPoint(-1, -1));
    for (QScreen *screen : QGuiApplication::screens()) {
        const QRect geometry = screen->geometry();
        if (!geometry.isValid())
            continue;
        desktop = desktop.isValid() ? desktop.united(geometry) : geometry;
    }
    if (!desktop.isValid()) {
        qWarning("[QWindowsMsgRecv::initializeNativeWindow] No usable screen is available; defer native window initialization");
        return;
    }
    m_nativeWindowReady = true;
    // It only listens: it never takes the keyboard from the user's window.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setGeometry(desktop.right(), desktop.bottom(), 1, 1);
    setStyleSheet(QStringLiteral("background-color: rgba(0, 0, 0, 0);"));
    setAttribute(Qt::WA_TranslucentBackground);
    SetWindowIgnoreMouse(this, true);
    // Nobody sees it: no task-bar or pager entry that shows nothing.
    KeepWindowOutOfTaskBars(this);
    show();
    // Without a compositor its transparent pixel would show black, on the
    // desk and in every picture reaching the desk's last pixel.
    SetWindowShowsNothing(this);
}

void QWindowsMsgRecv::emitUnlockedLater()
{
    QPointer<QWindowsMsgRecv> receiver(this);
    QMetaObject::invokeMethod(this, [receiver] {
        if (receiver)
            emit receiver->sigSystemSessionUnlocked();
    }, Qt::QueuedConnection);
}

void QWindowsMsgRecv::onPrepareForSleep(bool start)
{
    m_guard->setSuspended(ScreenCaptureProtection::SystemSleeping, start);
}

void QWindowsMsgRecv::onSessionLock()
{
    m_guard->setSuspended(ScreenCaptureProtection::ScreenLocked, true);
}

void QWindowsMsgRecv::onSessionUnlock()
{
    m_guard->setSuspended(ScreenCaptureProtection::ScreenLocked, false);
    emitUnlockedLater();
}

void QWindowsMsgRecv::onSessionPropertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &)
{
    if (interface != kLogindSession || !changed.contains(QStringLiteral("Active")))
        return;
    const bool active = changed.value(QStringLiteral("Active")).toBool();
    m_guard->setSuspended(ScreenCaptureProtection::SessionInactive, !active);
    if (active)
        emitUnlockedLater();
}

void QWindowsMsgRecv::onScreenSaverActiveChanged(bool active)
{
    m_guard->setSuspended(ScreenCaptureProtection::ScreenLocked, active);
    if (!active)
        emitUnlockedLater();
}

void QWindowsMsgRecv::onPortalSettingChanged(const QString &group, const QString &key, const QDBusVariant &value)
{
    if (group != QLatin1String("org.freedesktop.appearance") || key != QLatin1String("color-scheme"))
        return;
    const int theme = systemThemeFromColorScheme(value.variant().toUInt());
    setSystemThemeType(theme);
    if (theme == m_systemThemeType)
        return;
    m_systemThemeType = theme;
    m_trayThemeType = theme;
    emit sigSystemThemeChanged(theme);
    emit sigSystemTrayThemeChanged(theme);
}
