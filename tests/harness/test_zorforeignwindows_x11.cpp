// The identifiers of the windows tests make (tests/support/zorfreshwindowid_x11.h)
// and the windows made with them under a window manager that is behind with
// its events, as on a busy machine: it is stopped while an earlier client's
// windows go and a new one is made, and the new window is still where it was
// asked to be.

#include "zorcapturedesktop_x11.h"
#include "zorforeignwindows_x11.h"
#include "zorfreshwindowid_x11.h"
#include "zorprocesspause.h"
#include "zortesttime.h"

#include <QScopeGuard>
#include <QSet>
#include <QtTest>

#include <csignal>
#include <memory>
#include <optional>

namespace {

ZorForeignWindowSpec spec(const QString &title, const QRect &geometry)
{
    ZorForeignWindowSpec s;
    s.title = title;
    s.className = "ForeignProbe";
    s.pid = 4141;
    s.geometry = geometry;
    return s;
}

// Managed windows made as an ordinary program makes them, on a connection of
// its own with the library's identifiers; they go with the connection, as a
// program's windows go when it ends.
class OrdinaryProgramWindows
{
public:
    explicit OrdinaryProgramWindows(const QVector<QRect> &rects)
    {
        xcb_connection_t *c = m_conn.get();
        if (!m_conn.isValid())
            return;
        for (const QRect &g : rects) {
            const xcb_window_t window = xcb_generate_id(c);
            const uint32_t background = 0x30b070;
            xcb_create_window(c, XCB_COPY_FROM_PARENT, window, m_conn.root(), int16_t(g.x()), int16_t(g.y()),
                              uint16_t(g.width()), uint16_t(g.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                              XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL, &background);
            xcb_map_window(c, window);
            m_windows << window;
        }
        xcb_flush(c);
    }
    const QVector<xcb_window_t> &windows() const { return m_windows; }

private:
    ZorXcbConnection m_conn;
    QVector<xcb_window_t> m_windows;
};

QVector<uint32_t> managedWindows()
{
    ZorXcbConnection conn;
    return zorGetCardinals(conn.get(), conn.root(), zorInternAtom(conn.get(), "_NET_CLIENT_LIST_STACKING"),
                           XCB_ATOM_WINDOW);
}

QString hex(const QVector<xcb_window_t> &windows)
{
    QStringList names;
    for (xcb_window_t w : windows)
        names << QString::number(w, 16);
    return names.join(QLatin1Char(' '));
}

} // namespace

class TestZorForeignWindowsX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void identifiersAreNeverOnesGivenBefore();
    void newWindowIsWhereAskedAfterAnEarlierClientsWindows_data();
    void newWindowIsWhereAskedAfterAnEarlierClientsWindows();
};

// Over connections opened one after another (each taking the last one's
// range), beside the library's own count: no identifier comes twice, each is
// in its connection's range, and the server takes each for a window.
void TestZorForeignWindowsX11::identifiersAreNeverOnesGivenBefore()
{
    QSet<xcb_window_t> fresh;
    QSet<xcb_window_t> ordinary;
    for (int connection = 0; connection < 6; ++connection) {
        ZorXcbConnection conn;
        QVERIFY(conn.isValid());
        xcb_connection_t *c = conn.get();
        const xcb_setup_t *setup = xcb_get_setup(c);
        for (int i = 0; i < 4; ++i) {
            // What an ordinary client of this range has: the library's count.
            ordinary << xcb_generate_id(c);
            const xcb_window_t id = zorFreshWindowId(c);
            QVERIFY2(!fresh.contains(id), qPrintable(QString::number(id, 16) + QStringLiteral(" was given before")));
            fresh << id;
            QCOMPARE(id & ~setup->resource_id_mask, setup->resource_id_base);
            const uint32_t background = 0x3070b0;
            ZorXcbReply<xcb_generic_error_t> error(xcb_request_check(
                c, xcb_create_window_checked(c, XCB_COPY_FROM_PARENT, id, conn.root(), 0, 0, 10, 10, 0,
                                             XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL,
                                             &background)));
            QVERIFY2(!error, qPrintable(QStringLiteral("the server refused %1: error %2")
                                            .arg(id, 0, 16)
                                            .arg(error ? error->error_code : 0)));
        }
    }
    QVERIFY2(!fresh.intersects(ordinary), "an identifier an ordinary client had was given");
}

void TestZorForeignWindowsX11::newWindowIsWhereAskedAfterAnEarlierClientsWindows_data()
{
    // Who made the windows that go while the window manager is stopped: the
    // test's own foreign windows, or a program that ends.
    QTest::addColumn<QString>("earlier");
    // The new window: a managed foreign window, or the desktop's picture (override-redirect).
    QTest::addColumn<QString>("made");
    for (const QString &earlier : {QStringLiteral("foreign windows"), QStringLiteral("program")}) {
        for (const QString &made : {QStringLiteral("foreign window"), QStringLiteral("picture")})
            QTest::addRow("%s after %s", qPrintable(made), qPrintable(earlier)) << earlier << made;
    }
}

void TestZorForeignWindowsX11::newWindowIsWhereAskedAfterAnEarlierClientsWindows()
{
    QFETCH(QString, earlier);
    QFETCH(QString, made);
    const pid_t windowManager = pid_t(qEnvironmentVariableIntValue("ZORBEL_TEST_WM_PID"));
    if (windowManager <= 0)
        QSKIP("The test session names no window manager process (ZORBEL_TEST_WM_PID)");

    // A few windows, as a program has: the picture makes other resources
    // before its window.
    const QVector<QRect> earlierRects{QRect(60, 80, 300, 200), QRect(420, 80, 200, 150), QRect(60, 420, 240, 160)};
    QVector<xcb_window_t> earlierIds;
    std::unique_ptr<ZorForeignWindows> foreign;
    std::unique_ptr<OrdinaryProgramWindows> program;
    if (earlier == QLatin1String("foreign windows")) {
        QVector<ZorForeignWindowSpec> specs;
        for (const QRect &r : earlierRects)
            specs << spec(QStringLiteral("Earlier"), r);
        foreign = std::make_unique<ZorForeignWindows>(specs);
        QVERIFY(foreign->isValid());
        earlierIds = foreign->windows();
    } else {
        program = std::make_unique<OrdinaryProgramWindows>(earlierRects);
        earlierIds = program->windows();
        QCOMPARE(earlierIds.size(), earlierRects.size());
    }
    const auto allListed = [&] {
        const QVector<uint32_t> managed = managedWindows();
        return std::all_of(earlierIds.begin(), earlierIds.end(), [&](xcb_window_t w) { return managed.contains(w); });
    };
    ZOR_TRY_VERIFY(allListed());

    // The window manager still holds the earlier windows when the new one comes.
    ZorXcbConnection server;
    std::optional<ProcessPause> pause;
    pause.emplace(windowManager, server.get());
    QVERIFY(pause->stopped());
    foreign.reset();
    program.reset();

    if (made == QLatin1String("picture")) {
        ZorCaptureDesktop::PatternWindow picture(qgetenv("DISPLAY"));
        QVERIFY(picture.show());
        pause.reset();
        xcb_connection_t *c = picture.connection();
        const xcb_window_t window = picture.window();
        // Once the window manager has caught up with the earlier windows' going.
        const auto noneListed = [&] {
            const QVector<uint32_t> managed = managedWindows();
            return std::none_of(earlierIds.begin(), earlierIds.end(), [&](xcb_window_t w) { return managed.contains(w); });
        };
        ZOR_TRY_VERIFY(noneListed());
        ZorXcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
        ZorXcbReply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
        ZorXcbReply<xcb_get_window_attributes_reply_t> a(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
        QVERIFY(tree && g && a);
        const QString where = QStringLiteral("%1 %2,%3 %4x%5 %6")
                                  .arg(QLatin1String(tree->parent == tree->root ? "on the root" : "reparented"))
                                  .arg(g->x)
                                  .arg(g->y)
                                  .arg(g->width)
                                  .arg(g->height)
                                  .arg(QLatin1String(a->map_state == XCB_MAP_STATE_VIEWABLE ? "shown" : "not shown"));
        QVERIFY2(where == QLatin1String("on the root 0,0 1280x800 shown"),
                 qPrintable(QStringLiteral("picture %1 (earlier windows %2) %3")
                                .arg(window, 0, 16)
                                .arg(hex(earlierIds), where)));
        return;
    }

    const QRect asked(1000, 600, 100, 60);
    ZorForeignWindows later({spec(QStringLiteral("Later"), asked)});
    QVERIFY(later.isValid());
    const xcb_window_t window = later.windows().first();
    // A round trip: the server has the new window before the window manager goes on.
    later.frameOf(window);
    pause.reset();
    ZOR_TRY_VERIFY(later.allManaged());
    const auto framedWhereAsked = [&] {
        const QRect frame = later.frameOf(window);
        return frame.topLeft() == asked.topLeft() && frame.width() > asked.width() && frame.height() > asked.height();
    };
    const auto seen = [&] {
        const QRect frame = later.frameOf(window);
        return QStringLiteral("window %1 (earlier windows %2) framed at %3,%4 %5x%6")
            .arg(window, 0, 16)
            .arg(hex(earlierIds))
            .arg(frame.x())
            .arg(frame.y())
            .arg(frame.width())
            .arg(frame.height());
    };
    ZOR_TRY_VERIFY2(framedWhereAsked(), qPrintable(seen()));
}

QTEST_GUILESS_MAIN(TestZorForeignWindowsX11)
#include "test_zorforeignwindows_x11.moc"
