// The application object offscreen: the order of its start-up steps, the
// theme-mode rules, the tray menu's entries and click handling, the "Repeat
// run" notice, and the tray icon's artwork for each look (a PNG grid).

#include "codepreheatwindow.h"
#include "mainapplication.h"
#include "trayiconengine.h"
#include "zorshellslots.h"
#include "zorstartup.h"
#include "zorsystemtheme.h"

#include "confstorage.h"
#include "zorbelicon.h"
#include "zorlocalstorage.h"
#include "zornotification.h"
#include "zorscreenmanager.h"
#include "zorprivatesessionbus.h"
#include "zorsystemfonts.h"
#include "zortesthttpserver.h"
#include "zortesttime.h"

#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWaitCondition>
#include <QtTest>

#include <algorithm>

// The desktop portal's appearance setting on a bus connection and a thread
// of its own: it holds every read until told to answer.
class HeldPortal : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    HeldPortal() : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, kName))
    {
        m_thread.start();
        moveToThread(&m_thread);
    }
    ~HeldPortal() override
    {
        m_bus.unregisterService(kService);
        m_bus.unregisterObject(kPath);
        m_thread.quit();
        m_thread.wait();
        QDBusConnection::disconnectFromBus(kName);
    }
    bool start() { return m_bus.registerObject(kPath, this, QDBusConnection::ExportAllSlots) && m_bus.registerService(kService); }
    // Waits, without running this thread's events, for a read to be held.
    bool waitForRead()
    {
        QMutexLocker lock(&m_mutex);
        return !m_reads.isEmpty() || m_arrived.wait(&m_mutex, 3000);
    }
    void answer(uint colorScheme)
    {
        QMutexLocker lock(&m_mutex);
        const QVariant scheme = QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(colorScheme))));
        for (const QDBusMessage &read : qAsConst(m_reads))
            m_bus.send(read.createReply(scheme));
        m_reads.clear();
    }

public slots:
    QDBusVariant Read(const QString &, const QString &)
    {
        setDelayedReply(true);
        QMutexLocker lock(&m_mutex);
        m_reads << message();
        m_arrived.wakeAll();
        return QDBusVariant();
    }

private:
    static constexpr const char *kName = "held-portal";
    const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
    const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
    QDBusConnection m_bus;
    QThread m_thread;
    QMutex m_mutex;
    QWaitCondition m_arrived;
    QList<QDBusMessage> m_reads;
};

class TestMainApplication : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void iconLoadsNoImagePlugin();
    void themeMode_data();
    void themeMode();
    void startUpRunsStepsInOrder();
    void iconDrawsBeforeThePortalAnswers();
    void trayMenuEntries();
    void trayClicks_data();
    void trayClicks();
    void repeatRunNotice();
    void shortcutSwitch();
    void shortcutConflictNotice_data();
    void shortcutConflictNotice();
    void iconLooks_data();
    void iconLooks();
    void iconRendersOncePerSize();
    void iconPaintsDevicePixels_data();
    void iconPaintsDevicePixels();
    void iconGrid();
    void userGuideFollowsRegion();
    void codePreheatWindow();

private:
    QString artifact(const QString &name) const;
    QStringList m_trace;
};

void TestMainApplication::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    // On X11 the platform theme names the application font; offscreen there
    // is no theme and Qt would ask fontconfig, reading the font list that
    // the program leaves until its icon is up.
    QGuiApplication::setFont(QFont(QStringLiteral("Sans Serif"), 9));
    const QByteArray closed = QStringLiteral("http://127.0.0.1:%1").arg(ZorTestHttpServer::closedPort()).toUtf8();
    for (const char *name : {"ZORBEL_STAT_CN_URL", "ZORBEL_STAT_INTL_URL", "ZORBEL_UPDATE_URL", "ZORBEL_API_CN_URL", "ZORBEL_API_INTL_URL"})
        qputenv(name, closed);
    InitializeAfterQApp();
    setSystemThemeType(SystemThemeNeither);
}

void TestMainApplication::cleanup()
{
    shellSlots() = ZorShellSlots();
    ZorNotificationClear();
}

QString TestMainApplication::artifact(const QString &name) const
{
    QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (folder.isEmpty())
        folder = QDir::currentPath() + QStringLiteral("/test-artifacts");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name;
}

// The image format plug-ins this process has mapped, by file name.
static QStringList imagePluginsMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    QStringList plugins;
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("(maps unreadable)")};
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const int at = line.indexOf("/imageformats/");
        const QString file = at < 0 ? QString() : QString::fromUtf8(line.mid(line.lastIndexOf('/') + 1));
        if (!file.isEmpty() && !plugins.contains(file))
            plugins << file;
    }
    return plugins;
}

// The icon is drawn before it can dock: its artwork needs no image format
// plug-in (and none of the codec libraries they bring). Run first, before
// any other test has read an image.
void TestMainApplication::iconLoadsNoImagePlugin()
{
    const QStringList before = imagePluginsMapped();
    for (const int theme : {0, 1, 2}) {
        TrayIconEngine engine([theme] { return TrayIconLook{QStringLiteral("auto"), QColor(), theme, true}; });
        QVERIFY(!engine.pixmap(QSize(22, 22), QIcon::Normal, QIcon::Off).isNull());
    }
    QStringList loaded = imagePluginsMapped();
    for (const QString &plugin : before)
        loaded.removeAll(plugin);
    QVERIFY2(loaded.isEmpty(), qPrintable(QStringLiteral("loaded to draw the icon: ") + loaded.join(QStringLiteral(", "))));
}

void TestMainApplication::themeMode_data()
{
    QTest::addColumn<int>("setting");
    QTest::addColumn<int>("systemTheme");
    QTest::addColumn<int>("mode");
    const int expected[4][3] = {{0, 0, 0}, {1, 1, 1}, {0, 1, 0}, {1, 1, 1}};
    const int settings[4] = {0, 1, 2, 5};
    for (int s = 0; s < 4; ++s)
        for (int system = 0; system < 3; ++system)
            QTest::addRow("setting %d, system %d", settings[s], system) << settings[s] << system << expected[s][system];
}

void TestMainApplication::themeMode()
{
    QFETCH(int, setting);
    QFETCH(int, systemTheme);
    QFETCH(int, mode);
    QCOMPARE(MainApplication::themeModeFor(setting, systemTheme), mode);
}

void TestMainApplication::startUpRunsStepsInOrder()
{
    m_trace.clear();
    ZorShellSlots &hooks = shellSlots();
    auto trace = [this](const char *name) { return [this, name] { m_trace << QString::fromLatin1(name); }; };
    hooks.initSettings = trace("initSettings");
    hooks.settleFontSettings = trace("settleFontSettings");
    hooks.initOcrLanguages = trace("initOcrLanguages");
    hooks.initTranslationLanguages = trace("initTranslationLanguages");
    hooks.prepareRecordingRecovery = trace("prepareRecordingRecovery");
    hooks.addGlobalActions = [this](QMenu *) { m_trace << QStringLiteral("addGlobalActions"); };
    hooks.openPinDatabase = trace("openPinDatabase");
    hooks.registerUrlScheme = trace("registerUrlScheme");
    hooks.restorePins = trace("restorePins");
    hooks.initCommandRoad = trace("initCommandRoad");
    hooks.refreshDesktopBar = trace("refreshDesktopBar");
    QPointer<QObject> tutorial;
    QElapsedTimer clock;
    qint64 tutorialAt = -1;
    hooks.createTutorial = [this, &tutorial, &clock, &tutorialAt](QObject *parent) {
        m_trace << QStringLiteral("createTutorial");
        tutorialAt = clock.elapsed();
        tutorial = new QObject(parent);
        return tutorial.data();
    };
    hooks.fetchUserInfo = trace("fetchUserInfo");
    hooks.startSettingsSync = trace("startSettingsSync");
    hooks.promptRecordingRecovery = trace("promptRecordingRecovery");
    hooks.isFirstRun = [] { return true; };
    hooks.showTutorialOnFirstRun = trace("showTutorialOnFirstRun");
    hooks.executePendingScript = trace("executePendingScript");

    clock.start();
    MainApplication application;
    QCOMPARE(gMainApplication, &application);
    // Up to the tray icon and what the hot key needs; the rest waits for the
    // event loop (here no tray paints an icon) and runs a step per turn.
    const QStringList constructor{QStringLiteral("initSettings"), QStringLiteral("initTranslationLanguages"),
        QStringLiteral("prepareRecordingRecovery"), QStringLiteral("addGlobalActions"),
        QStringLiteral("initCommandRoad")};
    QCOMPARE(m_trace, constructor);
    // The program's fonts (the icon font among them) and the system's font
    // list wait for the icon too.
    QVERIFY2(ZorbelIcon::IconFontName().isEmpty(), "the icon font was loaded before the tray icon");
    QVERIFY2(!ZorSystemFonts::listRead(), "the system's font list was read before the tray icon");
    const QStringList afterIcon{QStringLiteral("settleFontSettings"), QStringLiteral("initOcrLanguages"), QStringLiteral("openPinDatabase"),
        QStringLiteral("registerUrlScheme"),
        QStringLiteral("restorePins"), QStringLiteral("refreshDesktopBar"), QStringLiteral("createTutorial")};
    ZOR_TRY_COMPARE_WITH_TIMEOUT(m_trace.mid(constructor.size()), afterIcon, 3000);
    QVERIFY(!ZorbelIcon::IconFontName().isEmpty());

    ZOR_TRY_VERIFY_WITH_TIMEOUT(m_trace.size() == constructor.size() + afterIcon.size() + 5, 3000);
    QVERIFY2(clock.elapsed() - tutorialAt >= MainApplication::kDelayInitMs, "the delayed start came early");
    QCOMPARE(m_trace.mid(constructor.size() + afterIcon.size()),
        (QStringList{QStringLiteral("fetchUserInfo"), QStringLiteral("startSettingsSync"),
            QStringLiteral("promptRecordingRecovery"), QStringLiteral("showTutorialOnFirstRun"),
            QStringLiteral("executePendingScript")}));

    // The tutorial goes as the program is about to quit.
    QCOMPARE(application.tutorialController(), tutorial.data());
    QVERIFY(QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection));
    QVERIFY(tutorial.isNull());
}

static QImage renderLook(const TrayIconLook &look, int size, int *renders = nullptr);

// The desktop's appearance tints the icon, but its first paint does not wait
// for the portal's answer: it draws untinted and again when the answer comes.
void TestMainApplication::iconDrawsBeforeThePortalAnswers()
{
    if (!QDBusConnection::sessionBus().isConnected())
        QSKIP("no session bus");
    HeldPortal portal;
    QVERIFY(portal.start());
    setSystemThemeType(-1);
    {
        MainApplication application;
        QSystemTrayIcon *tray = application.trayIcon();
        QVERIFY(tray);
        const QImage untinted = renderLook(TrayIconLook{QStringLiteral("auto"), QColor(), SystemThemeNeither, false}, 22);
        const QImage dark = renderLook(TrayIconLook{QStringLiteral("auto"), QColor(), SystemThemeDark, false}, 22);
        QVERIFY(untinted != dark);
        QCOMPARE(tray->icon().pixmap(QSize(22, 22)).toImage(), untinted);
        // Answered before this thread runs its events (and the steps after
        // the icon, which may wait for the answer).
        QVERIFY(portal.waitForRead());
        portal.answer(1);
        ZOR_TRY_COMPARE_WITH_TIMEOUT(tray->icon().pixmap(QSize(22, 22)).toImage(), dark, 3000);
    }
    setSystemThemeType(SystemThemeNeither);
}

void TestMainApplication::trayMenuEntries()
{
    QStringList opened;
    int clearRecordOpened = 0;
    int globalActionRetranslations = 0;
    shellSlots().openConfigurationWindow = [&](const QString &page) { opened << page; };
    shellSlots().showClearRecordDialog = [&] { ++clearRecordOpened; };
    shellSlots().retranslateGlobalActions = [&] { ++globalActionRetranslations; };
    MainApplication application;
    QCOMPARE(globalActionRetranslations, 1);
    emit application.sigRetranslateUi();
    QCOMPARE(globalActionRetranslations, 2);
    QMenu *menu = application.trayMenu();
    QVERIFY(menu);
    QCOMPARE(application.trayIcon()->contextMenu(), menu);
    QStringList texts;
    for (QAction *action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(texts, (QStringList{QStringLiteral("Clear record"), QStringLiteral("Configuration"), QStringLiteral("-"),
                        QStringLiteral("User Guide"), QStringLiteral("Restart to update"), QStringLiteral("Exit")}));
    QVERIFY(!application.restartToUpdateAction()->isVisible());
    QCOMPARE(application.trayIcon()->toolTip().left(8), QStringLiteral("Zorbel v"));
    menu->actions().at(0)->trigger();
    QCOMPARE(clearRecordOpened, 1);
    menu->actions().at(1)->trigger();
    QCOMPARE(opened, QStringList{QString()});

    // Rendered as the user sees it.
    menu->popup(QPoint(100, 100));
    ZOR_TRY_VERIFY(menu->isVisible());
    QVERIFY(menu->grab().save(artifact(QStringLiteral("tray-menu-offscreen.png"))));
    menu->hide();
}

void TestMainApplication::trayClicks_data()
{
    QTest::addColumn<int>("single");
    QTest::addColumn<int>("doubleClick");
    QTest::addColumn<QList<int>>("reasons");
    QTest::addColumn<QList<int>>("expected");
    const int trigger = QSystemTrayIcon::Trigger;
    const int twice = QSystemTrayIcon::DoubleClick;
    const int middle = QSystemTrayIcon::MiddleClick;
    QTest::newRow("single, no double action: at once") << 1 << 0 << QList<int>{trigger} << QList<int>{1};
    QTest::newRow("single waits for a double") << 2 << 16 << QList<int>{trigger} << QList<int>{2};
    QTest::newRow("double click replaces the single") << 2 << 16 << QList<int>{trigger, twice} << QList<int>{16};
    QTest::newRow("single with no action") << 0 << 16 << QList<int>{trigger} << QList<int>{};
    QTest::newRow("middle click") << 1 << 0 << QList<int>{middle} << QList<int>{2};
    QTest::newRow("settings open directly") << 4 << 0 << QList<int>{trigger} << QList<int>{};
    QTest::newRow("context menu does nothing") << 1 << 0 << QList<int>{int(QSystemTrayIcon::Context)} << QList<int>{};
}

void TestMainApplication::trayClicks()
{
    QFETCH(int, single);
    QFETCH(int, doubleClick);
    QFETCH(QList<int>, reasons);
    QFETCH(QList<int>, expected);
    QList<int> ran;
    int settingsOpened = 0;
    shellSlots().runTrayAction = [&](int action) { ran << action; };
    shellSlots().openConfigurationWindow = [&](const QString &) { ++settingsOpened; };
    ConfStorage *store = ConfStorage::instance();
    int singleSetting = single, doubleSetting = doubleClick, middleSetting = 2;
    store->addConf(QStringLiteral("System.Taskbar Tray.SingleClickAction"), &singleSetting);
    store->addConf(QStringLiteral("System.Taskbar Tray.DoubleClickAction"), &doubleSetting);
    store->addConf(QStringLiteral("System.Taskbar Tray.MidClickAction"), &middleSetting);

    MainApplication application;
    for (int reason : reasons)
        application.onTrayIconActivated(reason);
    // The wait for a double click over: no single click's timer runs.
    ZOR_TRY_VERIFY([&] {
        const QList<QTimer *> timers = application.findChildren<QTimer *>();
        return std::none_of(timers.begin(), timers.end(), [](const QTimer *timer) {
            return timer->isActive() && timer->interval() == MainApplication::kSingleClickWaitMs;
        });
    }());
    QCOMPARE(ran, expected);
    QCOMPARE(settingsOpened, single == 4 ? 1 : 0);
    for (const char *key : {"System.Taskbar Tray.SingleClickAction", "System.Taskbar Tray.DoubleClickAction",
             "System.Taskbar Tray.MidClickAction"})
        store->mConfValues.remove(QString::fromLatin1(key));
}

void TestMainApplication::repeatRunNotice()
{
    MainApplication application;
    application.onRepeatedStart();
    ZorNotificationWindow *window = ZorNotification::CurrentWindow();
    QVERIFY(window);
    QCOMPARE(window->displayInterval(), MainApplication::kRepeatRunDurationMs);
    ZOR_TRY_VERIFY(window->isVisible());
    // Slid and faded in: none of its animations runs.
    ZOR_TRY_VERIFY([&] {
        const QList<QPropertyAnimation *> animations = window->findChildren<QPropertyAnimation *>();
        return std::none_of(animations.begin(), animations.end(), [](const QPropertyAnimation *animation) {
            return animation->state() == QAbstractAnimation::Running;
        });
    }());
    const QImage image = window->grab().toImage();
    QVERIFY(image.save(artifact(QStringLiteral("repeat-run-offscreen.png"))));
}

void TestMainApplication::shortcutSwitch()
{
    bool disabled = false;
    QList<bool> requested;
    shellSlots().areShortcutsSuspended = [&disabled] { return disabled; };
    shellSlots().setShortcutsDisabled = [&requested](bool value) { requested << value; };
    MainApplication application;
    QAction *entry = application.disableShortcutAction();
    QVERIFY(entry);
    QCOMPARE(entry->text(), QStringLiteral("Disable shortcut"));
    QVERIFY(entry->isCheckable());
    QVERIFY(!entry->isChecked());
    entry->trigger();
    QCOMPARE(requested, QList<bool>{true});
    // A script switches them back on: the mark follows.
    disabled = false;
    application.onShortcutsSwitched();
    QVERIFY(!entry->isChecked());
    disabled = true;
    application.onShortcutsSwitched();
    QVERIFY(entry->isChecked());
}

void TestMainApplication::shortcutConflictNotice_data()
{
    QTest::addColumn<bool>("disabled");
    // The keys other programs hold at each of three starts, and whether each start tells.
    QTest::addColumn<QList<QStringList>>("starts");
    QTest::addColumn<QList<bool>>("told");
    const QStringList held{"Screenshot (Meta+1)", "Pin selected file (Alt+`)"};
    QTest::newRow("held at every start: told once")
        << false << QList<QStringList>{held, held, held} << QList<bool>{true, false, false};
    QTest::newRow("another key held: told again") << false << QList<QStringList>{held, {"Pin (Meta+2)"}, {"Pin (Meta+2)"}}
                                                  << QList<bool>{true, true, false};
    QTest::newRow("freed, then held again: told again")
        << false << QList<QStringList>{held, {}, held} << QList<bool>{true, false, true};
    QTest::newRow("none") << false << QList<QStringList>{{}, {}, {}} << QList<bool>{false, false, false};
    QTest::newRow("shortcuts off") << true << QList<QStringList>{held, held, held} << QList<bool>{false, false, false};
}

void TestMainApplication::shortcutConflictNotice()
{
    QFETCH(bool, disabled);
    QFETCH(QList<QStringList>, starts);
    QFETCH(QList<bool>, told);
    LocalStorage.remove(QStringLiteral("Shortcut.ConflictTold"));
    shellSlots().areShortcutsSuspended = [disabled] { return disabled; };
    for (int i = 0; i < starts.size(); ++i) {
        ZorNotificationClear();
        const QStringList conflicts = starts.at(i);
        shellSlots().conflictShortcutList = [conflicts] { return conflicts; };
        MainApplication application;
        // The check is one of the steps after the tray icon.
        ZOR_TRY_VERIFY(application.startUpStepsDone());
        QVERIFY2(ZorNotificationExists() == told.at(i), qPrintable(QStringLiteral("start %1").arg(i + 1)));
        if (!told.at(i))
            continue;
        // The notice names each key and that another program holds it.
        QString message;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (qobject_cast<ZorNotificationWindow *>(window) && window->isVisible()) {
                for (const QLabel *label : window->findChildren<QLabel *>())
                    message += label->text() + QLatin1Char('\n');
            }
        }
        for (const QString &conflict : conflicts)
            QVERIFY2(message.contains(conflict), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("Another program holds")), qPrintable(message));
    }
}

static QImage renderLook(const TrayIconLook &look, int size, int *renders)
{
    TrayIconEngine engine([look] { return look; });
    const QPixmap pixmap = engine.pixmap(QSize(size, size), QIcon::Normal, QIcon::Off);
    if (renders)
        *renders = engine.renderCount();
    return pixmap.toImage();
}

void TestMainApplication::iconLooks_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<int>("systemTheme");
    QTest::addColumn<bool>("off");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<QColor>("centre"); // invalid: many colours
    QTest::newRow("auto, light desktop: black") << "auto" << 0 << false << false << QColor(Qt::black);
    QTest::newRow("auto, dark desktop: white") << "auto" << 1 << false << false << QColor(Qt::white);
    QTest::newRow("auto, neither: full colour") << "auto" << 2 << false << false << QColor(0xff, 0xd5, 0x4a);
    QTest::newRow("color: the chosen tint") << "color" << 1 << false << false << QColor(Qt::red);
    QTest::newRow("src") << "src" << 0 << false << false << QColor(0xff, 0xd5, 0x4a);
    QTest::newRow("missing file") << "/nonexistent/icon.png" << 0 << true << true << QColor();
}

void TestMainApplication::iconLooks()
{
    QFETCH(QString, setting);
    QFETCH(int, systemTheme);
    QFETCH(bool, off);
    QFETCH(bool, empty);
    QFETCH(QColor, centre);
    TrayIconLook look{setting, QColor(Qt::red), systemTheme, off};
    const QImage image = renderLook(look, 64);
    QCOMPARE(image.isNull(), empty);
    if (empty)
        return;
    QCOMPARE(image.size(), QSize(64, 64));
    const QColor middle = image.pixelColor(32, 32);
    QVERIFY2(qAbs(middle.red() - centre.red()) < 8 && qAbs(middle.green() - centre.green()) < 8
            && qAbs(middle.blue() - centre.blue()) < 8 && middle.alpha() == 255,
        qPrintable(middle.name(QColor::HexArgb)));
    // The mark sits in the bottom-right quarter only.
    look.shortcutsOff = true;
    const QImage marked = renderLook(look, 64);
    QCOMPARE(marked.copy(0, 0, 64, 32), image.copy(0, 0, 64, 32));
    QVERIFY(marked.copy(32, 32, 32, 32) != image.copy(32, 32, 32, 32));
}

void TestMainApplication::iconRendersOncePerSize()
{
    TrayIconEngine engine([] { return TrayIconLook{}; });
    engine.pixmap(QSize(22, 22), QIcon::Normal, QIcon::Off);
    engine.pixmap(QSize(22, 22), QIcon::Disabled, QIcon::On);
    QImage target(22, 22, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&target);
    engine.paint(&painter, QRect(0, 0, 22, 22), QIcon::Normal, QIcon::Off);
    QCOMPARE(engine.renderCount(), 1);
    engine.pixmap(QSize(44, 44), QIcon::Normal, QIcon::Off);
    QCOMPARE(engine.renderCount(), 2);
    std::unique_ptr<QIconEngine> copy(engine.clone());
    QCOMPARE(copy->pixmap(QSize(44, 44), QIcon::Normal, QIcon::Off).toImage(),
        engine.pixmap(QSize(44, 44), QIcon::Normal, QIcon::Off).toImage());
}

void TestMainApplication::iconPaintsDevicePixels_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("ratio 1") << qreal(1);
    QTest::newRow("ratio 1.5") << qreal(1.5);
    QTest::newRow("ratio 2") << qreal(2);
}

// The tray paints the icon into its slot; on a scaled screen the slot has
// more pixels than its logical size, and the icon is drawn at those pixels
// (the same picture as asked for at that size), not drawn small and
// stretched.
void TestMainApplication::iconPaintsDevicePixels()
{
    QFETCH(qreal, ratio);
    const TrayIconLook look{QStringLiteral("src"), QColor(), 2, false};
    const QSize logical(22, 22);
    const QSize pixels(qRound(logical.width() * ratio), qRound(logical.height() * ratio));
    QImage slot(pixels, QImage::Format_ARGB32_Premultiplied);
    slot.setDevicePixelRatio(ratio);
    slot.fill(Qt::transparent);
    TrayIconEngine engine([look] { return look; });
    {
        QPainter painter(&slot);
        engine.paint(&painter, QRect(QPoint(0, 0), logical), QIcon::Normal, QIcon::Off);
    }
    TrayIconEngine direct([look] { return look; });
    QImage expected = direct.pixmap(pixels, QIcon::Normal, QIcon::Off).toImage().convertToFormat(slot.format());
    expected.setDevicePixelRatio(ratio);
    QVERIFY(slot.save(artifact(QStringLiteral("tray-icon-slot-r%1.png").arg(ratio))));
    QCOMPARE(slot.size(), expected.size());
    int differing = 0;
    for (int y = 0; y < slot.height(); ++y) {
        for (int x = 0; x < slot.width(); ++x)
            differing += qAbs(qAlpha(slot.pixel(x, y)) - qAlpha(expected.pixel(x, y))) > 8;
    }
    QCOMPARE(differing, 0);
}

void TestMainApplication::iconGrid()
{
    // Rows: auto × appearance 0/1/2, color, src; columns: on and off, at
    // two sizes. A grey backdrop shows white and black silhouettes alike.
    const QList<TrayIconLook> looks{{QStringLiteral("auto"), {}, 0, false}, {QStringLiteral("auto"), {}, 1, false},
        {QStringLiteral("auto"), {}, 2, false}, {QStringLiteral("color"), QColor(0xe0, 0x40, 0x90), 2, false},
        {QStringLiteral("src"), {}, 2, false}};
    const int cell = 72;
    QImage grid(cell * 4, cell * looks.size(), QImage::Format_ARGB32_Premultiplied);
    grid.fill(QColor(0x80, 0x80, 0x80));
    QPainter painter(&grid);
    for (int row = 0; row < looks.size(); ++row) {
        for (int column = 0; column < 4; ++column) {
            TrayIconLook look = looks.at(row);
            look.shortcutsOff = column % 2 == 1;
            const int size = column < 2 ? 64 : 22;
            painter.drawImage(column * cell + (cell - size) / 2, row * cell + (cell - size) / 2, renderLook(look, size));
        }
    }
    painter.end();
    QVERIFY(grid.save(artifact(QStringLiteral("tray-icon-grid.png"))));
}

void TestMainApplication::userGuideFollowsRegion()
{
    qputenv("ZORBEL_WEB_ORIGIN_INTL_URL", "https://docs.example.com");
    QCOMPARE(MainApplication::userGuideUrl(), QStringLiteral("https://docs.example.com/docs/start/quick-start"));
    qunsetenv("ZORBEL_WEB_ORIGIN_INTL_URL");
}

// Runs the widget code once just outside the desktop, then goes by itself.
void TestMainApplication::codePreheatWindow()
{
    QPointer<CodePreheatWindow> window = new CodePreheatWindow;
    QVERIFY(window->isVisible());
    QVERIFY(window->windowFlags() & Qt::Tool);
    QVERIFY(window->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(window->pos(), ZorScreenManager::instance()->wholeRect().bottomRight() + QPoint(1, 1));
    QVERIFY(qobject_cast<QLineEdit *>(window->centralWidget()));
    QVERIFY(window->grab().save(artifact(QStringLiteral("code-preheat-window.png"))));
    ZOR_TRY_VERIFY_WITH_TIMEOUT(window.isNull(), 2000);
}

// In a D-Bus session of its own, where no desktop portal owns its name
// before the held one (see zorprivatesessionbus.h).
int main(int argc, char **argv)
{
    if (!zorEnterPrivateSessionBus(argc, argv))
        return 1;
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestMainApplication test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_mainapplication.moc"

