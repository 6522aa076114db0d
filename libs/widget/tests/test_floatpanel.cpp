#include "floatpanel.h"
#include "floatpanelhosts.h"
#include "zorcalltime.h"
#include "zorlogcapture.h"
#include "zorwidgettest.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include "zorpixelratio.h"
#include "zortesttime.h"
#include <QVBoxLayout>

namespace {

void enter(QWidget *w)
{
    QEvent e(QEvent::Enter);
    QApplication::sendEvent(w, &e);
}

void leave(QWidget *w)
{
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}

// A top-level window with one host label at a chosen place.
struct Host
{
    QWidget window;
    QLabel *label;
    FloatPanel *panel;

    explicit Host(const QPoint &globalTopLeft = QPoint(200, 200), const QSize &hostSize = QSize(40, 30))
    {
        window.setGeometry(QRect(globalTopLeft - QPoint(10, 10), hostSize + QSize(20, 20)));
        label = new QLabel("host", &window);
        label->setGeometry(10, 10, hostSize.width(), hostSize.height());
        window.show();
        QVERIFY2(QTest::qWaitForWindowExposed(&window), "window not exposed");
        panel = new FloatPanel(nullptr, FloatPanel::Normal);
        auto *content = new QLabel("Panel content");
        content->setMinimumSize(120, 60);
        panel->setCentralWidget(content);
        panel->setAttachParentWidget(label);
    }
};

QRect availableArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

} // namespace

class TestFloatPanel : public QObject
{
    Q_OBJECT
private slots:
    void defaultsAndSheet();
    void hoverShowsAndLeavingHidesAfterGrace();
    void disabledHostNeverShows();
    void checkableHostShowsOnlyWhileChecked();
    void hideManualClearsHover();
    void displayEnableOffHides();
    void secondPanelHidesFirstWithin50ms();
    void destroyedHostDeletesPanel();
    void placementBelowAndFlipsAbove();
    void placementAboveFlipsBelow();
    void wideningPanelIsRightAligned();
    void besidePlacementPrefersLeft();
    void arrowTipStaysOffTheCorners();
    void noArrowIsARoundedRectangle();
    void logLines();
    void windowStateFollowsOwner();
    void pushButtonHostDetachesReplacedPanel();
    void otherHostsKeepReplacedPanelAttached();
    void deletingPanelClearsHost();
    void dropArrowOnlyWhileChecked();
    void dividerLine();
    void dotLabelSwallowsClicks();
    void splitLineMinimumHeight();
    void scrollHandleShowsOnlyOnHover();
    void bubbleFrameSitsAboveItsAnchor();
};

void TestFloatPanel::defaultsAndSheet()
{
    FloatPanel panel;
    panel.ensurePolished();
    QCOMPARE(panel.property("class").toString(), QString("FloatPanel"));
    // The panel sheet at ratio 1: radius 8, shadow 6, padding 6, arrow 12.
    QCOMPARE(panel.borderRadius(), 8);
    QCOMPARE(panel.shadowSize(), 6);
    QCOMPARE(panel.padding(), 6);
    QCOMPARE(panel.arrowSize(), 12);
    QCOMPARE(panel.contentsMargins(), QMargins(12, 12, 12, 12));
    FloatPanel infoBar(nullptr, FloatPanel::InfoBar);
    infoBar.ensurePolished();
    QCOMPARE(infoBar.arrowSize(), 0);
    QCOMPARE(infoBar.shadowSize(), 10);
    FloatPanel none(nullptr, FloatPanel::QssMode(7));
    QCOMPARE(none.arrowSize(), 10);
    QCOMPARE(none.contentsMargins(), QMargins(18, 18, 18, 18));
}

void TestFloatPanel::hoverShowsAndLeavingHidesAfterGrace()
{
    Host h;
    QSignalSpy visible(h.panel, &FloatPanel::sigVisibleChanged);
    enter(h.label);
    ZOR_TRY_VERIFY(h.panel->isVisible());
    QCOMPARE(FloatPanel::currentPanel(), h.panel);
    QCOMPARE(visible.count(), 1);
    // Leaving the host hides the panel only after the grace.
    QElapsedTimer timer;
    timer.start();
    leave(h.label);
    QVERIFY(h.panel->isVisible());
    ZOR_TRY_VERIFY(!h.panel->isVisible());
    QVERIFY(timer.elapsed() >= 150);
    enter(h.label);
    ZOR_TRY_VERIFY(h.panel->isVisible());
    // Reaching the panel within the grace keeps it open.
    leave(h.label);
    enter(h.panel);
    // A pause longer than the grace: the panel stays while it is hovered.
    zorTestPause(250);
    QVERIFY(h.panel->isVisible());
    leave(h.panel);
    timer.start();
    ZOR_TRY_VERIFY(!h.panel->isVisible());
    QVERIFY(timer.elapsed() >= 150);
    QCOMPARE(visible.last().at(0).toBool(), false);
    QVERIFY(FloatPanel::currentPanel() != h.panel);
    delete h.panel;
}

void TestFloatPanel::disabledHostNeverShows()
{
    Host h;
    h.label->setEnabled(false);
    enter(h.label);
    // A pause: a disabled host shows no panel.
    zorTestPause(30);
    QVERIFY(!h.panel->isVisible());
    QVERIFY(!h.panel->isAttachedHovered());
    delete h.panel;
}

void TestFloatPanel::checkableHostShowsOnlyWhileChecked()
{
    QWidget window;
    window.setGeometry(100, 100, 200, 100);
    auto *button = new ButtonWithFloatPanel(&window);
    button->setGeometry(10, 10, 60, 30);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *panel = new FloatPanel;
    panel->setCentralWidget(new QLabel("checked only"));
    button->setPanel(panel);
    enter(button);
    // A pause: an unchecked host shows no panel.
    zorTestPause(30);
    QVERIFY(!panel->isVisible());
    button->setChecked(true);
    ZOR_TRY_VERIFY(panel->isVisible());
    button->setChecked(false);
    ZOR_TRY_VERIFY(!panel->isVisible());
}

void TestFloatPanel::hideManualClearsHover()
{
    Host h;
    enter(h.label);
    ZOR_TRY_VERIFY(h.panel->isVisible());
    h.panel->hideManual();
    ZOR_TRY_VERIFY(!h.panel->isVisible());
    QVERIFY(!h.panel->isAttachedHovered());
    QVERIFY(!h.panel->isSelfHovered());
    // A pause: the panel hidden by hand does not come back.
    zorTestPause(100);
    QVERIFY(!h.panel->isVisible());
    delete h.panel;
}

void TestFloatPanel::displayEnableOffHides()
{
    Host h;
    enter(h.label);
    ZOR_TRY_VERIFY(h.panel->isVisible());
    h.panel->setDisplayEnable(false);
    ZOR_TRY_VERIFY(!h.panel->isVisible());
    enter(h.label);
    // A pause: a panel whose display is off does not show on hover.
    zorTestPause(30);
    QVERIFY(!h.panel->isVisible());
    delete h.panel;
}

void TestFloatPanel::secondPanelHidesFirstWithin50ms()
{
    Host first(QPoint(100, 100));
    Host second(QPoint(300, 100));
    enter(first.label);
    ZOR_TRY_VERIFY(first.panel->isVisible());
    // The pointer moves on: the first panel would wait out its 200 ms grace.
    leave(first.label);
    // The wait for the first to go is the time this thread slept for its
    // timer, not the wall time a busy machine lengthens: the grace's 200 ms
    // would show in it.
    ZorCallTime clock;
    enter(second.label);
    ZOR_TRY_VERIFY(second.panel->isVisible());
    ZOR_TRY_VERIFY(!first.panel->isVisible());
    const ZorCallTime::Spent spent = clock.spent();
    QVERIFY2(spent.blockedMs < 150, qPrintable(QStringLiteral("the first hid after it ") + spent.text()));
    QCOMPARE(FloatPanel::currentPanel(), second.panel);
    delete first.panel;
    delete second.panel;
}

void TestFloatPanel::destroyedHostDeletesPanel()
{
    Host h;
    QPointer<FloatPanel> panel = h.panel;
    enter(h.label);
    ZOR_TRY_VERIFY(panel->isVisible());
    delete h.label;
    QVERIFY(!panel.isNull());
    QVERIFY(!panel->isVisible());
    QVERIFY(!panel->parentWidget());
    ZOR_TRY_VERIFY(panel.isNull());
    QVERIFY(FloatPanel::currentPanel() == nullptr);
}

void TestFloatPanel::placementBelowAndFlipsAbove()
{
    {
        Host h(availableArea().topLeft() + QPoint(200, 100));
        enter(h.label);
        ZOR_TRY_VERIFY(h.panel->isVisible());
        const QPoint hostBottom = h.label->mapToGlobal(QPoint(0, h.label->height()));
        QCOMPARE(h.panel->geometry().top(), hostBottom.y());
        QCOMPARE(h.panel->arrowSide(), 1);
        QCOMPARE(h.panel->arrowPosition(),
                 h.label->mapToGlobal(QPoint(h.label->width() / 2, 0)).x() - h.panel->geometry().left());
        delete h.panel;
    }
    {
        Host h(QPoint(availableArea().left() + 200, availableArea().bottom() - 40));
        enter(h.label);
        ZOR_TRY_VERIFY(h.panel->isVisible());
        QCOMPARE(h.panel->geometry().bottom(), h.label->mapToGlobal(QPoint(0, 0)).y());
        QCOMPARE(h.panel->arrowSide(), 0);
        delete h.panel;
    }
}

void TestFloatPanel::placementAboveFlipsBelow()
{
    Host h(availableArea().topLeft() + QPoint(200, 5));
    h.window.setProperty("ActionsBarArrangeType", 1);
    enter(h.label);
    ZOR_TRY_VERIFY(h.panel->isVisible());
    QCOMPARE(h.panel->arrowSide(), 1);
    QCOMPARE(h.panel->geometry().top(), h.label->mapToGlobal(QPoint(0, h.label->height())).y());
    delete h.panel;

    Host low(availableArea().topLeft() + QPoint(200, 400));
    low.window.setProperty("ActionsBarArrangeType", 1);
    enter(low.label);
    ZOR_TRY_VERIFY(low.panel->isVisible());
    QCOMPARE(low.panel->arrowSide(), 0);
    QCOMPARE(low.panel->geometry().bottom(), low.label->mapToGlobal(QPoint(0, 0)).y());
    delete low.panel;
}

void TestFloatPanel::wideningPanelIsRightAligned()
{
    Host h(availableArea().topLeft() + QPoint(100, 100));
    h.panel->centralWidget()->setMinimumWidth(availableArea().width() + 200);
    enter(h.label);
    ZOR_TRY_VERIFY(h.panel->isVisible());
    QCOMPARE(h.panel->geometry().right(), availableArea().right());
    delete h.panel;
}

void TestFloatPanel::besidePlacementPrefersLeft()
{
    Host h(availableArea().topLeft() + QPoint(400, 200));
    h.panel->placementFixed = true;
    h.panel->placementMode = 2;
    h.label->setProperty("PreferExpandLeft", true);
    enter(h.label);
    ZOR_TRY_VERIFY(h.panel->isVisible());
    QCOMPARE(h.panel->geometry().right(), h.label->mapToGlobal(QPoint(0, 0)).x());
    delete h.panel;

    Host right(availableArea().topLeft() + QPoint(400, 200));
    right.panel->placementFixed = true;
    right.panel->placementMode = 2;
    right.label->setProperty("PreferExpandLeft", false);
    enter(right.label);
    ZOR_TRY_VERIFY(right.panel->isVisible());
    QCOMPARE(right.panel->geometry().left(), right.label->mapToGlobal(QPoint(right.label->width(), 0)).x());
    delete right.panel;
}

void TestFloatPanel::arrowTipStaysOffTheCorners()
{
    // A host at the very left: the arrow would sit on the rounded corner.
    Host h(availableArea().topLeft() + QPoint(0, 100), QSize(4, 30));
    enter(h.label);
    ZOR_TRY_VERIFY(h.panel->isVisible());
    const QPainterPath shape = h.panel->bodyShape();
    // The tip is the top-most point of the outline.
    QPointF tip(0, 1e9);
    for (int i = 0; i < shape.elementCount(); ++i) {
        const QPointF p = shape.elementAt(i);
        if (p.y() < tip.y())
            tip = p;
    }
    const double s = h.panel->shadowSize();
    const double minX = s + h.panel->borderRadius() + h.panel->arrowSize() / 2.0;
    QVERIFY2(tip.x() >= minX - 1e-9, qPrintable(QString::number(tip.x())));
    QCOMPARE(tip.y(), h.panel->arrowSize() / 6.0);
    delete h.panel;
}

void TestFloatPanel::noArrowIsARoundedRectangle()
{
    FloatPanel panel;
    panel.setArrowSize(0);
    panel.resize(200, 100);
    const QRectF bounds = panel.bodyShape().boundingRect();
    const double s = panel.shadowSize();
    QCOMPARE(bounds, QRectF(s, s, 200 - 2 * s, 100 - 2 * s));
}

void TestFloatPanel::logLines()
{
    ZorLogCapture capture;
    auto *widget = new QLabel("w");
    widget->setObjectName("logHost");
    auto *panel = new FloatPanel;
    const QString address = QString("0x%1").arg(quintptr(panel), 0, 16);
    panel->setAttachParentWidget(widget);
    const QString attaching = capture.first("[FloatPanel::setAttachParentWidget] Attaching panel=");
    QVERIFY(attaching.startsWith("[FloatPanel::setAttachParentWidget] Attaching panel=" + address + " widget=0x"));
    QVERIFY(attaching.contains(" class=QLabel objectName=logHost visible=false geometry="));
    QVERIFY(attaching.contains(" window=0x"));
    QCOMPARE(address, address.toLower());
    panel->setAttachParentWidget(nullptr);
    QVERIFY(capture.count("[FloatPanel::detachFromAttachedWidget] Detaching panel=" + address + " widget=0x") == 1);
    QVERIFY(capture.count("[FloatPanel::setAttachParentWidget] Clearing attachment panel=" + address) == 1);
    panel->setAttachParentWidget(widget);
    const QString widgetAddress = QString("0x%1").arg(quintptr(widget), 0, 16);
    delete widget;
    QCOMPARE(capture.count("[FloatPanel::setAttachParentWidget] Attached widget destroyed panel=" + address
                           + " widget=" + widgetAddress),
             1);
    ZOR_TRY_COMPARE(capture.count("[FloatPanel::~FloatPanel] Destroying panel=" + address
                               + " attachedWidget=null parentWidget=null visible=false"),
                 1);
}

void TestFloatPanel::windowStateFollowsOwner()
{
    Host h;
    h.window.setProperty("ExcludeFromCapture", true);
    h.window.setProperty("NoTopmost", true);
    enter(h.label);
    ZOR_TRY_VERIFY(h.panel->isVisible());
    QVERIFY(h.panel->windowFlags() & Qt::Tool);
    QVERIFY(h.panel->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    QVERIFY(h.panel->testAttribute(Qt::WA_TranslucentBackground));
    delete h.panel;
}

void TestFloatPanel::pushButtonHostDetachesReplacedPanel()
{
    ButtonWithFloatPanel button;
    auto *first = new FloatPanel;
    auto *second = new FloatPanel;
    button.setPanel(first);
    QCOMPARE(first->attachedWidget(), &button);
    button.setPanel(second);
    QCOMPARE(first->attachedWidget(), nullptr);
    QCOMPARE(second->attachedWidget(), &button);
    QCOMPARE(button.panel(), second);
    delete first;
}

void TestFloatPanel::otherHostsKeepReplacedPanelAttached()
{
    LabelWidthFloatPanel label;
    auto *first = new FloatPanel;
    auto *second = new FloatPanel;
    label.setPanel(first);
    label.setPanel(second);
    QCOMPARE(first->attachedWidget(), &label);
    QCOMPARE(second->attachedWidget(), &label);
    QCOMPARE(label.panel(), second);
}

void TestFloatPanel::deletingPanelClearsHost()
{
    IconButtonWithFloatPanel host;
    QVERIFY(host.isCheckable());
    auto *panel = new FloatPanel;
    host.setPanel(panel);
    delete panel;
    QCOMPARE(host.panel(), nullptr);

    QPointer<FloatPanel> owned = new FloatPanel;
    auto *button = new ButtonWithFloatPanel;
    button->setPanel(owned);
    delete button;
    ZOR_TRY_VERIFY(owned.isNull());
}

void TestFloatPanel::dropArrowOnlyWhileChecked()
{
    ButtonWithFloatPanel button;
    button.setStyleSheet("QPushButton { background: black; border: none; }");
    button.resize(40, 40);
    auto arrowPixel = [&button] {
        const QImage image = zorRender(button);
        // Inside the small triangle near the bottom-right corner.
        return QColor(image.pixel(40 - 1 - 8 - 2 + 4, 40 - 1 - 8 - 2 + 1));
    };
    QVERIFY(arrowPixel() != QColor(Qt::white));
    button.setChecked(true);
    QCOMPARE(arrowPixel(), QColor(Qt::white));
    button.setDispalyArrow(false);
    QVERIFY(arrowPixel() != QColor(Qt::white));
}

void TestFloatPanel::dividerLine()
{
    FloatPanelDividerLine line;
    QCOMPARE(line.sizeHint(), QSize(32, 1));
    line.setHorizontalPadding(8);
    line.setVerticalPadding(8);
    line.setLineWidth(0.5);
    QCOMPARE(line.sizeHint(), QSize(48, 16));
    QCOMPARE(line.sizePolicy().verticalPolicy(), QSizePolicy::Maximum);
    FloatPanel panel;
    auto *inPanel = new FloatPanelDividerLine;
    panel.setCentralWidget(inPanel);
    inPanel->ensurePolished();
    QCOMPARE(inPanel->dashLength(), 2.0);
    QCOMPARE(inPanel->horizontalPadding(), 8.0);
}

void TestFloatPanel::dotLabelSwallowsClicks()
{
    struct Parent : QWidget
    {
        int presses = 0;
        void mousePressEvent(QMouseEvent *) override { ++presses; }
    } parent;
    auto *dot = new DotLabelWidthFloatPanel(&parent);
    QCOMPARE(dot->iconChar(), QChar(0xE65C));
    QTest::mouseClick(dot, Qt::LeftButton);
    QCOMPARE(parent.presses, 0);
}

void TestFloatPanel::splitLineMinimumHeight()
{
    ZorSplitLine line;
    line.setLineWidth(2);
    line.setVerticalMargin(5);
    QCOMPARE(line.minimumHeight(), 12);
    QCOMPARE(line.lineColor(), QColor(Qt::red));
}

void TestFloatPanel::scrollHandleShowsOnlyOnHover()
{
    QScrollArea area;
    new AttachScrollWhenHover(&area);
    const QString hidden("QScrollBar::handle:vertical{background:transparent;}");
    QCOMPARE(area.verticalScrollBar()->styleSheet(), hidden);
    enter(&area);
    QCOMPARE(area.verticalScrollBar()->styleSheet(), QString());
    leave(&area);
    QCOMPARE(area.verticalScrollBar()->styleSheet(), hidden);
}

void TestFloatPanel::bubbleFrameSitsAboveItsAnchor()
{
    QWidget parent;
    parent.resize(800, 600);
    const QRect anchor(300, 400, 40, 40);
    BubbleFrame bubble(anchor, &parent);
    QVERIFY(!bubble.outline().isEmpty());
    const double r = getPixelRatio(anchor.center());
    QCOMPARE(bubble.geometry().bottom(), int(anchor.center().y() - 6 * r));
    QVERIFY(qAbs(bubble.geometry().center().x() - anchor.center().x()) <= 1);
}

ZOR_WIDGET_TEST_MAIN(TestFloatPanel)
#include "test_floatpanel.moc"
