// The search of the viewable windows by name and by process
// (tests/support/zorwmstacking_x11.h): a window is found by its title,
// whatever the case, and by its _NET_WM_PID, not once it is unmapped, and
// every search of a hundred finds it while another client makes and
// destroys windows as fast as it can, as a busy desk does (menus, tooltips,
// a window manager's frames).

#include "zorforeignwindows_x11.h"
#include "zortesttime.h"
#include "zorwmstacking_x11.h"

#include <QtTest>

#include <atomic>
#include <thread>

namespace {

constexpr uint32_t kPid = 4545;
const QString kTitle = QStringLiteral("Searched probe");

enum class By { Name, NameOtherCase, Pid };

// Windows made, mapped and destroyed in bursts on a connection of its own
// until it goes, as menus and tooltips are.
class WindowChurn
{
public:
    explicit WindowChurn(const QByteArray &display)
        : m_thread([this, display] {
              xcb_connection_t *c = xcb_connect(display.constData(), nullptr);
              if (xcb_connection_has_error(c)) {
                  xcb_disconnect(c);
                  return;
              }
              const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
              while (!m_stop) {
                  xcb_window_t burst[20];
                  for (xcb_window_t &window : burst) {
                      window = xcb_generate_id(c);
                      // Past the window manager, which would fall behind managing them.
                      const uint32_t overrideRedirect = 1;
                      xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 8, 8, 0,
                                        XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_OVERRIDE_REDIRECT,
                                        &overrideRedirect);
                      xcb_map_window(c, window);
                  }
                  // Each burst lives for a round trip of the server.
                  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
                  for (xcb_window_t window : burst)
                      xcb_destroy_window(c, window);
                  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
                  m_bursts.fetch_add(1);
              }
              xcb_disconnect(c);
          })
    {
    }
    ~WindowChurn()
    {
        m_stop = true;
        m_thread.join();
    }
    int bursts() const { return m_bursts.load(); }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_bursts{0};
    std::thread m_thread;
};

} // namespace

Q_DECLARE_METATYPE(By)

class TestZorWindowSearchX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void findsTheWindowsThatStay_data();
    void findsTheWindowsThatStay();
};

void TestZorWindowSearchX11::findsTheWindowsThatStay_data()
{
    QTest::addColumn<By>("by");
    QTest::addColumn<bool>("churn");
    QTest::addColumn<bool>("mapped");
    const struct
    {
        const char *name;
        By by;
    } searches[] = {{"by name", By::Name}, {"by name in another case", By::NameOtherCase}, {"by pid", By::Pid}};
    for (const auto &search : searches) {
        for (bool churn : {false, true}) {
            for (bool mapped : {true, false})
                QTest::addRow("%s, %s, %s", search.name, churn ? "windows coming and going" : "a still desk",
                              mapped ? "mapped" : "unmapped")
                    << search.by << churn << mapped;
        }
    }
}

void TestZorWindowSearchX11::findsTheWindowsThatStay()
{
    QFETCH(By, by);
    QFETCH(bool, churn);
    QFETCH(bool, mapped);
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    ZorForeignWindowSpec spec;
    spec.title = kTitle;
    spec.className = "SearchedProbe";
    spec.pid = kPid;
    spec.geometry = QRect(200, 150, 240, 160);
    ZorForeignWindows windows({spec});
    QVERIFY(windows.isValid());
    const QString window = QString::number(windows.windows().first());
    ZorXcbConnection connection(display.constData());
    QVERIFY(connection.isValid());
    // Its WM_NAME beside its _NET_WM_NAME, as toolkits set both.
    const QByteArray title = kTitle.toUtf8();
    xcb_change_property(connection.get(), XCB_PROP_MODE_REPLACE, windows.windows().first(), XCB_ATOM_WM_NAME,
                        XCB_ATOM_STRING, 8, uint32_t(title.size()), title.constData());
    xcb_flush(connection.get());
    const auto search = [&] {
        switch (by) {
        case By::Name:
            return ZorWmStacking::viewableWindowsNamed(display, QStringLiteral("^%1$").arg(kTitle));
        case By::NameOtherCase:
            return ZorWmStacking::viewableWindowsNamed(display, QStringLiteral("^%1$").arg(kTitle.toUpper()));
        case By::Pid:
            break;
        }
        return ZorWmStacking::visibleWindowsOf(display, kPid);
    };
    QVERIFY(zorWaitFor([&] { return search() == QStringList{window}; }, 15000, QStringLiteral("the probe listed")));
    if (!mapped) {
        xcb_unmap_window(connection.get(), windows.windows().first());
        std::free(xcb_get_input_focus_reply(connection.get(), xcb_get_input_focus(connection.get()), nullptr));
        QVERIFY(zorWaitFor([&] { return search().isEmpty(); }, 15000, QStringLiteral("the unmapped probe unlisted")));
    }
    std::unique_ptr<WindowChurn> others;
    if (churn) {
        others = std::make_unique<WindowChurn>(display);
        QVERIFY(zorWaitFor([&] { return others->bursts() >= 5; }, 15000, QStringLiteral("windows coming and going")));
    }
    const QStringList expected = mapped ? QStringList{window} : QStringList();
    int missed = 0;
    QStringList lastMiss;
    for (int i = 0; i < 100; ++i) {
        const QStringList found = search();
        if (found != expected) {
            ++missed;
            lastMiss = found;
        }
    }
    if (others)
        qInfo("%d bursts of windows meanwhile", others->bursts());
    QVERIFY2(missed == 0, qPrintable(QStringLiteral("%1 of 100 searches listed [%2], not [%3]")
                                         .arg(missed)
                                         .arg(lastMiss.join(QLatin1Char(' ')), expected.join(QLatin1Char(' ')))));
}

QTEST_MAIN(TestZorWindowSearchX11)
#include "test_zorwindowsearch_x11.moc"
