#include "zordialog.h"
#include "zoriconbutton.h"
#include "zorshadow.h"
#include "zorstyletheme.h"
#include "zorwidgettest.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// A dialog with a content area holding one widget of each kind the drag
// rule distinguishes.
struct TestDialog
{
    ZorDialog dialog;
    QLabel *label;
    QPushButton *button;
    QLineEdit *edit;
    QLabel *insideScroll;

    TestDialog()
    {
        auto *content = new QWidget;
        auto *layout = new QVBoxLayout(content);
        label = new QLabel("Drag me");
        button = new QPushButton("Button");
        edit = new QLineEdit;
        auto *scroll = new QScrollArea;
        insideScroll = new QLabel("in scroll");
        scroll->setWidget(insideScroll);
        layout->addWidget(label);
        layout->addWidget(button);
        layout->addWidget(edit);
        layout->addWidget(scroll);
        dialog.setMainWidget(content);
        dialog.setWindowTitle("Dialog");
        dialog.refreshStyleSheet(1.0);
        dialog.resize(400, 400);
        dialog.move(100, 100);
    }

    QPoint centreOf(QWidget *w) const { return w->mapTo(&dialog, w->rect().center()); }
};

void press(QWidget *target, const QPoint &pos, Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent event(QEvent::MouseButtonPress, pos, target->mapToGlobal(pos), button, button, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

void moveTo(QWidget *target, const QPoint &pos, Qt::MouseButtons buttons = Qt::LeftButton)
{
    QMouseEvent event(QEvent::MouseMove, target->mapFromGlobal(pos), pos, Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

void release(QWidget *target, const QPoint &pos)
{
    QMouseEvent event(QEvent::MouseButtonRelease, pos, target->mapToGlobal(pos), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

void doubleClick(QWidget *target, const QPoint &pos)
{
    QMouseEvent event(QEvent::MouseButtonDblClick, pos, target->mapToGlobal(pos), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

} // namespace

class TestZorDialog : public QObject
{
    Q_OBJECT
private slots:
    void structure();
    void metrics_data();
    void metrics();
    void sameRatioDoesNotRestyle();
    void themeChangeRestyles();
    void buttonOrderAndGlyphs();
    void topmostSignal();
    void pressStartsDragOnlyOffControls_data();
    void pressStartsDragOnlyOffControls();
    void leftEdgeResizeKeepsMinimumWidth();
    void edgeHitTest();
    void doubleClickMaximizesAndRestores();
    void doubleClickWithoutMaximizeButtonDoesNothing();
    void resizeOnMaximizedDropsFlag();
    void withoutCompositorTheBodyIsMasked();
};

void TestZorDialog::structure()
{
    TestDialog t;
    QVERIFY(t.dialog.testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(t.dialog.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(t.dialog.container()->objectName(), QString("zorDialogContainer"));
    QVERIFY(qobject_cast<ZorGraphicWindowShadowEffect *>(t.dialog.container()->graphicsEffect()));
    QCOMPARE(t.dialog.findChild<QLabel *>("titleTextLabel")->text(), QString("Dialog"));
    QVERIFY(t.dialog.hasMinimizeButton());
    QVERIFY(!t.dialog.hasMaximizeButton());
    QVERIFY(!t.dialog.hasTopmostButton());
    QCOMPARE(t.dialog.windowModality(), Qt::NonModal);
    QWidget parent;
    ZorDialog child(&parent);
    QCOMPARE(child.windowModality(), Qt::WindowModal);
}

void TestZorDialog::metrics_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<int>("shadowMargin");
    QTest::addColumn<int>("containerMargin");
    QTest::addColumn<int>("titleSpacing");
    QTest::addColumn<int>("iconSize");
    QTest::addColumn<double>("blur");
    QTest::newRow("1") << 1.0 << 24 << 16 << 8 << 20 << 16.0;
    QTest::newRow("1.5") << 1.5 << 36 << 24 << 12 << 30 << 24.0;
    QTest::newRow("2") << 2.0 << 48 << 32 << 16 << 40 << 32.0;
}

void TestZorDialog::metrics()
{
    QFETCH(double, ratio);
    QFETCH(int, shadowMargin);
    QFETCH(int, containerMargin);
    QFETCH(int, titleSpacing);
    QFETCH(int, iconSize);
    QFETCH(double, blur);
    TestDialog t;
    t.dialog.showMaximizeButton(true);
    t.dialog.showTopmostButton(true);
    t.dialog.refreshStyleSheet(ratio);
    QCOMPARE(t.dialog.currentPixelRatio(), ratio);
    QCOMPARE(t.dialog.outerShadowMargin(), QMargins(shadowMargin, shadowMargin, shadowMargin, shadowMargin));
    QCOMPARE(t.dialog.container()->layout()->contentsMargins().left(), containerMargin);
    QCOMPARE(t.dialog.container()->layout()->spacing(), containerMargin);
    QCOMPARE(t.dialog.titleBar()->layout()->spacing(), titleSpacing);
    for (const char *name : {"closeButton", "minimizeButton", "maximizeButton", "topMostButton"})
        QCOMPARE(t.dialog.findChild<ZorIconButton *>(name)->iconSize(), iconSize);
    auto *effect = qobject_cast<ZorGraphicWindowShadowEffect *>(t.dialog.container()->graphicsEffect());
    QCOMPARE(effect->blurRadius(), blur);
    // sca(12) of the body radius reached the sheet.
    QVERIFY(t.dialog.styleSheet().contains(QString("border-radius: %1px").arg(qRound(12 * ratio))));
}

void TestZorDialog::sameRatioDoesNotRestyle()
{
    TestDialog t;
    t.dialog.setStyleSheet("QDialog { }");
    t.dialog.refreshStyleSheet(1.0);
    QCOMPARE(t.dialog.styleSheet(), QString("QDialog { }"));
}

void TestZorDialog::themeChangeRestyles()
{
    ZorStyleTheme *theme = ZorStyleTheme::instance();
    theme->setThemeMode(ZorStyleTheme::Light);
    TestDialog t;
    const QString light = t.dialog.styleSheet();
    QVERIFY(light.contains(theme->lightVarMap.value("background/background")));
    theme->setThemeMode(ZorStyleTheme::Dark);
    QCOMPARE(t.dialog.currentPixelRatio(), 1.0);
    QVERIFY(t.dialog.styleSheet() != light);
    QVERIFY(t.dialog.styleSheet().contains(theme->darkVarMap.value("background/background")));
    // An explicit call at the same ratio after a theme change applies too.
    t.dialog.setStyleSheet(QString());
    theme->setThemeMode(ZorStyleTheme::Light);
    QVERIFY(t.dialog.styleSheet().contains(theme->lightVarMap.value("background/background")));
}

void TestZorDialog::buttonOrderAndGlyphs()
{
    TestDialog t;
    t.dialog.showMaximizeButton(true);
    t.dialog.showTopmostButton(true);
    t.dialog.showMinimizeButton(false);
    t.dialog.showMinimizeButton(true);
    QLayout *layout = t.dialog.titleBar()->layout();
    QStringList names;
    for (int i = 0; i < layout->count(); ++i)
        names << layout->itemAt(i)->widget()->objectName();
    QCOMPARE(names, QStringList({"titleIconLabel", "titleTextLabel", "topMostButton", "minimizeButton",
                                 "maximizeButton", "closeButton"}));
    auto *max = t.dialog.findChild<ZorIconButton *>("maximizeButton");
    QCOMPARE(max->iconChar(), QChar(0xE68E));
    QCOMPARE(max->toolTip(), QString("Maximize"));
    QCOMPARE(t.dialog.findChild<ZorIconButton *>("closeButton")->iconChar(), QChar(0xE62E));
    QCOMPARE(t.dialog.findChild<ZorIconButton *>("minimizeButton")->iconChar(), QChar(0xE6C0));
    QCOMPARE(t.dialog.findChild<ZorIconButton *>("topMostButton")->toolTip(), QString("Pin to top"));
}

void TestZorDialog::topmostSignal()
{
    TestDialog t;
    t.dialog.showTopmostButton(true);
    QSignalSpy spy(&t.dialog, &ZorDialog::sigTopmostChanged);
    t.dialog.setTopmost(true, true);
    t.dialog.setTopmost(true, false);
    QCOMPARE(spy.count(), 1);
    auto *pin = t.dialog.findChild<ZorIconButton *>("topMostButton");
    QCOMPARE(pin->iconChar(), QChar(0xE688));
    QVERIFY(pin->isChecked());
    pin->click();
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.last().at(0).toBool(), false);
    QVERIFY(!t.dialog.isTopmost());
    QCOMPARE(pin->iconChar(), QChar(0xE687));
    QVERIFY(!pin->isChecked());
}

void TestZorDialog::pressStartsDragOnlyOffControls_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("drags");
    QTest::newRow("label") << "label" << true;
    QTest::newRow("button") << "button" << false;
    QTest::newRow("line edit") << "edit" << false;
    QTest::newRow("scroll area child") << "scroll" << false;
    QTest::newRow("label marked NoWindowDrag") << "marked" << false;
}

void TestZorDialog::pressStartsDragOnlyOffControls()
{
    QFETCH(QString, target);
    QFETCH(bool, drags);
    TestDialog t;
    t.dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&t.dialog));
    QWidget *widget = target == "label" || target == "marked" ? static_cast<QWidget *>(t.label)
                      : target == "button"                    ? static_cast<QWidget *>(t.button)
                      : target == "edit"                      ? static_cast<QWidget *>(t.edit)
                                                              : static_cast<QWidget *>(t.insideScroll);
    if (target == "marked")
        t.label->setProperty("NoWindowDrag", true);
    QCOMPARE(ZorDialog::isInteractiveWidget(widget, &t.dialog), !drags);
    const QPoint pos = t.centreOf(widget);
    press(&t.dialog, pos);
    QCOMPARE(t.dialog.isWindowDragging(), drags);
    if (drags) {
        const QPoint start = t.dialog.pos();
        moveTo(&t.dialog, t.dialog.mapToGlobal(pos) + QPoint(30, 20));
        QCOMPARE(t.dialog.pos(), start + QPoint(30, 20));
    }
    release(&t.dialog, pos);
    QVERIFY(!t.dialog.isWindowDragging());
}

void TestZorDialog::leftEdgeResizeKeepsMinimumWidth()
{
    TestDialog t;
    t.dialog.enableSizeAdjustment(true);
    t.dialog.setMinimumWidth(300);
    t.dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&t.dialog));
    const QRect start = t.dialog.geometry();
    const QPoint edge = t.dialog.container()->geometry().topLeft() + QPoint(2, 200);
    QCOMPARE(t.dialog.hitTestResizeEdge(edge), ZorDialog::ResizeEdges(ZorDialog::EdgeLeft));
    press(&t.dialog, edge);
    moveTo(&t.dialog, t.dialog.mapToGlobal(edge) + QPoint(500, 0));
    const int minWidth = std::max(t.dialog.minimumWidth(), t.dialog.minimumSizeHint().width());
    QCOMPARE(t.dialog.geometry().right(), start.right());
    QCOMPARE(t.dialog.geometry().width(), minWidth);
    moveTo(&t.dialog, t.dialog.mapToGlobal(edge) - QPoint(50, 0));
    QCOMPARE(t.dialog.geometry().right(), start.right());
    release(&t.dialog, edge);
}

void TestZorDialog::edgeHitTest()
{
    TestDialog t;
    QCOMPARE(t.dialog.hitTestResizeEdge(QPoint(30, 30)), ZorDialog::ResizeEdges(ZorDialog::EdgeNone));
    t.dialog.enableSizeAdjustment(true);
    t.dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&t.dialog));
    const QRect body = t.dialog.container()->geometry();
    QCOMPARE(t.dialog.hitTestResizeEdge(body.topLeft() + QPoint(1, 1)),
             ZorDialog::ResizeEdges(ZorDialog::EdgeLeft | ZorDialog::EdgeTop));
    QCOMPARE(t.dialog.hitTestResizeEdge(body.bottomRight() - QPoint(1, 1)),
             ZorDialog::ResizeEdges(ZorDialog::EdgeRight | ZorDialog::EdgeBottom));
    QCOMPARE(t.dialog.hitTestResizeEdge(body.center()), ZorDialog::ResizeEdges(ZorDialog::EdgeNone));
    // The shadow band outside the body never hits.
    QCOMPARE(t.dialog.hitTestResizeEdge(QPoint(2, 2)), ZorDialog::ResizeEdges(ZorDialog::EdgeNone));
    t.dialog.updateCursorForResizeEdge(ZorDialog::EdgeRight | ZorDialog::EdgeTop);
    QCOMPARE(t.dialog.cursor().shape(), Qt::SizeBDiagCursor);
}

void TestZorDialog::doubleClickMaximizesAndRestores()
{
    TestDialog t;
    t.dialog.showMaximizeButton(true);
    t.dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&t.dialog));
    const QRect before = t.dialog.geometry();
    const QPoint onTitle = t.centreOf(t.dialog.findChild<QLabel *>("titleTextLabel"));
    doubleClick(&t.dialog, onTitle);
    QVERIFY(t.dialog.isMaximizedByDialog());
    const QRect area = QGuiApplication::screenAt(before.center())->availableGeometry();
    QCOMPARE(t.dialog.geometry(), area.adjusted(-24, -24, 24, 24));
    QCOMPARE(t.dialog.findChild<ZorIconButton *>("maximizeButton")->toolTip(), QString("Restore"));
    doubleClick(&t.dialog, t.centreOf(t.dialog.findChild<QLabel *>("titleTextLabel")));
    QVERIFY(!t.dialog.isMaximizedByDialog());
    QCOMPARE(t.dialog.geometry(), before);
    // Hiding the button while maximized restores first.
    t.dialog.toggleMaximizeRestore();
    t.dialog.showMaximizeButton(false);
    QCOMPARE(t.dialog.geometry(), before);
}

void TestZorDialog::doubleClickWithoutMaximizeButtonDoesNothing()
{
    TestDialog t;
    t.dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&t.dialog));
    const QRect before = t.dialog.geometry();
    doubleClick(&t.dialog, t.centreOf(t.dialog.findChild<QLabel *>("titleTextLabel")));
    QCOMPARE(t.dialog.geometry(), before);
    QVERIFY(!t.dialog.isMaximizedByDialog());
}

void TestZorDialog::resizeOnMaximizedDropsFlag()
{
    TestDialog t;
    t.dialog.showMaximizeButton(true);
    t.dialog.enableSizeAdjustment(true);
    t.dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&t.dialog));
    t.dialog.toggleMaximizeRestore();
    const QRect maximized = t.dialog.geometry();
    const QPoint edge = t.dialog.container()->geometry().topLeft() + QPoint(2, 100);
    press(&t.dialog, edge);
    QVERIFY(!t.dialog.isMaximizedByDialog());
    QCOMPARE(t.dialog.geometry(), maximized);
    QCOMPARE(t.dialog.findChild<ZorIconButton *>("maximizeButton")->toolTip(), QString("Maximize"));
    release(&t.dialog, edge);
}

void TestZorDialog::withoutCompositorTheBodyIsMasked()
{
    TestDialog t;
    ZorSetCompositorOverride(0);
    t.dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&t.dialog));
    const QRect body = t.dialog.container()->geometry();
    QVERIFY(!t.dialog.mask().isEmpty());
    QVERIFY(!t.dialog.mask().contains(QPoint(2, 2)));
    QVERIFY(t.dialog.mask().contains(body.center()));
    // The rounded corner itself is cut away.
    QVERIFY(!t.dialog.mask().contains(body.topLeft()));
    QVERIFY(!t.dialog.container()->graphicsEffect()->isEnabled());
    t.dialog.hide();
    ZorSetCompositorOverride(1);
    t.dialog.show();
    QVERIFY(t.dialog.mask().isEmpty());
    QVERIFY(t.dialog.container()->graphicsEffect()->isEnabled());
}

ZOR_WIDGET_TEST_MAIN(TestZorDialog)
#include "test_zordialog.moc"
