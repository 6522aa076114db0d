// The desk bar's controller, set-up, ball, menu and dialogs, offscreen.

#include "desktopbarsetup.h"
#include "edittoolballactionsdialog.h"
#include "toolball.h"
#include "toolballdropzone.h"
#include "toolballmenu.h"
#include "toolballmenuitem.h"
#include "toolballmorepanel.h"
#include "zordesktopbar.h"
#include "zordesktopbarcloseconfirmdialog.h"

#include "confstorage.h"
#include "pinwindowroute.h"
#include "settingsowners.h"
#include "zorlocalstorage.h"
#include "zorsettings.h"
#include "zortesttime.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct TrackedEvent
{
    QString name;
    QJsonObject properties;
};

ZorDesktopBar::ActionInfo action(const QString &key)
{
    return {key, key.toUpper(), "run." + key + "()", QString(QChar(0xE69C)), key + " tip"};
}

QList<ZorDesktopBar::ActionInfo> catalogue(const QStringList &keys)
{
    QList<ZorDesktopBar::ActionInfo> actions;
    for (const QString &key : keys)
        actions.append(action(key));
    return actions;
}

} // namespace

class TestDeskBar : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void createTwiceKeepsTheFirst();
    void normalisesItsLayouts();
    void reasonsCombine();
    void fullscreenRuleOffRemovesItsReason();
    void screenshotAlwaysTakesTheBarOff_data();
    void screenshotAlwaysTakesTheBarOff();
    void doubleClick_data();
    void doubleClick();
    void actionClickEvent();
    void displayModeNames();

    void refresh_data();
    void refresh();
    void upgradePrompt_data();
    void upgradePrompt();
    void restoreDefaultsStrings();
    void delayedScreenshotAnchoredAtBall();
    void closePermanentlyEndsAfterTheCaller();
    void hideForTodayUntilMidnight();
    void dropCreatesThePinManagerAndPinsOnce();

    void menuItems();
    void customiseHideFirstRowThenConfirm();
    void customiseRestoreThenCancelKeepsDefaults();
    void moreToggles();
    void iconItemsTellWhatTheyDo();
    void closeDialogGestures_data();
    void closeDialogGestures();
    void closeDialogButtonsHoldTheirTexts_data();
    void closeDialogButtonsHoldTheirTexts();
    void secondDialogRejectsFirstSilently();

private:
    ZorDesktopBar *makeBar(const QStringList &keys, const QString &shown = QString(), const QString &more = QString(),
                           const QString &hidden = QString());
    void endBar();

    QTemporaryDir m_dir;
    QList<TrackedEvent> m_events;
    qint64 m_now = 0;
};

void TestDeskBar::initTestCase()
{
    LocalStorage.init(m_dir.filePath("LocalStorage.data"));
    ConfStorage::instance()->addConf(QStringLiteral("System.DesktopToolBar"), &gSet.systemDesktopToolBar);
    initDesktopBarConfig();
    ZorDesktopBar::setTrackSink(
        [this](const QString &name, const QJsonObject &properties) { m_events.append({name, properties}); });
}

void TestDeskBar::init()
{
    m_events.clear();
    m_now = QDateTime(QDate(2024, 5, 1), QTime(12, 0)).toMSecsSinceEpoch();
    DesktopBarHost host;
    host.now = [this] { return m_now; };
    host.isFirstRun = [] { return false; };
    setDesktopBarHost(host);
    LocalStorage.set("ZorDesktopBar.UpgradePromptShown", true);
    gSet.systemDesktopToolBar = 0;
}

void TestDeskBar::cleanup()
{
    endBar();
    for (const char *key : {"ZorDesktopBar", "ZorDesktopBar.CloseUntil", "ZorDesktopBar.UpgradePromptShown",
                            "ZorDesktopBar.DelaySeconds", "ZorDesktopBar.ToolbarPosX", "ZorDesktopBar.ToolbarPosY"})
        LocalStorage.remove(key);
}

ZorDesktopBar *TestDeskBar::makeBar(const QStringList &keys, const QString &shown, const QString &more,
                                    const QString &hidden)
{
    ZorDesktopBar::Params params;
    params.actions = catalogue(keys);
    params.alwaysShowActions = shown;
    params.morePanelActions = more;
    params.alwaysHideActions = hidden;
    params.hideOnFullscreen = false;
    ZorDesktopBar::create(params);
    return ZorDesktopBar::getInstance();
}

void TestDeskBar::endBar()
{
    QPointer<QObject> bar = ZorDesktopBar::getInstance();
    ZorDesktopBar::destroy();
    if (bar)
        ZOR_TRY_VERIFY(!bar);
}

void TestDeskBar::createTwiceKeepsTheFirst()
{
    ZorDesktopBar *first = makeBar({"a"});
    ZorDesktopBar::Params other;
    other.actions = catalogue({"x", "y"});
    QCOMPARE(ZorDesktopBar::create(other), first);
    QCOMPARE(first->actions().size(), 1);
}

void TestDeskBar::normalisesItsLayouts()
{
    ZorDesktopBar *bar = makeBar({"screenshot", "pin", "ocr", "gif"}, "screenshot, pin,,screenshot", "pin,ocr,nothere");
    QCOMPARE(bar->alwaysShowActions(), QString("screenshot,pin"));
    QCOMPARE(bar->morePanelActions(), QString("ocr,gif"));
    QCOMPARE(bar->alwaysHideActions(), QString());
    QCOMPARE(bar->menu()->items().size(), 2);
    QCOMPARE(bar->menu()->morePanel()->items().size(), 2);
}

void TestDeskBar::reasonsCombine()
{
    ZorDesktopBar *bar = makeBar({"a"});
    QVERIFY(bar->ball()->isVisible());
    bar->addHiddenReason("process");
    bar->addHiddenReason("fullscreen");
    QVERIFY(!bar->ball()->isVisible());
    bar->removeHiddenReason("process");
    QVERIFY(!bar->ball()->isVisible());
    bar->removeHiddenReason("fullscreen");
    QVERIFY(bar->ball()->isVisible());
}

void TestDeskBar::fullscreenRuleOffRemovesItsReason()
{
    ZorDesktopBar *bar = makeBar({"a"});
    bar->setHiddenWhenFullScreenApp(true);
    bar->addHiddenReason("fullscreen");
    QVERIFY(!bar->ball()->isVisible());
    bar->setHiddenWhenFullScreenApp(false);
    QVERIFY(!bar->hiddenReasons().contains("fullscreen"));
    QVERIFY(bar->ball()->isVisible());
}

void TestDeskBar::screenshotAlwaysTakesTheBarOff_data()
{
    QTest::addColumn<bool>("rule");
    QTest::newRow("Hide on Screenshot on") << true;
    QTest::newRow("Hide on Screenshot off") << false;
}

void TestDeskBar::screenshotAlwaysTakesTheBarOff()
{
    QFETCH(bool, rule);
    ZorDesktopBar *bar = makeBar({"a"});
    bar->setHiddenWhenScreenshot(rule);
    bar->onScreenshotToggled(true);
    QVERIFY(!bar->ball()->isVisible());
    bar->onScreenshotToggled(false);
    QVERIFY(bar->ball()->isVisible());
    bar->addHiddenReason("process");
    bar->onScreenshotToggled(true);
    bar->onScreenshotToggled(false);
    QVERIFY(!bar->ball()->isVisible());
}

void TestDeskBar::doubleClick_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("triggered");
    QTest::addColumn<bool>("delayed");
    QTest::newRow("screenshot wins") << QStringList{"pin", "screenshot"} << "screenshot" << false;
    QTest::newRow("else the first") << QStringList{"pin", "ocr"} << "pin" << false;
    QTest::newRow("empty catalogue") << QStringList{} << "" << false;
    QTest::newRow("delayScreenshot first") << QStringList{"delayScreenshot", "pin"} << "delayScreenshot" << true;
}

void TestDeskBar::doubleClick()
{
    QFETCH(QStringList, keys);
    QFETCH(QString, triggered);
    QFETCH(bool, delayed);
    LocalStorage.set("ZorDesktopBar.DelaySeconds", 7);
    ZorDesktopBar *bar = makeBar(keys);
    QSignalSpy actions(bar, &ZorDesktopBar::sigActionTriggered);
    QSignalSpy delays(bar, &ZorDesktopBar::sigDelayedScreenshot);
    emit bar->ball()->sigDoubleClicked();
    if (triggered.isEmpty()) {
        QCOMPARE(actions.size() + delays.size(), 0);
        QVERIFY(m_events.isEmpty());
        return;
    }
    if (delayed) {
        QCOMPARE(delays.size(), 1);
        QCOMPARE(delays.at(0).at(0).toInt(), 7);
        QVERIFY(delays.at(0).at(1).toRect().isNull());
    } else {
        QCOMPARE(actions.size(), 1);
        QCOMPARE(actions.at(0).at(0).toString(), triggered);
        QCOMPARE(actions.at(0).at(1).toString(), "run." + triggered + "()");
    }
    QCOMPARE(m_events.size(), 1);
    QCOMPARE(m_events.at(0).name, QString("DesktopBarBallShortcutClick"));
    QCOMPARE(m_events.at(0).properties,
             QJsonObject({{"ActionKey", triggered}, {"TriggerSource", "BallDoubleClick"}, {"DisplayMode", "Ball"}}));
}

void TestDeskBar::actionClickEvent()
{
    ZorDesktopBar *bar = makeBar({"screenshot", "pin"}, "screenshot,pin");
    QSignalSpy actions(bar, &ZorDesktopBar::sigActionTriggered);
    bar->menu()->showMenu();
    emit bar->menu()->items().at(1)->sigClicked();
    QCOMPARE(actions.size(), 1);
    QCOMPARE(m_events.size(), 1);
    QCOMPARE(m_events.at(0).name, QString("DesktopBarActionButtonClick"));
    QCOMPARE(m_events.at(0).properties, QJsonObject({{"ActionKey", "pin"}, {"DisplayMode", "Ball"}}));
    QVERIFY(!bar->menu()->isShown());
}

void TestDeskBar::displayModeNames()
{
    QCOMPARE(ZorDesktopBar::displayModeName(0), QString("Ball"));
    QCOMPARE(ZorDesktopBar::displayModeName(1), QString("Toolbar"));
    QCOMPARE(ZorDesktopBar::displayModeName(2), QString("Disabled"));
    QCOMPARE(ZorDesktopBar::displayModeName(7), QString("Unknown"));
}

void TestDeskBar::refresh_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<qint64>("closeUntilOffset");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("recordKept");
    QTest::newRow("ball") << 0 << qint64(0) << true << false;
    QTest::newRow("mode 2") << 2 << qint64(0) << false << false;
    QTest::newRow("closed until later") << 0 << qint64(60000) << false << true;
    QTest::newRow("close record past") << 0 << qint64(-60000) << true << false;
}

void TestDeskBar::refresh()
{
    QFETCH(int, mode);
    QFETCH(qint64, closeUntilOffset);
    QFETCH(bool, exists);
    QFETCH(bool, recordKept);
    gSet.systemDesktopToolBar = mode;
    if (closeUntilOffset)
        LocalStorage.set("ZorDesktopBar.CloseUntil", m_now + closeUntilOffset);
    refreshDesktopBarEnabled();
    QCOMPARE(ZorDesktopBar::getInstance() != nullptr, exists);
    QCOMPARE(LocalStorage.contains("ZorDesktopBar.CloseUntil"), recordKept);
}

void TestDeskBar::upgradePrompt_data()
{
    QTest::addColumn<bool>("firstRun");
    QTest::addColumn<bool>("chosenMode");
    QTest::addColumn<bool>("shown");
    QTest::newRow("first run: none") << true << false << false;
    QTest::newRow("default mode: once") << false << false << true;
    QTest::newRow("chosen mode: none") << false << true << false;
}

void TestDeskBar::upgradePrompt()
{
    QFETCH(bool, firstRun);
    QFETCH(bool, chosenMode);
    QFETCH(bool, shown);
    LocalStorage.remove("ZorDesktopBar.UpgradePromptShown");
    desktopBarHost().isFirstRun = [firstRun] { return firstRun; };
    ConfStorage::instance()->set<int>("System.DesktopToolBar", chosenMode ? 1 : 0);
    if (!chosenMode)
        ConfStorage::instance()->setToDefault("System.DesktopToolBar", false);
    refreshDesktopBarEnabled();
    QVERIFY(LocalStorage.get("ZorDesktopBar.UpgradePromptShown").toBool());
    QCOMPARE(desktopBarUpgradePrompt() != nullptr, shown);
    if (QWidget *prompt = desktopBarUpgradePrompt()) {
        prompt->close();
        ZOR_TRY_VERIFY(!desktopBarUpgradePrompt());
    }
    refreshDesktopBarEnabled();
    QVERIFY(!desktopBarUpgradePrompt());
    ConfStorage::instance()->setToDefault("System.DesktopToolBar", false);
}

void TestDeskBar::restoreDefaultsStrings()
{
    ConfStorage::instance()->set<QString>("DesktopToolBall.AlwaysShow", "ocr");
    ConfStorage::instance()->set<QString>("DesktopToolBall.MorePanel", "pin");
    ConfStorage::instance()->set<QString>("DesktopToolBall.AlwaysHide", "gif");
    QCOMPARE(desktopBarSettings().alwaysShow, QString("ocr"));
    resetDesktopBarConfiguration();
    QCOMPARE(desktopBarSettings().alwaysShow, QString("screenshot,pin,delayScreenshot"));
    QCOMPARE(desktopBarSettings().morePanel, QString("ocr,longScreenshot,gif,translate,tableRecognition,formulaRecognition"));
    QCOMPARE(desktopBarSettings().alwaysHide, QString());
}

void TestDeskBar::delayedScreenshotAnchoredAtBall()
{
    int reported = 0;
    QRect anchor;
    int seconds = 0;
    desktopBarHost().reportFeature = [&](int feature) { reported = feature; };
    desktopBarHost().delayedScreenshot = [&](int s, const QRect &rect) {
        seconds = s;
        anchor = rect;
    };
    createDesktopBar();
    ZorDesktopBar *bar = ZorDesktopBar::getInstance();
    emit bar->menu()->sigActionTriggered("delayScreenshot", "ignored");
    QCOMPARE(reported, kFloatingBallFeature);
    QCOMPARE(seconds, 3);
    QCOMPARE(anchor, bar->ballVisualGlobalRect());
    QVERIFY(anchor.isValid());
}

// The ball's menu and dialog code is still on the stack when the choice is
// reported: the desk bar ends only once it has returned.
void TestDeskBar::closePermanentlyEndsAfterTheCaller()
{
    ConfStorage::instance()->setChangeHook("System.DesktopToolBar",
                                           [](const QString &, const ConfValue *) { refreshDesktopBarEnabled(); });
    createDesktopBar();
    QPointer<ToolBall> ball = ZorDesktopBar::getInstance()->ball();
    emit ball->sigClosePermanent();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(ball);
    QVERIFY(ZorDesktopBar::getInstance());
    QCOMPARE(gSet.systemDesktopToolBar, 2);
    ZOR_TRY_VERIFY(!ball);
    QVERIFY(!ZorDesktopBar::getInstance());
    ConfStorage::instance()->setChangeHook("System.DesktopToolBar", {});
    ConfStorage::instance()->setToDefault("System.DesktopToolBar", false);
}

void TestDeskBar::hideForTodayUntilMidnight()
{
    createDesktopBar();
    emit ZorDesktopBar::getInstance()->ball()->sigCloseToday();
    ZOR_TRY_VERIFY(!ZorDesktopBar::getInstance());
    const qint64 until = LocalStorage.get("ZorDesktopBar.CloseUntil").toLongLong();
    QCOMPARE(QDateTime::fromMSecsSinceEpoch(until), QDateTime(QDate(2024, 5, 2), QTime(0, 0)));
    refreshDesktopBarEnabled();
    QVERIFY(!ZorDesktopBar::getInstance());
    m_now = until;
    refreshDesktopBarEnabled();
    QVERIFY(ZorDesktopBar::getInstance());
    QVERIFY(!LocalStorage.contains("ZorDesktopBar.CloseUntil"));
}

namespace {
class CountingRoute : public PinWindowRoute
{
public:
    QWidget *LoadPinWindowFromMimeData(const QMimeData *data, bool *ok) override
    {
        texts.append(data->text());
        if (ok)
            *ok = true;
        return nullptr;
    }
    QStringList texts;
};
} // namespace

void TestDeskBar::dropCreatesThePinManagerAndPinsOnce()
{
    PinWindowRoute::release();
    CountingRoute *route = nullptr;
    settingsOwners().createPinManager = [&route] {
        if (route)
            return;
        route = new CountingRoute;
        PinWindowRoute::registerInstance(route);
    };
    createDesktopBar();
    QMimeData data;
    data.setText("dropped text");
    emit ZorDesktopBar::getInstance()->ball()->dropZone()->sigDropReceived(&data);
    QVERIFY(route);
    QCOMPARE(route->texts, QStringList{"dropped text"});
    settingsOwners().createPinManager = nullptr;
    PinWindowRoute::release();
}

void TestDeskBar::menuItems()
{
    ToolBallMenu menu(nullptr);
    QCOMPARE(menu.size(), QSize(0, 0));
    menu.setActions(catalogue({"a", "b", "c"}), " a ,,b,a", "", "");
    QStringList keys;
    for (ToolBallMenuItem *item : menu.items())
        keys << item->action().key;
    QCOMPARE(keys, QStringList({"a", "b", "c"}));
    QVERIFY(menu.moreItem());
    menu.setActions(catalogue({"a", "b"}), "a", "a", "b");
    QCOMPARE(menu.items().size(), 1);
    QCOMPARE(menu.morePanel()->items().size(), 1);
}

void TestDeskBar::customiseHideFirstRowThenConfirm()
{
    QList<ZorDesktopBar::ActionInfo> actions = catalogue({"a", "b", "c", "d"});
    QString shown = " a , b,,";
    QString more = "c";
    QString hidden;
    EditToolBallActionsDialog dialog(&actions, &shown, &more, &hidden);
    QCOMPARE(dialog.rows().size(), 4);
    dialog.rows().at(0)->setVisibilityMode(ToolBallActionItemWidget::AlwaysHide);
    QCOMPARE(dialog.rows().last()->action().key, QString("a"));
    dialog.onApplyChanges();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(shown, QString("b"));
    QCOMPARE(more, QString("c,d"));
    QCOMPARE(hidden, QString("a"));
    QCOMPARE(actions.first().key, QString("b"));
    QCOMPARE(actions.last().key, QString("a"));
}

void TestDeskBar::customiseRestoreThenCancelKeepsDefaults()
{
    QList<ZorDesktopBar::ActionInfo> actions = catalogue({"a", "b"});
    QString shown = "b";
    QString more = "a";
    QString hidden;
    EditToolBallActionsDialog dialog(&actions, &shown, &more, &hidden);
    connect(&dialog, &EditToolBallActionsDialog::sigRestoreDefaultsRequested, this, [&] {
        shown = "a,b";
        more.clear();
    });
    dialog.onRestoreDefaults();
    QCOMPARE(dialog.rows().first()->action().key, QString("a"));
    dialog.reject();
    QCOMPARE(shown, QString("a,b"));
    QCOMPARE(more, QString());
}

void TestDeskBar::moreToggles()
{
    ZorDesktopBar *bar = makeBar({"a", "b"}, "a", "b");
    ToolBallMenu *menu = bar->menu();
    QSignalSpy actions(menu, &ToolBallMenu::sigActionTriggered);
    menu->showMenu();
    QTest::mouseClick(menu->moreItem(), Qt::LeftButton);
    QVERIFY(menu->isMorePanelVisible());
    QTest::mouseClick(menu->moreItem(), Qt::LeftButton);
    QVERIFY(!menu->isMorePanelVisible());
    QCOMPARE(actions.size(), 0);
}

// The bar's buttons show only icons: each names itself to a screen reader,
// and hovering one shows its tool tip although the bar never takes focus.
void TestDeskBar::iconItemsTellWhatTheyDo()
{
    ZorDesktopBar *bar = makeBar({"a", "b"}, "a", "b");
    ToolBallMenu *menu = bar->menu();
    menu->showMenu();
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QTest::mouseClick(menu->moreItem(), Qt::LeftButton);
    QVERIFY(menu->isMorePanelVisible());
    QList<ToolBallMenuItem *> items = menu->items();
    items << menu->morePanel()->items();
    QCOMPARE(items.size(), 2);
    for (ToolBallMenuItem *item : items) {
        QCOMPARE(item->accessibleName(), item->action().title);
        QCOMPARE(item->toolTip(), item->action().toolTip);
    }
    // Another window has the focus, as when the user works elsewhere.
    QWidget elsewhere;
    elsewhere.setGeometry(20, 20, 120, 80);
    elsewhere.show();
    elsewhere.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
    QVERIFY(!menu->isActiveWindow());
    ToolBallMenuItem *first = items.first();
    QTest::mouseMove(first, first->rect().center());
    QTest::mouseMove(first, first->rect().center() + QPoint(1, 0));
    auto shownTip = [] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() && widget->inherits("QTipLabel"))
                return qobject_cast<QLabel *>(widget) ? qobject_cast<QLabel *>(widget)->text() : QString("?");
        }
        return QString();
    };
    ZOR_TRY_COMPARE_WITH_TIMEOUT(shownTip(), QStringLiteral("a tip"), 4000);
}

void TestDeskBar::closeDialogGestures_data()
{
    QTest::addColumn<int>("gesture");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("result");
    QTest::newRow("primary") << 0 << "PermanentClose" << "PrimaryButton" << 1;
    QTest::newRow("secondary") << 1 << "Keep" << "SecondaryButton" << 0;
    QTest::newRow("close button") << 2 << "CloseDialog" << "CloseButton" << 0;
    QTest::newRow("Escape") << 3 << "CloseDialog" << "EscKey" << 0;
    QTest::newRow("reject by code") << 4 << "CloseDialog" << "Programmatic" << 0;
    QTest::newRow("accept by code") << 5 << "PermanentClose" << "" << 1;
}

void TestDeskBar::closeDialogGestures()
{
    QFETCH(int, gesture);
    QFETCH(QString, action);
    QFETCH(QString, source);
    QFETCH(int, result);
    ZorDesktopBarCloseConfirmDialog dialog(1.0, ZorDesktopBarCloseConfirmDialog::UpgradePrompt);
    dialog.showDialog(QRect());
    switch (gesture) {
    case 0: dialog.primaryButton()->click(); break;
    case 1: dialog.secondaryButton()->click(); break;
    case 2: dialog.closeButton()->click(); break;
    case 3: QTest::keyClick(&dialog, Qt::Key_Escape); break;
    case 4: dialog.reject(); break;
    default: dialog.accept(); break;
    }
    QCOMPARE(dialog.result(), result);
    QCOMPARE(m_events.size(), 1);
    QJsonObject expected{{"Mode", "UpgradePrompt"}, {"Action", action}};
    if (!source.isEmpty())
        expected.insert("Source", source);
    QCOMPARE(m_events.at(0).name, QString("DesktopBarCloseConfirmDialogAction"));
    QCOMPARE(m_events.at(0).properties, expected);
}

void TestDeskBar::closeDialogButtonsHoldTheirTexts_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("mode");
    for (double scale : {1.0, 1.25, 1.5, 2.0, 3.0}) {
        for (int mode : {int(ZorDesktopBarCloseConfirmDialog::CloseConfirm),
                         int(ZorDesktopBarCloseConfirmDialog::UpgradePrompt)})
            QTest::addRow("%.2f-%s", scale, mode == ZorDesktopBarCloseConfirmDialog::CloseConfirm ? "close" : "upgrade")
                << scale << mode;
    }
}

// Each button is wide enough for its whole text inside its padding, at any
// scale ("Close Permanently" was cut at both ends).
void TestDeskBar::closeDialogButtonsHoldTheirTexts()
{
    QFETCH(double, scale);
    QFETCH(int, mode);
    ZorDesktopBarCloseConfirmDialog dialog(scale, ZorDesktopBarCloseConfirmDialog::Mode(mode));
    dialog.ensurePolished();
    for (QPushButton *button : {dialog.primaryButton(), dialog.secondaryButton()}) {
        button->ensurePolished();
        const int needed = button->fontMetrics().horizontalAdvance(button->text()) + 2 * int(16 * scale);
        QVERIFY2(needed <= button->width(), qPrintable(QStringLiteral("\"%1\" needs %2 px, has %3")
                                                          .arg(button->text())
                                                          .arg(needed)
                                                          .arg(button->width())));
        QVERIFY(button->x() + button->width() <= button->parentWidget()->width());
    }
    const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!folder.isEmpty() && mode == ZorDesktopBarCloseConfirmDialog::CloseConfirm) {
        QDir().mkpath(folder);
        QVERIFY(dialog.grab().save(QDir(folder).filePath(QStringLiteral("deskbar-close-dialog-scale-%1.png").arg(scale))));
    }
}

void TestDeskBar::secondDialogRejectsFirstSilently()
{
    ZorDesktopBarCloseConfirmDialog first(1.0, ZorDesktopBarCloseConfirmDialog::UpgradePrompt);
    first.showDialog(QRect());
    ZorDesktopBarCloseConfirmDialog second(1.0, ZorDesktopBarCloseConfirmDialog::UpgradePrompt);
    second.showDialog(QRect());
    QVERIFY(!first.isVisible());
    QCOMPARE(first.result(), 0);
    QVERIFY(m_events.isEmpty());
    QCOMPARE(ZorDesktopBarCloseConfirmDialog::activeDialog(), &second);
}

QTEST_MAIN(TestDeskBar)
#include "test_deskbar.moc"
