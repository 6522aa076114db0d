// A user edits the settings pages of the running Zorbel with the mouse and
// keyboard: adds a global action and gives it a hot key that then runs its
// script, types a quick-save template that the next quick save follows, and
// gives the selection border a colour of its own that the settings file keeps.
// Where most controls sit comes from the same page built here on the same
// display at the real window's size; the selection border's come from the
// running program itself.

#include "confwidgetactions.h"
#include "confwidgetpindesktop.h"
#include "confwidgetsave.h"
#include "editactiondialog.h"
#include "keysequenceedit.h"
#include "settingspagesx11support.h"
#include "zoratspifind.h"
#include "zorsuffixcombolineedit.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRadioButton>
#include <QScopeGuard>
#include <QDate>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

using namespace ZorCaptureDesktop;
using namespace SettingsPagesTest;
using namespace SettingsPagesX11;

class TestSettingsPagesX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void addedActionRunsOnItsHotKey();
    void quickSaveFollowsTheTypedTemplate();
    void desktopListIsTheWindowManagers();
    void selectionBorderTakesTheChosenColour();

private:
    QTemporaryDir m_replicaHome;
};

void TestSettingsPagesX11::initTestCase()
{
    QVERIFY(!qEnvironmentVariableIsEmpty("DISPLAY"));
    declareSettings(m_replicaHome.filePath(QStringLiteral("LocalStorage.data")));
}

void TestSettingsPagesX11::addedActionRunsOnItsHotKey()
{
    const QByteArray display = qgetenv("DISPLAY");
    QTemporaryDir target;
    const QString touched = target.filePath(QStringLiteral("e2e"));
    RunningZorbel zorbel;
    PatternWindow screen(display);
    const QRect real = startOnPage(zorbel, screen, QStringLiteral("Shortcuts/Actions"), "{}");
    QVERIFY2(!real.isEmpty(), qPrintable(zorbel.log()));

    // "Add New Action" below the last row. The replica leaves the screen
    // before the real window is clicked.
    KvConf::ConfigurationWindow *replica = replicaAt(QStringLiteral("Shortcuts/Actions"), real.size());
    auto *page = rowFor<KvConf::ConfWidgetActions>(replica, QStringLiteral("Shortcuts/Actions.Global Shortcuts"));
    QVERIFY(page);
    scrollReplicaToEnd(replica);
    const QPoint addButton = onScreen(page->addButton(), replica, real);
    replica->hide();
    wheelToEnd(display, real.center());
    click(display, addButton);

    const QString dialogId = waitForWindow(display, QStringLiteral("^Edit Action$"), 10000);
    if (dialogId.isEmpty())
        saveScreen(screen, QStringLiteral("settings-pages-e2e-no-dialog.png"));
    QVERIFY2(!dialogId.isEmpty(), qPrintable(zorbel.log()));
    const QRect dialogRect = clientRect(screen.connection(), dialogId);
    QMap<QString, QPoint> dialogParts;
    {
        EditActionDialog dialogReplica(QJsonObject{});
        dialogReplica.resize(dialogRect.size());
        dialogReplica.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialogReplica));
        for (const char *name : {"edtName", "editScript", "btnApply"})
            dialogParts.insert(QLatin1String(name),
                               onScreen(dialogReplica.findChild<QWidget *>(QLatin1String(name)), &dialogReplica,
                                        dialogRect));
    }
    waitWithEvents(300);
    click(display, dialogParts.value(QStringLiteral("edtName")));
    type(display, QStringLiteral("Touch from a hot key"));
    click(display, dialogParts.value(QStringLiteral("editScript")));
    type(display, QStringLiteral("zorbel.runSystem(\"touch %1\")").arg(touched));
    click(display, dialogParts.value(QStringLiteral("btnApply")));
    QVERIFY(waitFor([&] { return waitForWindow(display, QStringLiteral("^Edit Action$"), 200).isEmpty(); }, 10000));

    // The new row's key field, at the end of the page.
    QJsonObject record{{"title", "Touch from a hot key"}, {"script", "true"}, {"type", 256}};
    ConfStorage::instance()->createDynamicConf(QStringLiteral("Action.Touch from a hot key"), record, nullptr);
    replica = replicaAt(QStringLiteral("Shortcuts/Actions"), real.size());
    page = rowFor<KvConf::ConfWidgetActions>(replica, QStringLiteral("Shortcuts/Actions.Global Shortcuts"));
    QVERIFY(page && !page->rows().isEmpty());
    scrollReplicaToEnd(replica);
    const QPoint keyField = onScreen(page->rows().last()->shortcutEdit(), replica, real);
    // The page list takes the keyboard afterwards: a key field holding it
    // keeps the global keys switched off while it records.
    auto *pageList = replica->findChild<QListView *>(QStringLiteral("configList"));
    const QPoint listEntry =
        real.topLeft() + pageList->viewport()->mapTo(replica, pageList->visualRect(pageList->currentIndex()).center());
    replica->hide();
    waitWithEvents(300);
    wheelToEnd(display, real.center());
    click(display, keyField);
    key(display, QStringLiteral("ctrl+alt+9"));
    saveScreen(screen, QStringLiteral("settings-pages-e2e-action-row.png"));
    click(display, listEntry);

    // The hot key runs the script wherever the keyboard is.
    QVERIFY2(waitFor(
        [&] {
            key(display, QStringLiteral("ctrl+alt+9"));
            return QFile::exists(touched);
        },
        15000), qPrintable(zorbel.log()));
    QVERIFY(zorbel.isRunning());
}

void TestSettingsPagesX11::quickSaveFollowsTheTypedTemplate()
{
    const QByteArray display = qgetenv("DISPLAY");
    RunningZorbel zorbel;
    PatternWindow screen(display);
    const QRect real = startOnPage(zorbel, screen, QStringLiteral("Save"),
                                   R"({"Save.QuickSave.showNotification": {"v": false, "t": 1700000000}})");
    QVERIFY2(!real.isEmpty(), qPrintable(zorbel.log()));

    KvConf::ConfigurationWindow *replica = replicaAt(QStringLiteral("Save"), real.size());
    auto *quick = rowFor<KvConf::ConfWidgetQuickSave>(replica, QStringLiteral("Save.QuickSave"));
    QVERIFY(quick);
    // With the display's real fonts the page fits the window's width.
    auto *area = replica->findChild<QScrollArea *>(QStringLiteral("scrollArea"));
    QCOMPARE(area->horizontalScrollBar()->maximum(), 0);
    const QString folder = zorbel.home() + QStringLiteral("/quick");
    const QString year = QString::number(QDate::currentDate().year());
    const QPoint pathField = onScreen(quick->pathEdit(), replica, real);
    replica->hide();
    waitWithEvents(300);
    click(display, pathField);
    key(display, QStringLiteral("ctrl+a"));
    type(display, folder + QStringLiteral("/$yyyy$/shot_%width%x%height%.png"));
    saveScreen(screen, QStringLiteral("settings-pages-e2e-save-page.png"));

    // A capture of a known area, quick saved.
    QVERIFY(screen.show());
    const QList<QRect> windows = openCaptureByHotKey(display, screen, 1);
    QVERIFY2(!windows.isEmpty(), qPrintable(zorbel.log()));
    const QRect selection(200, 150, 240, 160);
    QVERIFY2(selectAreaInCapture(display, screen, selection), qPrintable(zorbel.log()));
    key(display, QStringLiteral("ctrl+shift+s"));
    const QString expected = QStringLiteral("%1/%2/shot_240x160.png").arg(folder, year);
    if (!waitFor([&] { return QFile::exists(expected); }, 15000)) {
        saveScreen(screen, QStringLiteral("settings-pages-e2e-no-save.png"));
        QString found;
        QDirIterator it(zorbel.home(), {QStringLiteral("*.png")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            found += it.next() + QLatin1Char('\n');
        QFAIL(qPrintable(QStringLiteral("no %1; PNGs: %2\n%3").arg(expected, found, zorbel.log())));
    }
    // The picture is there once it reads whole.
    QImage saved;
    ZOR_TRY_VERIFY2(!(saved = QImage(expected)).isNull(), zorbel.log());
    QCOMPARE(saved.size(), selection.size());
    QCOMPARE(saved.pixel(10, 10) & 0xffffff, PatternWindow::colourAt(210, 160) & 0xffffff);
    saved.save(artifactPath(QStringLiteral("settings-pages-e2e-quick-save.png")));
}

// The window manager's desktops, as xprop reads them, are the choices.
void TestSettingsPagesX11::desktopListIsTheWindowManagers()
{
    const QByteArray display = qgetenv("DISPLAY");
    const QString number = QString::fromLatin1(
        run(display, QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_NUMBER_OF_DESKTOPS")}));
    const int desktops = number.section(QLatin1Char('='), 1).trimmed().toInt();
    QVERIFY2(desktops > 0, qPrintable(number));
    KvConf::ConfigurationWindow *window = openPage(QStringLiteral("Pin"));
    auto *row = rowFor<KvConf::ConfWidgetPinDesktopDisplay>(window, QStringLiteral("Pin.DesktopDisplayMode"));
    QVERIFY(row);
    row->modeBox()->setCurrentIndex(KvConf::ConfWidgetPinDesktopDisplay::SpecificDesktop);
    QCOMPARE(row->desktopBox()->count(), desktops);
    const QString names = QString::fromUtf8(
        run(display, QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_DESKTOP_NAMES")}));
    for (int i = 0; i < desktops; ++i) {
        const QString shown = row->desktopBox()->itemText(i);
        QVERIFY2(names.contains(QLatin1Char('"') + shown + QLatin1Char('"')) || shown == QStringLiteral("Desktop %1").arg(i + 1),
                 qPrintable(shown + QLatin1String(" / ") + names));
    }
    window->hide();
}

// "Appearance": the selection border's own colour, typed into the colour
// dialog's hex field; the program's settings file holds both. The controls
// are found where the running program lays them out, told over the
// accessibility bus: the button by its text, the radio button without a
// text as the one in front of it.
void TestSettingsPagesX11::selectionBorderTakesTheChosenColour()
{
    const QByteArray display = qgetenv("DISPLAY");
    if (!ZorAtspi::startRegistry(display))
        QSKIP("no accessibility bus");
    const auto stopRegistry = qScopeGuard([&display] { ZorAtspi::stopRegistry(display); });
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    const auto quietAgain = qScopeGuard([] { qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"); });
    const QString borderKey = QStringLiteral("Appearance.Screenshot.SelectionBorderColorMode");
    RunningZorbel zorbel;
    PatternWindow screen(display);
    const QRect real = startOnPage(zorbel, screen, QStringLiteral("Appearance"), "{}");
    QVERIFY2(!real.isEmpty(), qPrintable(zorbel.log()));

    // The row is near the page's end.
    wheelToEnd(display, real.center());
    const QString buttonName = QStringLiteral("Change color");
    const QRect colourButton = ZorAtspi::findElement(zorbel.processId(), buttonName);
    const QRect ownRadio = ZorAtspi::findBeforeElement(zorbel.processId(), buttonName, ATSPI_ROLE_RADIO_BUTTON);
    saveScreen(screen, QStringLiteral("settings-pages-e2e-selection-border-row.png"));
    // Seen under a loaded full suite: the window is up, but the bus never
    // answers for the program; that says nothing about the page.
    if (colourButton.isEmpty()
        && ZorAtspi::findElement(zorbel.processId(), QStringLiteral("Zorbel Configuration"), 2000).isEmpty())
        QSKIP("the settings window showed, but the accessibility bus did not answer");
    QVERIFY2(real.contains(colourButton) && real.contains(ownRadio),
             qPrintable(QStringLiteral("button %1,%2 %3x%4, radio %5,%6 %7x%8 in the window at %9,%10 %11x%12; %13")
                            .arg(colourButton.x())
                            .arg(colourButton.y())
                            .arg(colourButton.width())
                            .arg(colourButton.height())
                            .arg(ownRadio.x())
                            .arg(ownRadio.y())
                            .arg(ownRadio.width())
                            .arg(ownRadio.height())
                            .arg(real.x())
                            .arg(real.y())
                            .arg(real.width())
                            .arg(real.height())
                            .arg(ZorAtspi::describeApplications(zorbel.processId()))));
    click(display, ownRadio.center());
    // The button is enabled once the radio is on; its place does not change.
    click(display, colourButton.center());

    const QString dialogId = waitForWindow(display, QStringLiteral("^Select Color$"), 10000);
    if (dialogId.isEmpty())
        saveScreen(screen, QStringLiteral("settings-pages-e2e-no-colour-dialog.png"));
    QVERIFY2(!dialogId.isEmpty(), qPrintable(zorbel.log()));
    // The dialog's "HTML:" field, reached by its mnemonic.
    waitWithEvents(300);
    key(display, QStringLiteral("alt+h"));
    key(display, QStringLiteral("ctrl+a"));
    type(display, QStringLiteral("#12a4c8"));
    saveScreen(screen, QStringLiteral("settings-pages-e2e-colour-dialog.png"));
    key(display, QStringLiteral("Return"));

    const QString file = zorbel.home() + QStringLiteral("/data/Zorbel/Config/ZorbelConfig.json");
    QJsonObject stored;
    const bool saved = waitFor(
        [&] {
            QFile json(file);
            if (!json.open(QIODevice::ReadOnly))
                return false;
            stored = QJsonDocument::fromJson(json.readAll()).object();
            const QString colour = stored.value(borderKey + QStringLiteral(".color")).toObject().value("v").toString();
            return QColor::fromRgba(colour.toUInt(nullptr, 16)) == QColor(0x12, 0xa4, 0xc8);
        },
        15000);
    saveScreen(screen, QStringLiteral("settings-pages-e2e-selection-border.png"));
    QVERIFY2(saved, qPrintable(QJsonDocument(stored).toJson() + zorbel.log()));
    QCOMPARE(stored.value(borderKey).toObject().value("v").toString(), QStringLiteral("color"));
    QVERIFY(zorbel.isRunning());
}

ZOR_SETTINGS_PAGES_TEST_MAIN(TestSettingsPagesX11)

#include "test_settings_pages_x11.moc"
