// The built program's windows as a task bar and a pager see them: after a
// start, every window of the program the window manager lists is one the
// user opened (the welcome tour on a first start) or is out of task bars and
// pagers (_NET_WM_STATE_SKIP_TASKBAR and _SKIP_PAGER), and every one has a
// title in the program's own words, never a form designer's placeholder.

#include "zorcapturedesktop_x11.h"
#include "zortrayhost_x11.h"
#include "zortesttime.h"
#include "zorwmstacking_x11.h"

#include <QtTest>

#include <xcb/xcb.h>

#include <algorithm>
#include <csignal>
#include <cstring>

using namespace ZorCaptureDesktop;

namespace {

struct ListedWindow
{
    quint32 id = 0;
    QString title;
    bool skipTaskbar = false;
    bool skipPager = false;
};

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

QByteArray property(xcb_connection_t *c, quint32 window, xcb_atom_t name, xcb_atom_t type)
{
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, type, 0, 4096), nullptr), &std::free);
    if (!reply)
        return QByteArray();
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

// The mapped windows of process `pid` the window manager lists.
QVector<ListedWindow> listedWindows(xcb_connection_t *c, qint64 pid)
{
    const xcb_atom_t pidAtom = atom(c, "_NET_WM_PID");
    const xcb_atom_t state = atom(c, "_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = atom(c, "_NET_WM_STATE_SKIP_TASKBAR");
    const xcb_atom_t skipPager = atom(c, "_NET_WM_STATE_SKIP_PAGER");
    const xcb_atom_t netName = atom(c, "_NET_WM_NAME");
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    QVector<ListedWindow> windows;
    for (quint32 id : ZorWmStacking::rootWindows(c, "_NET_CLIENT_LIST")) {
        const QByteArray owner = property(c, id, pidAtom, XCB_ATOM_CARDINAL);
        if (owner.size() != 4 || *reinterpret_cast<const quint32 *>(owner.constData()) != quint32(pid))
            continue;
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr), &std::free);
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        ListedWindow window;
        window.id = id;
        QByteArray title = property(c, id, netName, utf8);
        if (title.isEmpty())
            title = property(c, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
        window.title = QString::fromUtf8(title);
        const QByteArray states = property(c, id, state, XCB_ATOM_ATOM);
        for (int i = 0; i + 4 <= states.size(); i += 4) {
            const quint32 value = *reinterpret_cast<const quint32 *>(states.constData() + i);
            window.skipTaskbar |= value == skipTaskbar;
            window.skipPager |= value == skipPager;
        }
        windows.append(window);
    }
    return windows;
}

// What is wrong with the listed windows, one line a window; empty when all hold.
QStringList faults(const QVector<ListedWindow> &windows, const QStringList &userWindows)
{
    static const QStringList placeholders{QStringLiteral("Form"), QStringLiteral("MainWindow"),
                                          QStringLiteral("Dialog"), QStringLiteral("Widget")};
    QStringList found;
    for (const ListedWindow &window : windows) {
        const QString name = QStringLiteral("0x%1 \"%2\"").arg(window.id, 0, 16).arg(window.title);
        if (window.title.trimmed().isEmpty() || placeholders.contains(window.title))
            found << name + QStringLiteral(": no readable title");
        if (!userWindows.contains(window.title) && !(window.skipTaskbar && window.skipPager))
            found << name + QStringLiteral(": the user did not open it, yet it is in task bars or pagers");
    }
    return found;
}

} // namespace

class TestZorbelWindowLists : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void windowsOutOfListsAndTitled_data();
    void windowsOutOfListsAndTitled();

private:
    QProcess m_trayer;
    QByteArray m_display;
};

void TestZorbelWindowLists::initTestCase()
{
    m_display = qgetenv("DISPLAY");
    QVERIFY(!m_display.isEmpty());
    QVERIFY2(zorStartTrayHost(m_trayer), "trayer is missing: run scripts/install-deps.sh");
    ZOR_TRY_VERIFY_WITH_TIMEOUT(zorTrayHasOwner(), 10000);
}

void TestZorbelWindowLists::cleanupTestCase()
{
    if (m_trayer.state() != QProcess::NotRunning) {
        ::kill(pid_t(m_trayer.processId()), SIGTERM);
        m_trayer.waitForFinished(zorTestCeiling(5000));
    }
}

void TestZorbelWindowLists::windowsOutOfListsAndTitled_data()
{
    QTest::addColumn<bool>("firstRun");
    QTest::addColumn<QStringList>("userWindows");
    QTest::newRow("at rest") << false << QStringList();
    // The tour opens for the user, in the task bar like any window of theirs.
    QTest::newRow("first start") << true << QStringList{QStringLiteral("Welcome to Zorbel")};
}

void TestZorbelWindowLists::windowsOutOfListsAndTitled()
{
    QFETCH(bool, firstRun);
    QFETCH(QStringList, userWindows);
    RunningZorbel zorbel;
    zorbel.setFirstRun(firstRun);
    QVERIFY2(zorbel.start(m_display) && zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(zorFindTrayIcon().x() >= 0, qPrintable(zorbel.log()), 20000);

    xcb_connection_t *c = xcb_connect(m_display.constData(), nullptr);
    QVERIFY(c && !xcb_connection_has_error(c));
    const auto disconnect = qScopeGuard([c] { xcb_disconnect(c); });
    // Every window the start maps (the session's helper among them; the
    // tour when it opens), each holding what it should once the window
    // manager has handled it.
    QVector<ListedWindow> windows;
    QStringList found;
    const bool settled = QTest::qWaitFor(
        [&] {
            windows = listedWindows(c, zorbel.processId());
            QStringList titles;
            for (const ListedWindow &window : windows)
                titles << window.title;
            found = faults(windows, userWindows);
            const bool toursShown = std::all_of(userWindows.cbegin(), userWindows.cend(),
                                                [&](const QString &title) { return titles.contains(title); });
            return !windows.isEmpty() && toursShown && found.isEmpty();
        },
        zorTestCeiling(20000));
    QStringList listed;
    for (const ListedWindow &window : windows)
        listed << QStringLiteral("0x%1 \"%2\" skip taskbar %3 pager %4")
                      .arg(window.id, 0, 16)
                      .arg(window.title)
                      .arg(window.skipTaskbar)
                      .arg(window.skipPager);
    QVERIFY2(settled, qPrintable(QStringLiteral("listed: %1\nfaults: %2").arg(listed.join(QStringLiteral("; ")),
                                                                               found.join(QStringLiteral("; ")))));
    QVERIFY(zorbel.isRunning());
}

QTEST_MAIN(TestZorbelWindowLists)
#include "test_zorbelwindowlists_x11.moc"
