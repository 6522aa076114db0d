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
    void click(QPoint global);
    void drag(QPoint from, QPoint delta);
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

void TestWindowX11::click(QPoint global)
{
    m_desktop->move(global);
    ZOR_TRY_COMPARE(QCursor::pos(), global);
    m_desktop->button(true);
    m_desktop->button(false);
}

void TestWindowX11::drag(QPoint from, QPoint delta)
{
    m_desktop->move(from);
    ZOR_TRY_COMPARE(QCursor::pos(), from);
    m_desktop->button(true);
    QTest::qWait(50);
    for (int step = 1; step <= 5; ++step) {
        m_desktop->move(from + delta * step / 5);
        QTest::qWait(20);
    }
    QTest::qWait(50);
    m_desktop->button(false);
    QTest::qWait(50);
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
    drag(start, QPoint(60, 40));
    ZOR_TRY_COMPARE(m_window->geometry().topLeft(), QPoint(260, 190));
}

void TestWindowX11::dragOnPinDoesNotMove()
{
    WindowTitleButton *pin = m_bar->buttonGroup()->topmostButton();
    drag(pin->mapToGlobal(pin->rect().center()), QPoint(60, 40));
    QTest::qWait(100);
    QCOMPARE(m_window->geometry().topLeft(), QPoint(200, 150));
}

void TestWindowX11::edgeDragResizes()
{
    const QPoint edge = m_window->mapToGlobal(QPoint(m_window->width() - 2, 200));
    drag(edge, QPoint(80, 0));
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
    QTest::qWait(50);
    m_desktop->move(over);
    if (!QTest::qWaitFor([] { return ZorTooltip::isVisible(); }, 5000))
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
