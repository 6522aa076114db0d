// The running Zorbel at the display's own resolution: the settings window a
// user opens from the command line takes its default size, and each page
// picked in its list lays out to the window's width. What is laid out where
// comes from the program itself over the accessibility bus: no horizontal
// scroll bar shows and nothing the page shows reaches past the window, also
// once "Check for updates" has its answer and the button's text grew.

#include "configurationwindow.h"
#include "settingspagesx11support.h"
#include "zoratspifind.h"
#include "zorpixelratio.h"
#include "zortesthttpserver.h"

#include <QScopeGuard>
#include <QScreen>

#include <algorithm>

using namespace ZorCaptureDesktop;
using namespace SettingsPagesX11;

namespace {

struct Element
{
    QString name;
    AtspiRole role = ATSPI_ROLE_INVALID;
    AtspiRole parentRole = ATSPI_ROLE_INVALID;
    QRect rect;
};

QString nameOf(AtspiAccessible *node)
{
    gchar *name = atspi_accessible_get_name(node, nullptr);
    const QString text = QString::fromUtf8(name ? name : "");
    g_free(name);
    return text;
}

// Every showing element under `node` with an area, depth first; a hidden
// element's children (a page not shown) are left out, and so is what a
// drop-down holds: its list is on the screen only while it is open.
void collectShowing(AtspiAccessible *node, QVector<Element> &found, AtspiRole parentRole = ATSPI_ROLE_INVALID,
                    int depth = 0)
{
    if (!node || depth > 40 || !ZorAtspi::isShowing(node))
        return;
    const AtspiRole role = atspi_accessible_get_role(node, nullptr);
    const QRect rect = ZorAtspi::extentsOf(node);
    if (!rect.isEmpty())
        found.append({nameOf(node), role, parentRole, rect});
    if (role == ATSPI_ROLE_COMBO_BOX)
        return;
    const int count = atspi_accessible_get_child_count(node, nullptr);
    for (int i = 0; i < count; ++i) {
        AtspiAccessible *child = atspi_accessible_get_child_at_index(node, i, nullptr);
        collectShowing(child, found, role, depth + 1);
        if (child)
            g_object_unref(child);
    }
}

// The showing elements of the program's settings window.
QVector<Element> settingsWindowElements(qint64 pid)
{
    QVector<Element> elements;
    ZorAtspi::findInProgram(
        pid,
        [&elements](AtspiAccessible *app) {
            ZorAtspi::Found done;
            const int windows = atspi_accessible_get_child_count(app, nullptr);
            for (int i = 0; i < windows && !done.found; ++i) {
                AtspiAccessible *window = atspi_accessible_get_child_at_index(app, i, nullptr);
                if (window && nameOf(window) == QLatin1String("Zorbel Configuration") && ZorAtspi::isShowing(window)) {
                    collectShowing(window, elements);
                    done.found = !elements.isEmpty();
                }
                if (window)
                    g_object_unref(window);
            }
            return done;
        },
        10000);
    return elements;
}

// The entries of the window's page list, in their order.
QVector<Element> pageEntries(const QVector<Element> &elements)
{
    QVector<Element> entries;
    std::copy_if(elements.cbegin(), elements.cend(), std::back_inserter(entries), [](const Element &element) {
        return element.role == ATSPI_ROLE_LIST_ITEM && element.parentRole == ATSPI_ROLE_LIST && !element.name.isEmpty();
    });
    return entries;
}

// What the page shows beyond the window's width.
QStringList faultsIn(const QVector<Element> &elements, const QRect &window)
{
    QStringList faults;
    for (const Element &element : elements) {
        // A tab bar too narrow for its tabs scrolls them with its arrows:
        // the bar is judged, not the tabs it holds.
        if (element.role == ATSPI_ROLE_PAGE_TAB)
            continue;
        if (element.role == ATSPI_ROLE_SCROLL_BAR && element.rect.width() > element.rect.height())
            faults << QStringLiteral("horizontal scroll bar %1 px wide").arg(element.rect.width());
        else if (element.rect.right() > window.right())
            faults << QStringLiteral("%1 \"%2\" ends at %3 of %4")
                          .arg(QString::fromUtf8(atspi_role_get_name(element.role)), element.name.left(30))
                          .arg(element.rect.right() - window.left() + 1)
                          .arg(window.width());
    }
    return faults;
}

QString fileNameOf(QString page)
{
    return QStringLiteral("settings-fit-e2e-%1dpi-%2.png")
        .arg(qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch()))
        .arg(page.toLower().replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char(' '), QLatin1Char('-')));
}

} // namespace

class TestSettingsFitX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyPageFitsTheOpenedWindow();
};

void TestSettingsFitX11::everyPageFitsTheOpenedWindow()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    if (!ZorAtspi::startRegistry(display))
        QSKIP("no accessibility bus");
    const auto stopRegistry = qScopeGuard([&display] { ZorAtspi::stopRegistry(display); });
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    const auto quietAgain = qScopeGuard([] { qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"); });
    // The update service knows of nothing newer.
    ZorTestHttpServer updates;
    QVERIFY(updates.listen());
    updates.setHandler([](const ZorTestHttpRequest &) { return ZorTestHttpResponse::json("[]"); });
    qputenv("ZORBEL_UPDATE_URL", updates.url().toUtf8());
    const auto noUpdates = qScopeGuard([] { qunsetenv("ZORBEL_UPDATE_URL"); });
    RunningZorbel zorbel;
    PatternWindow screen(display);
    QVERIFY2(zorbel.start(display) && zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    QVERIFY2(zorbel.secondStart({QStringLiteral("-r"), QStringLiteral("zorbel.openConfigurationWindow()")}),
             qPrintable(zorbel.log()));
    const QString id = waitForWindow(display, QStringLiteral("^Zorbel Configuration$"));
    QVERIFY2(!id.isEmpty(), qPrintable(zorbel.log()));
    waitWithEvents(1000);

    // The size the window takes on its own on this screen, nothing stored:
    // this process runs at the same resolution as the program.
    QScreen *own = QGuiApplication::primaryScreen();
    const QSize defaultSize =
        KvConf::ConfigurationWindow::placementRect(own->availableGeometry(), own->geometry(),
                                                   std::max(1.0, getPixelRatio(own)), {})
            .size();
    const QRect window = clientRect(screen.connection(), id);
    QCOMPARE(window.size(), defaultSize);

    QVector<Element> elements = settingsWindowElements(zorbel.processId());
    if (elements.isEmpty())
        QSKIP(qPrintable(QStringLiteral("the settings window showed, but the accessibility bus did not answer; ")
                         + ZorAtspi::describeApplications(zorbel.processId())));
    const QVector<Element> pages = pageEntries(elements);
    QVERIFY2(pages.size() >= 10, qPrintable(QStringLiteral("%1 page entries").arg(pages.size())));
    QStringList faults;
    for (const Element &page : pages) {
        ZorAtspi::click(display, page.rect.center());
        waitWithEvents(800);
        elements = settingsWindowElements(zorbel.processId());
        saveScreen(screen, fileNameOf(page.name));
        for (const QString &fault : faultsIn(elements, window))
            faults << page.name + QStringLiteral(": ") + fault;
    }

    // "Check for updates" on the first page, and its answer.
    ZorAtspi::click(display, pages.first().rect.center());
    // The row is far down the page: wheeled into view over the page.
    QRect check = ZorAtspi::findElement(zorbel.processId(), QStringLiteral("Check for updates"));
    for (int turn = 0; turn < 20 && !check.isEmpty() && !window.contains(check); ++turn) {
        run(display, QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QString::number(window.center().x() + window.width() / 4),
             QString::number(window.center().y()), QStringLiteral("click"), QStringLiteral("--repeat"),
             QStringLiteral("3"), QStringLiteral("5")});
        waitWithEvents(300);
        check = ZorAtspi::findElement(zorbel.processId(), QStringLiteral("Check for updates"));
    }
    QVERIFY2(window.contains(check), qPrintable(ZorAtspi::describeApplications(zorbel.processId())));
    ZorAtspi::click(display, check.center());
    QVERIFY2(!ZorAtspi::findElement(zorbel.processId(), QStringLiteral("Already the latest version")).isEmpty(),
             qPrintable(zorbel.log()));
    waitWithEvents(500);
    saveScreen(screen, fileNameOf(pages.first().name + QStringLiteral("-after-an-update-check")));
    for (const QString &fault : faultsIn(settingsWindowElements(zorbel.processId()), window))
        faults << pages.first().name + QStringLiteral(" after an update check: ") + fault;
    QCOMPARE(clientRect(screen.connection(), id).size(), defaultSize);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n    "))));
    QVERIFY(zorbel.isRunning());
}

ZOR_SETTINGS_PAGES_TEST_MAIN_AT_DISPLAY_DPI(TestSettingsFitX11)

#include "test_settings_fit_x11.moc"
