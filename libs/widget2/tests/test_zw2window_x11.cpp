// A base window with its title bar on the real display under openbox, driven
// by XTest input from a connection of the test's own.

#include "zw2basewindow.h"
#include "zw2themecontrol.h"
#include "zw2tooltip.h"
#include "zw2windowtitlebar.h"
#include "zorbelicon.h"
#include "zortestcompositor.h"
#include "zortranslucency.h"
#include "zorxcb_x11.h"

#include "xtestdesktop.h"
#include "zortesttime.h"

#include <QLabel>
#include <QtTest>

#include <functional>

using namespace ZorWidget2;

class TestWindowX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void noWindowManagerTitleBar();
    void pinKeepsAbove();
    void dragOnTitleTextMoves();
    void dragOnPinDoesNotMove();
    void edgeDragResizes();
    void closeButtonCloses();
    void hoverShowsKitTooltip();

private:
    QVector<uint32_t> cardinals(const char *property);
    bool hasAboveState();
    QRect serverGeometry();
    void click(QPoint global);
    void drag(QPoint from, QPoint delta, const std::function<bool()> &followed = {});
    ZorTooltip *hoverForTooltip(QWidget *target);

    std::unique_ptr<XTestDesktop> m_desktop;
    std::unique_ptr<BaseWindow> m_window;
    WindowTitleBar *m_bar = nullptr;
};

QVector<uint32_t> TestWindowX11::cardinals(const char *property)
{
    xcb_connection_t *c = m_desktop->connection();
    return zorGetCardinals(c, xcb_window_t(m_window->winId()), zorInternAtom(c, property));
}

bool TestWindowX11::hasAboveState()
{
    xcb_connection_t *c = m_desktop->connection();
    const xcb_atom_t above = zorInternAtom(c, "_NET_WM_STATE_ABOVE");
    const auto reply = zorGetProperty(c, xcb_window_t(m_window->winId()), zorInternAtom(c, "_NET_WM_STATE"),
                                      XCB_ATOM_ATOM);
    if (!reply)
        return false;
    const auto *atoms = reinterpret_cast<const xcb_atom_t *>(reply->data.constData());
    const int count = reply->data.size() / int(sizeof(xcb_atom_t));
    return std::find(atoms, atoms + count, above) != atoms + count;
}

// The window's rectangle on the root as the server has it: during a move the
// window manager moves the frame at once but tells the window only at the end.
QRect TestWindowX11::serverGeometry()
{
    xcb_connection_t *c = m_desktop->connection();
    const auto window = xcb_window_t(m_window->winId());
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    ZorXcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    ZorXcbReply<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr));
    if (!geometry || !origin)
        return QRect();
    return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

void TestWindowX11::click(QPoint global)
{
    m_desktop->move(global);
    ZOR_TRY_COMPARE(QCursor::pos(), global);
    m_desktop->button(true);
    m_desktop->button(false);
}

// Counts the presses the application takes, so a drag moves on only once
// its press has landed.
class PressCounter : public QObject
{
public:
    PressCounter() { qApp->installEventFilter(this); }
    int presses = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            ++presses;
        return false;
    }
};

void TestWindowX11::drag(QPoint from, QPoint delta, const std::function<bool()> &followed)
{
    m_desktop->move(from);
    ZOR_TRY_COMPARE(QCursor::pos(), from);
    PressCounter counter;
    m_desktop->button(true);
    ZOR_TRY_VERIFY(counter.presses > 0);
    for (int step = 1; step <= 5; ++step) {
        const QPoint at = from + delta * step / 5;
        m_desktop->move(at);
        ZOR_TRY_COMPARE(QCursor::pos(), at);
    }
    if (followed) {
        // The window manager follows the pointer only from its grab on, which
        // no event here shows: the last step is made again until the window
        // has followed it.
        const QPoint to = from + delta;
        QVERIFY(zorWaitFor(
            [&] {
                if (followed())
                    return true;
                m_desktop->move(to - QPoint(1, 0));
                m_desktop->move(to);
                return false;
            },
            kZorTestWaitMs, QStringLiteral("the window follows the drag")));
    }
    m_desktop->button(false);
}

void TestWindowX11::initTestCase()
{
    m_desktop = std::make_unique<XTestDesktop>();
    QVERIFY(m_desktop->isValid());
    ZorbelIcon::Init();
    ThemeControl::instance()->setAnimationEnable(false);
}

void TestWindowX11::init()
{
    m_window = std::make_unique<BaseWindow>();
    m_bar = new WindowTitleBar;
    m_window->setWindowTitleBar(m_bar);
    m_window->setWindowTitle(QStringLiteral("Kit window"));
    m_window->setMainWidget(new QWidget);
    m_window->setGeometry(200, 150, 480, 320);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    ZOR_TRY_COMPARE(cardinals("_NET_FRAME_EXTENTS").size(), 4);
    ZOR_TRY_COMPARE(m_window->geometry().topLeft(), QPoint(200, 150));
}

void TestWindowX11::cleanup()
{
    m_window.reset();
}

void TestWindowX11::noWindowManagerTitleBar()
{
    QCOMPARE(cardinals("_NET_FRAME_EXTENTS"), QVector<uint32_t>({0, 0, 0, 0}));
    QCOMPARE(m_window->frameGeometry(), m_window->geometry());
}

void TestWindowX11::pinKeepsAbove()
{
    WindowTitleButton *pin = m_bar->buttonGroup()->topmostButton();
    const QPoint centre = pin->mapToGlobal(pin->rect().center());
    QVERIFY(!hasAboveState());
    click(centre);
    ZOR_TRY_VERIFY(m_bar->isTopmost());
    ZOR_TRY_VERIFY(hasAboveState());
    click(centre);
    ZOR_TRY_VERIFY(!m_bar->isTopmost());
    ZOR_TRY_VERIFY(!hasAboveState());
}

void TestWindowX11::dragOnTitleTextMoves()
{
    QLabel *label = m_bar->titleLabel();
    const QPoint start = label->mapToGlobal(label->rect().center());
    drag(start, QPoint(60, 40), [this] { return serverGeometry().topLeft() == QPoint(260, 190); });
    ZOR_TRY_COMPARE(m_window->geometry().topLeft(), QPoint(260, 190));
}

void TestWindowX11::dragOnPinDoesNotMove()
{
    WindowTitleButton *pin = m_bar->buttonGroup()->topmostButton();
    drag(pin->mapToGlobal(pin->rect().center()), QPoint(60, 40));
    ZOR_TRY_VERIFY(!pin->isDown());
    // A pause: the window does not follow a drag that began on the pin.
    zorTestPause(100);
    QCOMPARE(m_window->geometry().topLeft(), QPoint(200, 150));
}

void TestWindowX11::edgeDragResizes()
{
    const QPoint edge = m_window->mapToGlobal(QPoint(m_window->width() - 2, 200));
    drag(edge, QPoint(80, 0), [this] { return qAbs(serverGeometry().width() - 560) <= 2; });
    ZOR_TRY_VERIFY(qAbs(m_window->width() - 560) <= 2);
    QCOMPARE(m_window->geometry().left(), 200);
}

void TestWindowX11::closeButtonCloses()
{
    WindowTitleButton *close = m_bar->buttonGroup()->windowButton(WindowTitleButton::Close);
    QVERIFY(close->isVisible());
    click(close->mapToGlobal(close->rect().center()));
    ZOR_TRY_VERIFY(!m_window->isVisible());
}

// Rests the pointer on a widget with a tooltip and returns the tooltip window.
ZorTooltip *TestWindowX11::hoverForTooltip(QWidget *target)
{
    const QPoint away = m_window->mapToGlobal(QPoint(400, 250));
    m_desktop->move(away);
    if (!QTest::qWaitFor([away] { return QCursor::pos() == away && !ZorTooltip::isVisible(); }))
        return nullptr;
    const QPoint over = target->mapToGlobal(QPoint(60, 20));
    m_desktop->move(over - QPoint(5, 5));
    if (!QTest::qWaitFor([target] { return target->underMouse(); }, zorTestCeiling(kZorTestWaitMs)))
        return nullptr;
    m_desktop->move(over);
    if (!QTest::qWaitFor([] { return ZorTooltip::isVisible(); }, zorTestCeiling(kZorTestWaitMs)))
        return nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *tip = qobject_cast<ZorTooltip *>(w))
            return tip;
    }
    return nullptr;
}

void TestWindowX11::hoverShowsKitTooltip()
{
    ZorTooltip::registerApplicationTooltip();
    auto *target = new QWidget(m_window->mainWidget());
    target->setGeometry(40, 40, 120, 40);
    target->setToolTip(QStringLiteral("Pin to screen"));
    ZorTooltip::setKeySequence(target, QKeySequence(Qt::CTRL | Qt::Key_P));
    target->show();
    m_window->activateWindow();
    ZOR_TRY_VERIFY(m_window->isActiveWindow());
    ThemeControl::instance()->setAnimationEnable(true);

    // No compositor: shown at once, fully opaque, cut to its rounded body.
    QVERIFY(!ZorWidget::TranslucencyAvailable());
    ZorTooltip *tip = hoverForTooltip(target);
    QVERIFY(tip);
    QCOMPARE(ZorTooltip::text(), QStringLiteral("Pin to screen"));
    QVERIFY(!tip->isComposited());
    QCOMPARE(tip->opacity(), 1.0);
    QVERIFY(!tip->mask().isEmpty());
    QVERIFY(!tip->mask().contains(QPoint(0, 0)));
    QVERIFY(tip->mask().contains(tip->rect().center()));
    const QRect cursor = TooltipGeometry::CursorRect(tip->screen());
    QVERIFY(!tip->geometry().intersects(cursor));
    m_desktop->move(m_window->mapToGlobal(QPoint(400, 250)));
    ZOR_TRY_VERIFY(!ZorTooltip::isVisible());
    QVERIFY(!tip->QWidget::isVisible());

    // With xcompmgr: unmasked and fading in.
    ZorTestCompositor compositor;
    QVERIFY(compositor.start([] { return ZorWidget::TranslucencyAvailable(); }));
    tip = hoverForTooltip(target);
    QVERIFY(tip);
    QVERIFY(tip->isComposited());
    QVERIFY(tip->mask().isEmpty());
    QVERIFY(tip->opacity() < 1.0);
    ZOR_TRY_COMPARE(tip->opacity(), 1.0);
    QVERIFY(!tip->geometry().intersects(TooltipGeometry::CursorRect(tip->screen())));
    ZorTooltip::hideText();
    QVERIFY(tip->QWidget::isVisible());
    ZOR_TRY_VERIFY(!tip->QWidget::isVisible());
    ThemeControl::instance()->setAnimationEnable(false);
    QVERIFY(compositor.stop([] { return ZorWidget::TranslucencyAvailable(); }));
}

QTEST_MAIN(TestWindowX11)
#include "test_zw2window_x11.moc"
