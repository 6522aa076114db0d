// Dropdowns and the shortcut input on the real display, driven by XTest
// input from a connection of the test's own, without and with a compositor.

#include "zw2dropdownselect.h"
#include "zw2dropdownselectpopup.h"
#include "zw2dropdownselectpreview.h"
#include "zw2floatingpaneltransition.h"
#include "zw2shortcutinput.h"
#include "zw2themecontrol.h"
#include "zorbelicon.h"
#include "zortestcompositor.h"
#include "zortranslucency.h"

#include "xtestdesktop.h"
#include "zortesttime.h"

#include <QScreen>
#include <QWindow>
#include <QtTest>

using namespace ZorWidget2;

namespace {

DropdownItem option(const QString &text, quint64 value)
{
    return DropdownItem{text, value, QString(), DropdownItem::Option};
}

} // namespace

class TestInputsX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void popupOpensAboveNearTheBottom();
    void tallListReachesItsLastRow();
    void floatingWindowsWithAndWithoutCompositor();
    void shortcutRecordsTypedCombination();

private:
    DropdownSelect *makeSelect(QPoint at);
    void click(QPoint global);
    void waitUntilShown(QWidget *window);

    std::unique_ptr<XTestDesktop> m_desktop;
    std::unique_ptr<QWidget> m_window;
};

void TestInputsX11::initTestCase()
{
    m_desktop = std::make_unique<XTestDesktop>();
    QVERIFY(m_desktop->isValid());
    ZorbelIcon::Init();
    ThemeControl::instance()->setAnimationEnable(false);
}

void TestInputsX11::cleanup()
{
    m_window.reset();
    ThemeControl::instance()->setAnimationEnable(false);
}

void TestInputsX11::click(QPoint global)
{
    m_desktop->move(global);
    ZOR_TRY_COMPARE(QCursor::pos(), global);
    m_desktop->button(true);
    m_desktop->button(false);
}

void TestInputsX11::waitUntilShown(QWidget *window)
{
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->activateWindow();
    ZOR_TRY_VERIFY(window->isActiveWindow());
}

DropdownSelect *TestInputsX11::makeSelect(QPoint at)
{
    m_window = std::make_unique<QWidget>();
    m_window->setGeometry(QRect(at, QSize(300, 60)));
    auto *select = new DropdownSelect(DropdownSelect::Single, m_window.get());
    select->setGeometry(20, 18, 200, select->height());
    return select;
}

void TestInputsX11::popupOpensAboveNearTheBottom()
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    DropdownSelect *select = makeSelect(QPoint(100, available.bottom() - 90));
    for (int i = 1; i <= 5; ++i)
        select->addItem(option(QStringLiteral("Delay %1 s").arg(i), quint64(i)));
    waitUntilShown(m_window.get());
    click(select->mapToGlobal(select->rect().center()));
    DropdownSelectPopup *popup = select->popup();
    ZOR_TRY_VERIFY(popup->isVisible());
    QVERIFY(popup->isOpenedAbove());
    QVERIFY(popup->geometry().bottom() < select->mapToGlobal(QPoint(0, 0)).y());
    QCOMPARE(popup->windowHandle()->transientParent(), m_window->windowHandle());
    ZOR_TRY_COMPARE(select->chevronAngle(), 180.0);

    const double r = popup->PixelRatio();
    click(popup->mapToGlobal(popup->itemRect(3, r).center().toPoint()));
    ZOR_TRY_COMPARE(select->value(), 4ull);
    ZOR_TRY_VERIFY(!popup->isVisible());
}

void TestInputsX11::tallListReachesItsLastRow()
{
    DropdownSelect *select = makeSelect(QPoint(100, 100));
    for (int i = 1; i <= 120; ++i)
        select->addItem(option(QStringLiteral("Preset %1").arg(i), quint64(i)));
    waitUntilShown(m_window.get());
    click(select->mapToGlobal(select->rect().center()));
    DropdownSelectPopup *popup = select->popup();
    ZOR_TRY_VERIFY(popup->isVisible());
    QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().contains(popup->geometry()));
    m_desktop->key(XK_End, true);
    m_desktop->key(XK_End, false);
    ZOR_TRY_COMPARE(popup->currentIndex(), 119);
    const double r = popup->PixelRatio();
    const QPointF last = popup->itemRect(119, r).center() - QPointF(0, popup->scrollOffset());
    QVERIFY(popup->rect().contains(last.toPoint()));
    click(popup->mapToGlobal(last.toPoint()));
    ZOR_TRY_COMPARE(select->value(), 120ull);
}

void TestInputsX11::floatingWindowsWithAndWithoutCompositor()
{
    auto *multi = new DropdownSelect(DropdownSelect::Multi);
    DropdownSelect *select = makeSelect(QPoint(200, 300));
    multi->setParent(m_window.get());
    multi->setGeometry(20, 18, 200, multi->height());
    select->hide();
    multi->addItem(option(QStringLiteral("Shadow"), 1));
    multi->addItem(option(QStringLiteral("Cursor"), 2));
    multi->setValue(3);
    waitUntilShown(m_window.get());
    ThemeControl::instance()->setAnimationEnable(true);
    DropdownSelectPopup *popup = multi->popup();
    DropdownSelectPreview *preview = multi->preview();

    // No compositor: cut to the body, shown at once.
    QVERIFY(!ZorWidget::TranslucencyAvailable());
    multi->openPopup(false);
    QVERIFY(popup->isVisible());
    QCOMPARE(popup->revealProgress(), 1.0);
    QVERIFY(!popup->mask().isEmpty());
    QVERIFY(!popup->mask().contains(QPoint(0, 0)));
    QVERIFY(popup->mask().contains(popup->rect().center()));
    popup->hide();
    multi->showPreview();
    QVERIFY(preview->isVisible());
    QCOMPARE(preview->windowOpacity(), 1.0);
    QVERIFY(!preview->mask().isEmpty());
    QVERIFY(!preview->mask().contains(QPoint(0, preview->height() - 1)));
    QCOMPARE(preview->windowHandle()->transientParent(), m_window->windowHandle());
    preview->hide();
    QVERIFY(!preview->transition()->isShowingSnapshot());

    // With xcompmgr: unmasked, fading in and out.
    ZorTestCompositor compositor;
    QVERIFY(compositor.start([] { return ZorWidget::TranslucencyAvailable(); }));
    // A pause: a popup opened within 160 ms of its hide resumes its reveal
    // instead of starting it again.
    zorTestPause(200);
    multi->openPopup(false);
    QVERIFY(popup->isVisible());
    QVERIFY(popup->mask().isEmpty());
    QVERIFY(popup->revealProgress() < 1.0);
    ZOR_TRY_COMPARE(popup->revealProgress(), 1.0);
    popup->hide();
    multi->showPreview();
    QVERIFY(preview->isVisible());
    QVERIFY(preview->mask().isEmpty());
    QVERIFY(preview->windowOpacity() < 1.0);
    ZOR_TRY_COMPARE(preview->windowOpacity(), 1.0);
    preview->hide();
    QVERIFY(preview->transition()->isShowingSnapshot());
    ZOR_TRY_VERIFY(!preview->transition()->isShowingSnapshot());
    QCOMPARE(preview->windowOpacity(), 1.0);
    ThemeControl::instance()->setAnimationEnable(false);
    QVERIFY(compositor.stop([] { return ZorWidget::TranslucencyAvailable(); }));
}

void TestInputsX11::shortcutRecordsTypedCombination()
{
    m_window = std::make_unique<QWidget>();
    m_window->setGeometry(150, 150, 300, 80);
    auto *input = new ShortcutInput(m_window.get());
    input->setGeometry(20, 20, 200, input->height());
    waitUntilShown(m_window.get());
    click(input->mapToGlobal(input->rect().center()));
    ZOR_TRY_VERIFY(input->isListening());
    QSignalSpy edited(input, &ShortcutInput::sigKeySequenceEdited);
    m_desktop->key(XK_Control_L, true);
    m_desktop->key(XK_Shift_L, true);
    ZOR_TRY_COMPARE(input->displayText(), QStringLiteral("Ctrl+Shift"));
    m_desktop->key(XK_a, true);
    m_desktop->key(XK_a, false);
    m_desktop->key(XK_Shift_L, false);
    m_desktop->key(XK_Control_L, false);
    ZOR_TRY_COMPARE(edited.count(), 1);
    QCOMPARE(ShortcutInput::QKeySeqToStr(input->keySequence()), QStringLiteral("Ctrl+Shift+A"));
    // A pause: the releases after the combination edit nothing more.
    zorTestPause(50);
    QCOMPARE(edited.count(), 1);
}

QTEST_MAIN(TestInputsX11)
#include "test_zw2inputs_x11.moc"
